#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The cutting of one profile's pieces from bars, as plain numbers: lengths are whole units (the cut
/// list chooses the unit, a millimetre or a tenth of one), pieces and stock are referred to by index.
///
/// How the saw is counted. A bar of length L loses the end trim t at each end, so its usable length
/// is U = L - 2t (the trims include their own cuts). Between two neighbouring pieces the saw takes
/// one kerf k. Pieces p1..pn fit when p1 + ... + pn + (n - 1)k <= U, so the last piece may end
/// exactly at the trimmed end. What remains after the last piece, r = U - sum - (n - 1)k, costs one
/// more kerf to cut off: the off-cut is max(0, r - k), and it is kept when it is at least the
/// shortest off-cut worth keeping (and longer than 0). Equivalently, every piece weighs p + k in a
/// bar whose capacity is U + k, which is how the optimiser sees it.
namespace cutting {

struct SawSettings {
    int kerf = 0;     ///< 锯缝, taken by each cut between two pieces and by the cut before an off-cut
    int endTrim = 0;  ///< 两端切除, taken off each end of every bar
    int keepLength = 0; ///< 余料最短: an off-cut this long or longer is kept
};

struct PieceType {
    int length = 0;
    int count = 0;
};

struct StockType {
    int length = 0;
    int available = -1; ///< how many bars there are; -1: as many as needed
    bool offcut = false; ///< a shop off-cut: used first, costs nothing new
};

struct Problem {
    std::vector<PieceType> pieces;
    std::vector<StockType> stock;
    SawSettings saw;
};

struct Bar {
    int stock = 0;            ///< index into Problem::stock
    std::vector<int> pieces;  ///< indices into Problem::pieces, in cut order (longest first)
};

struct Plan {
    std::vector<Bar> bars;
    std::vector<int> unplaced; ///< per piece type, pieces no bar holds (too long, or stock ran out)
};

/// The usable length of a bar of the given length: L - 2t.
int UsableLength(int barLength, const SawSettings &saw);
/// The length the given pieces take from a bar, kerfs between them included: sum + (n - 1)k (0 for none).
std::int64_t TakenLength(const std::vector<int> &lengths, const SawSettings &saw);
/// What is left at the end of a bar holding the given pieces, after the cut that parts it: max(0, r - k).
/// Negative when the pieces do not fit.
std::int64_t OffcutLength(int barLength, const std::vector<int> &lengths, const SawSettings &saw);
bool IsKept(std::int64_t offcut, const SawSettings &saw);
/// The longest piece any stock type of the problem takes (0 when there is no stock).
int LongestPiece(const Problem &problem);

/// What a plan costs: new stock length, then new bars, then (to be maximised) the kept off-cuts.
struct PlanCost {
    std::int64_t stockLength = 0; ///< total length of the new bars used (shop off-cuts count 0)
    int newBars = 0;
    int bars = 0;                 ///< new bars and shop off-cuts used
    std::int64_t keptOffcuts = 0;
    std::int64_t usedLength = 0;  ///< total length of the pieces cut
    int unplaced = 0;             ///< pieces left out
};
PlanCost CostOf(const Problem &problem, const Plan &plan);

/// Checks a plan against its problem: every piece placed exactly once (unplaced pieces counted as
/// such), no bar over its usable length, no stock type used more often than available. Returns the
/// first fault as a sentence, nothing when the plan holds.
std::optional<std::string> CheckPlan(const Problem &problem, const Plan &plan);

/// First-fit decreasing: pieces longest first, each into the first open bar it fits, else a new
/// bar of the shortest stock type it fits (shop off-cuts first). The baseline.
Plan FirstFitDecreasing(const Problem &problem);
/// Best-fit decreasing: as above, into the open bar with the least room left.
Plan BestFitDecreasing(const Problem &problem);

/// Lower bounds on the number of bars when the problem has one unlimited stock type (the bin
/// packing case): the continuous bound L1 and Martello and Toth's L2. 0 otherwise.
int ContinuousBound(const Problem &problem);
int MartelloTothBound(const Problem &problem);

} // namespace cutting
