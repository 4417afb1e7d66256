/*
 * Works out the saw arithmetic for one profile's cutting problem, builds plans greedily, checks
 * and prices finished plans, and gives lower bounds on the number of bars. FitDecreasing takes
 * pieces longest first and tracks the room left in each open bar in the weighted view, where a
 * piece weighs length + kerf and a bar holds usable length + kerf. When no open bar fits, it opens
 * a new one in StockOrder's order. CostOf and CheckPlan read a plan back through OffcutLength, so
 * they use the same arithmetic as the planner. The bounds apply only when AsBinPacking finds a
 * single unlimited stock type, and are 0 otherwise.
 */
#include "cutting/cuttingproblem.h"

#include <algorithm>
#include <numeric>

namespace cutting {

int UsableLength(int barLength, const SawSettings &saw)
{
    // Example: a 6000 bar with endTrim 10 has 5980 usable.
    return barLength - 2 * saw.endTrim;
}

std::int64_t TakenLength(const std::vector<int> &lengths, const SawSettings &saw)
{
    if (lengths.empty())
        return 0;
    std::int64_t sum = 0;
    for (int length : lengths)
        sum += length;
    // Pieces 1000 and 2000 with kerf 5 have one gap between them, so they take 3005.
    return sum + std::int64_t(lengths.size() - 1) * saw.kerf;
}

std::int64_t OffcutLength(int barLength, const std::vector<int> &lengths, const SawSettings &saw)
{
    // Example: bar 6000, trim 10, pieces 1000 and 2000, kerf 5 gives rest 5980 - 3005 = 2975 and
    // an off-cut of 2970.
    const std::int64_t rest = UsableLength(barLength, saw) - TakenLength(lengths, saw);
    if (rest < 0)
        return rest;
    // With no piece at all, the whole usable length is left and no parting cut is needed.
    if (lengths.empty())
        return rest;
    // A rest smaller than the kerf, such as 3, is used up by the parting cut, giving 0. A rest of
    // 0 means the last piece ends exactly at the trimmed end.
    return std::max<std::int64_t>(0, rest - saw.kerf);
}

bool IsKept(std::int64_t offcut, const SawSettings &saw)
{
    // Requiring offcut > 0 stops a keepLength of 0 from counting an empty remainder as kept.
    return offcut > 0 && offcut >= saw.keepLength;
}

int LongestPiece(const Problem &problem)
{
    // Starting at 0 makes the result 0 when there is no stock, and also when every usable length
    // is negative.
    int longest = 0;
    for (const StockType &stock : problem.stock)
        longest = std::max(longest, UsableLength(stock.length, problem.saw));
    return longest;
}

namespace {

std::vector<int> LengthsOf(const Problem &problem, const Bar &bar)
{
    std::vector<int> lengths;
    lengths.reserve(bar.pieces.size());
    // Assumes valid piece indices. CheckPlan tests them before it calls this; CostOf does not.
    for (int piece : bar.pieces)
        lengths.push_back(problem.pieces[std::size_t(piece)].length);
    return lengths;
}

// Piece indices, one entry per piece, longest first.
std::vector<int> PiecesLongestFirst(const Problem &problem, const std::vector<int> &counts)
{
    std::vector<int> types(problem.pieces.size());
    std::iota(types.begin(), types.end(), 0);
    // The stable sort keeps piece types of equal length in index order. Negative counts add no
    // entries.
    std::stable_sort(types.begin(), types.end(), [&](int a, int b) {
        return problem.pieces[std::size_t(a)].length > problem.pieces[std::size_t(b)].length;
    });
    std::vector<int> order;
    for (int type : types)
        order.insert(order.end(), std::size_t(std::max(0, counts[std::size_t(type)])), type);
    return order;
}

// Stock types in the order a new bar is taken: shop off-cuts first, then the shortest.
std::vector<int> StockOrder(const Problem &problem)
{
    std::vector<int> order(problem.stock.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const StockType &x = problem.stock[std::size_t(a)];
        const StockType &y = problem.stock[std::size_t(b)];
        // Shop off-cuts sort before new stock. Within each group shorter comes first, and equal
        // lengths stay in index order.
        if (x.offcut != y.offcut)
            return x.offcut;
        return x.length < y.length;
    });
    return order;
}

Plan FitDecreasing(const Problem &problem, bool best)
{
    Plan plan;
    // Holds one zeroed counter per piece type, so CheckPlan can match it index for index.
    plan.unplaced.assign(problem.pieces.size(), 0);
    std::vector<int> counts;
    for (const PieceType &piece : problem.pieces)
        counts.push_back(piece.count);
    const std::vector<int> stockOrder = StockOrder(problem);
    std::vector<int> used(problem.stock.size(), 0);
    // Room left in each open bar, in units of pieces weighing length + kerf in a bar of U + kerf.
    std::vector<std::int64_t> room;
    const int kerf = problem.saw.kerf;
    for (int piece : PiecesLongestFirst(problem, counts)) {
        const std::int64_t weight = std::int64_t(problem.pieces[std::size_t(piece)].length) + kerf;
        // room.size() serves as the "no open bar fits" mark. It is also the index the new bar gets
        // when one is pushed below.
        std::size_t chosen = room.size();
        for (std::size_t bar = 0; bar < room.size(); ++bar) {
            if (room[bar] < weight)
                continue;
            if (!best) {
                chosen = bar;
                break;
            }
            // Best fit keeps the bar with the least room that still takes the piece. On a tie the
            // earlier bar wins.
            if (chosen == room.size() || room[bar] < room[chosen])
                chosen = bar;
        }
        if (chosen == room.size()) {
            int stock = -1;
            for (int candidate : stockOrder) {
                const StockType &type = problem.stock[std::size_t(candidate)];
                // A negative available means unlimited, so only limited types are skipped once
                // used up.
                if (type.available >= 0 && used[std::size_t(candidate)] >= type.available)
                    continue;
                // Tests whether the piece fits an empty bar: usable + kerf >= length + kerf.
                // Because of the stock order, the first match is the shortest fitting off-cut, or
                // else the shortest fitting new bar.
                if (std::int64_t(UsableLength(type.length, problem.saw)) + kerf >= weight) {
                    stock = candidate;
                    break;
                }
            }
            if (stock < 0) {
                // A piece that no bar and no stock can take is only counted. No bar is opened for
                // it.
                ++plan.unplaced[std::size_t(piece)];
                continue;
            }
            ++used[std::size_t(stock)];
            // bars and room grow together, so a bar's index into plan.bars is also its index into
            // room.
            plan.bars.push_back(Bar{stock, {}});
            room.push_back(std::int64_t(UsableLength(problem.stock[std::size_t(stock)].length, problem.saw)) + kerf);
        }
        plan.bars[chosen].pieces.push_back(piece);
        room[chosen] -= weight;
    }
    return plan;
}

struct BinPacking {
    std::int64_t capacity = 0;
    std::vector<std::int64_t> weights; // longest first
};

std::optional<BinPacking> AsBinPacking(const Problem &problem)
{
    // Only one stock type with available < 0 makes a plain bin-packing problem.
    if (problem.stock.size() != 1 || problem.stock.front().available >= 0)
        return std::nullopt;
    BinPacking packing;
    // Example: usable 5980 with kerf 5 gives capacity 5985. Pieces of 1000 weigh 1005 each: five
    // weigh 5025 and fit, six weigh 6030 and do not.
    packing.capacity = std::int64_t(UsableLength(problem.stock.front().length, problem.saw)) + problem.saw.kerf;
    for (const PieceType &piece : problem.pieces) {
        const std::int64_t weight = std::int64_t(piece.length) + problem.saw.kerf;
        // This matches FitDecreasing, which leaves such pieces unplaced.
        if (weight > packing.capacity)
            continue; // never placed: bounds count only what can be
        packing.weights.insert(packing.weights.end(), std::size_t(std::max(0, piece.count)), weight);
    }
    std::sort(packing.weights.begin(), packing.weights.end(), std::greater<>());
    return packing;
}

} // namespace

