/*
 * Turns checked cut-list entries and the saw and stock settings into one plan per profile code,
 * and derives totals and order lines from that plan. PlanCutList reads every setting first. It
 * then takes each code in first-appearance order, builds a cutting::Problem in tenths of a
 * millimetre, divides it by its common divisor, and hands it to cutting::Solve with a share of the
 * time left. It maps the solved bars back to millimetres with a label for each piece. The
 * ProfileCutPlan members compute bar counts, per-length totals and the gap to the bound from the
 * stored bars.
 */
#include "cutting/cutlistplan.h"

#include <chrono>
#include <cmath>
#include <map>
#include <numeric>

using namespace Qt::StringLiterals;

int ProfileCutPlan::newBars() const
{
    int count = 0;
    for (const CutBar &bar : bars)
        count += bar.offcutStock ? 0 : 1;
    return count;
}

QList<std::pair<double, int>> ProfileCutPlan::barsPerLength() const
{
    // std::map keeps the lengths in ascending order, which gives the shortest-first order; off-cut
    // bars are left out, as in newBars.
    std::map<double, int> perLength;
    for (const CutBar &bar : bars) {
        if (!bar.offcutStock)
            ++perLength[bar.length];
    }
    QList<std::pair<double, int>> list;
    for (const auto &[length, count] : perLength)
        list.append({length, count});
    return list;
}

double ProfileCutPlan::gap() const
{
    // boundBars is -1 when the bound is known only as a length; the gap is then the new stock
    // length minus the length bound, in mm.
    if (boundBars >= 0)
        return newBars() - boundBars;
    return stockLength - boundLength;
}

QList<OrderLine> OrderLinesOf(const CutListPlan &plan)
{
    QList<OrderLine> lines;
    for (const ProfileCutPlan &profile : plan.profiles) {
        for (const auto &[length, count] : profile.barsPerLength()) {
            OrderLine line;
            line.ItemId = profile.code;
            line.ItemName = profile.name.isEmpty() ? profile.latest.name : profile.name;
            // Millimetres to metres: a 6000 mm bar gives 6.
            line.Size = length / 1000.0;
            line.ItemNum = count;
            // Thickness and weight keep OrderLine's defaults when no stored line is known for the
            // code.
            if (profile.latestKnown) {
                line.Thickness = profile.latest.thickness;
                line.Weight = profile.latest.meterWeight;
            }
            lines << line;
        }
    }
    return lines;
}

QStringList CodesOf(const QList<CutListEntry> &entries)
{
    QStringList codes;
    for (const CutListEntry &entry : entries) {
        // The linear search keeps first-appearance order, at the cost of scanning the code list
        // once per entry.
        if (!codes.contains(entry.piece.code))
            codes << entry.piece.code;
    }
    return codes;
}

std::optional<int> ReadSawTenths(const QString &text)
{
    // A blank setting means 0. A value that is no number, is negative or is over 10000 mm is
    // refused. "3.2" gives 32.
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const double mm = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(mm) || mm < 0 || mm > 10000)
        return std::nullopt;
    return int(std::lround(mm * 10));
}

namespace {

using Clock = std::chrono::steady_clock;

// The problem of one profile in tenths of a millimetre divided by their common divisor, so that
// whole millimetres are planned in millimetres.
struct ProfileProblem {
    cutting::Problem problem;
    // The divisor every length was divided by, in tenths of a millimetre; 10 means the plan is
    // worked in whole millimetres.
    int scale = 1;
    std::vector<QStringList> labels; // per piece type: the label of every piece, in row order
};

int Divisor(const cutting::Problem &problem)
{
    // gcd(0, x) is x, so starting at 0 lets the first length set the divisor. Example: pieces
    // 12000 and 8500, stock 60000, kerf 30, trim 100 and keep 5000 give 10, which is whole
    // millimetres; a kerf of 32 would give 2. Zero values leave the divisor unchanged, and an
    // all-zero problem yields 1.
    int g = 0;
    for (const cutting::PieceType &piece : problem.pieces)
        g = std::gcd(g, piece.length);
    for (const cutting::StockType &stock : problem.stock)
        g = std::gcd(g, stock.length);
    g = std::gcd(g, problem.saw.kerf);
    g = std::gcd(g, problem.saw.endTrim);
    g = std::gcd(g, problem.saw.keepLength);
    return std::max(1, g);
}

} // namespace