PlanCost CostOf(const Problem &problem, const Plan &plan)
{
    PlanCost cost;
    for (const Bar &bar : plan.bars) {
        const StockType &stock = problem.stock[std::size_t(bar.stock)];
        ++cost.bars;
        // Shop off-cuts add to bars but add nothing to newBars or stockLength.
        if (!stock.offcut) {
            ++cost.newBars;
            cost.stockLength += stock.length;
        }
        const std::vector<int> lengths = LengthsOf(problem, bar);
        for (int length : lengths)
            cost.usedLength += length;
        const std::int64_t offcut = OffcutLength(stock.length, lengths, problem.saw);
        if (IsKept(offcut, problem.saw))
            cost.keptOffcuts += offcut;
    }
    for (int count : plan.unplaced)
        cost.unplaced += count;
    return cost;
}

std::optional<std::string> CheckPlan(const Problem &problem, const Plan &plan)
{
    std::vector<std::int64_t> placed(problem.pieces.size(), 0);
    std::vector<int> used(problem.stock.size(), 0);
    for (std::size_t b = 0; b < plan.bars.size(); ++b) {
        const Bar &bar = plan.bars[b];
        // The checks run in this order so that LengthsOf below sees only valid stock and piece
        // indices.
        if (bar.stock < 0 || std::size_t(bar.stock) >= problem.stock.size())
            return "bar " + std::to_string(b + 1) + " names no stock type";
        if (bar.pieces.empty())
            return "bar " + std::to_string(b + 1) + " holds no piece";
        for (int piece : bar.pieces) {
            if (piece < 0 || std::size_t(piece) >= problem.pieces.size())
                return "bar " + std::to_string(b + 1) + " holds an unknown piece";
            ++placed[std::size_t(piece)];
        }
        const StockType &stock = problem.stock[std::size_t(bar.stock)];
        const std::int64_t offcut = OffcutLength(stock.length, LengthsOf(problem, bar), problem.saw);
        if (offcut < 0)
            return "bar " + std::to_string(b + 1) + " is " + std::to_string(-offcut) + " too short";
        ++used[std::size_t(bar.stock)];
    }
    for (std::size_t s = 0; s < problem.stock.size(); ++s) {
        if (problem.stock[s].available >= 0 && used[s] > problem.stock[s].available)
            return "stock type " + std::to_string(s + 1) + " is used " + std::to_string(used[s]) + " times, "
                   + std::to_string(problem.stock[s].available) + " available";
    }
    for (std::size_t p = 0; p < problem.pieces.size(); ++p) {
        // A plan.unplaced shorter than the piece list counts the missing entries as 0 left out.
        const std::int64_t unplaced = p < plan.unplaced.size() ? plan.unplaced[p] : 0;
        if (placed[p] + unplaced != problem.pieces[p].count)
            return "piece type " + std::to_string(p + 1) + " is placed " + std::to_string(placed[p]) + " times and "
                   + std::to_string(unplaced) + " left out, of " + std::to_string(problem.pieces[p].count);
    }
    return std::nullopt;
}

Plan FirstFitDecreasing(const Problem &problem)
{
    return FitDecreasing(problem, false);
}

Plan BestFitDecreasing(const Problem &problem)
{
    return FitDecreasing(problem, true);
}

int ContinuousBound(const Problem &problem)
{
    const auto packing = AsBinPacking(problem);
    if (!packing || packing->capacity <= 0)
        return 0;
    std::int64_t sum = 0;
    for (std::int64_t weight : packing->weights)
        sum += weight;
    // Rounds up. Example: total weight 12060 with capacity 5985 gives (12060 + 5984) / 5985 = 3.
    return int((sum + packing->capacity - 1) / packing->capacity);
}

int MartelloTothBound(const Problem &problem)
{
    const auto packing = AsBinPacking(problem);
    if (!packing || packing->capacity <= 0)
        return 0;
    const std::int64_t c = packing->capacity;
    const std::vector<std::int64_t> &w = packing->weights; // longest first
    std::int64_t total = 0;
    for (std::int64_t weight : w)
        total += weight;
    // Starts from L1, so L2 is never below it.
    int best = int((total + c - 1) / c);
    // For each threshold K <= C/2 taken from the sizes: J1 = (C-K, C], J2 = (C/2, C-K], J3 = [K, C/2].
    std::vector<std::int64_t> thresholds;
    for (std::int64_t weight : w) {
        // Only weights up to C/2 become thresholds. Since w is longest first, equal values are
        // adjacent, and unique removes them. The 0 appended last is the smallest.
        if (2 * weight <= c)
            thresholds.push_back(weight);
    }
    thresholds.push_back(0);
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
    for (std::int64_t k : thresholds) {
        std::int64_t n1 = 0, n2 = 0, sum2 = 0, sum3 = 0;
        for (std::int64_t weight : w) {
            // J1 pieces cannot share a bar with any piece of at least k, and no two J2 pieces fit
            // together. So each J1 or J2 piece takes its own bar, and J3 must fill the free room
            // of the J2 bars or open extra bars.
            if (weight > c - k)
                ++n1;
            else if (2 * weight > c) {
                ++n2;
                sum2 += weight;
            } else if (weight >= k)
                sum3 += weight;
        }
        const std::int64_t free2 = n2 * c - sum2;
        // Example: c 10, k 3, weights 8, 6, 4, 3 give n1 1 (8), n2 1 (6) and sum3 7. free2 is 4,
        // so extra = ceil(3 / 10) = 1 and the bound is 3.
        const std::int64_t extra = sum3 > free2 ? (sum3 - free2 + c - 1) / c : 0;
        best = std::max<int>(best, int(n1 + n2 + extra));
    }
    return best;
}

} // namespace cutting