CutListPlan PlanCutList(const QList<CutListEntry> &entries, const CuttingSettings &settings,
                        const QHash<QString, LatestProfileLine> &latest, const std::atomic<bool> *stop,
                        const std::function<void(const CutRunProgress &)> &progress)
{
    CutListPlan plan;
    const auto kerf = ReadSawTenths(settings.kerf);
    const auto trim = ReadSawTenths(settings.endTrim);
    const auto keep = ReadSawTenths(settings.keepLength);
    if (!kerf || !trim || !keep) {
        // Only the first unreadable setting is named, and the plan is returned with no profiles.
        plan.settingsFault = !kerf ? u"锯缝有误"_s : !trim ? u"两端切除有误"_s : u"余料最短有误"_s;
        return plan;
    }
    const cutting::SawSettings saw{*kerf, *trim, *keep};
    const QStringList codes = CodesOf(entries);

    // The stock of every profile first: a text that cannot be read stops the run before it starts.
    std::vector<std::vector<cutting::StockType>> stocks;
    for (const QString &code : codes) {
        // A profile's own bar lengths replace the default lengths when its cell is not blank.
        const QString barsText = settings.profileBars.value(code).trimmed().isEmpty() ? settings.barLengths
                                                                                       : settings.profileBars.value(code);
        const auto bars = ReadStockText(barsText, false);
        const auto offcuts = ReadStockText(settings.profileOffcuts.value(code), true);
        // A profile needs at least one new bar length, but its off-cut text may be empty.
        if (!bars || bars->empty()) {
            plan.settingsFault = code + u" 的料长有误"_s;
            return plan;
        }
        if (!offcuts) {
            plan.settingsFault = code + u" 的库存余料有误"_s;
            return plan;
        }
        // Off-cuts are placed before the new bars in the stock list.
        std::vector<cutting::StockType> stock = *offcuts;
        stock.insert(stock.end(), bars->begin(), bars->end());
        stocks.push_back(std::move(stock));
    }

    const auto start = Clock::now();
    const qint64 limitMs = qint64(settings.timeLimitSeconds) * 1000;
    for (qsizetype p = 0; p < codes.size(); ++p) {
        const QString &code = codes[p];
        // Progress is reported before each code, with the code's 0-based index.
        if (progress)
            progress({int(p), int(codes.size()), code});
        ProfileProblem profile;
        profile.problem.saw = saw;
        profile.problem.stock = stocks[std::size_t(p)];
        int longest = 0;
        // The longest usable length among stock whose available count is not 0. A piece longer
        // than this fits no stock and becomes a row fault.
        for (const cutting::StockType &stock : profile.problem.stock) {
            if (stock.available != 0)
                longest = std::max(longest, cutting::UsableLength(stock.length, saw));
        }
        ProfileCutPlan result;
        result.code = code;
        std::map<int, std::size_t> typeOf;
        for (const CutListEntry &entry : entries) {
            if (entry.piece.code != code)
                continue;
            if (result.name.isEmpty())
                result.name = entry.piece.name;
            // A too-long row adds nothing to the piece count or to the problem. When no stock is
            // available, longest stays 0 and every row of the code is refused here.
            if (entry.piece.length > longest) {
                plan.faults << CutRowFault{entry.row, CutTooLongFault};
                continue;
            }
            // Rows of the same length merge into one piece type. Example: 1200 × 2 with remark W1,
            // then 1200 × 1 with W2, give one type of count 3 with labels W1, W1, W2.
            auto it = typeOf.find(entry.piece.length);
            if (it == typeOf.end()) {
                it = typeOf.emplace(entry.piece.length, profile.problem.pieces.size()).first;
                profile.problem.pieces.push_back({entry.piece.length, 0});
                profile.labels.emplace_back();
            }
            profile.problem.pieces[it->second].count += entry.piece.count;
            for (int k = 0; k < entry.piece.count; ++k)
                profile.labels[it->second] << entry.piece.remark;
            result.pieces += entry.piece.count;
        }
        result.latestKnown = latest.contains(code);
        result.latest = latest.value(code);
        if (result.name.isEmpty())
            result.name = result.latest.name;
        // A code left with no pieces is reported with no bars and counted optimal, and the solver
        // is not called for it.
        if (profile.problem.pieces.empty()) {
            result.optimal = true;
            plan.profiles << result;
            continue;
        }

        // Divide by the common divisor, then plan in that unit.
        profile.scale = Divisor(profile.problem);
        // The division is exact because scale divides every length and saw value of the problem.
        cutting::Problem scaled = profile.problem;
        for (cutting::PieceType &piece : scaled.pieces)
            piece.length /= profile.scale;
        for (cutting::StockType &stock : scaled.stock)
            stock.length /= profile.scale;
        scaled.saw = {saw.kerf / profile.scale, saw.endTrim / profile.scale, saw.keepLength / profile.scale};

        const qint64 usedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // The time left is shared evenly among the codes still to plan, with at least 50 ms each.
        // Example: a 60 s limit and 3 codes give 20000 ms to the first; if that one used 25000 ms,
        // the next two get 17500 ms each. Once the limit has passed, the remainder is negative and
        // each code gets 50 ms.
        const qint64 share = std::max<qint64>(50, (limitMs - usedMs) / (codes.size() - p));
        const cutting::SolveResult solved = cutting::Solve(scaled, {int(share), stop, {}});

        // The factor from solver units to millimetres: scale 10 gives 1.0 and scale 2 gives 0.2.
        const double mm = profile.scale / 10.0;
        // For each piece type, the index of the next label to hand out, so labels follow row order
        // across the bars; labels.value gives an empty string past the end.
        std::vector<qsizetype> nextLabel(scaled.pieces.size(), 0);
        for (const cutting::Bar &bar : solved.plan.bars) {
            const cutting::StockType &stock = scaled.stock[std::size_t(bar.stock)];
            CutBar cut;
            cut.length = stock.length * mm;
            cut.offcutStock = stock.offcut;
            std::vector<int> lengths;
            for (int piece : bar.pieces) {
                lengths.push_back(scaled.pieces[std::size_t(piece)].length);
                cut.pieces << lengths.back() * mm;
                const QStringList &labels = profile.labels[std::size_t(piece)];
                cut.labels << labels.value(nextLabel[std::size_t(piece)]++);
                result.usedLength += lengths.back() * mm;
            }
            // The off-cut is computed in solver units from the piece lengths in cut order, then
            // scaled to millimetres.
            const std::int64_t offcut = cutting::OffcutLength(stock.length, lengths, scaled.saw);
            cut.offcut = double(offcut) * mm;
            cut.offcutKept = cutting::IsKept(offcut, scaled.saw);
            result.barsLength += cut.length;
            // stockLength counts only new bars, while barsLength also counts off-cut stock, and
            // utilisation is taken over barsLength.
            if (!cut.offcutStock)
                result.stockLength += cut.length;
            result.bars << cut;
        }
        result.unplaced = solved.cost.unplaced;
        result.boundLength = double(solved.boundStockLength) * mm;
        result.boundBars = solved.boundBars;
        result.optimal = solved.optimal;
        result.stopped = solved.stopped;
        result.timedOut = solved.timedOut;
        result.firstFitBars = int(solved.firstFit.bars.size());
        result.elapsedMs = solved.elapsedMs;
        plan.profiles << result;
        // The loop does not end here: the later codes are still handed to the solver, each with
        // the stop flag set.
        if (stop && stop->load())
            plan.stopped = true;
    }
    return plan;
}
