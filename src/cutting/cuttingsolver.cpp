/*
 * Finds a cutting plan for one-dimensional stock. MakeModel turns the Problem into items that
 * weigh length plus kerf and bars with a cost in units of the common divisor of the new bar
 * lengths. Search first takes the better of first-fit and best-fit decreasing plans and sets a
 * lower bound. It then runs column generation on a Clp linear programme (Master), pricing patterns
 * with a table knapsack or a depth-first search. Limited-discrepancy dives round the LP solution
 * into plans, and CBC then solves an integer programme over every pattern found. One Deadline,
 * holding the time limit and the stop flag, ends every stage, and the search also ends once the
 * best plan's cost meets the bound.
 */
#include "cutting/cuttingsolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>

namespace cutting {

namespace {

using Clock = std::chrono::steady_clock;
// Tolerance used to decide that a dual is positive, that a reduced cost is negative and that an LP
// value is whole.
constexpr double Eps = 1e-6;
// Above this many cells the knapsack table gives way to the depth-first search.
constexpr std::int64_t PriceTableCells = 3'000'000;

// Time is measured from construction. A negative limit is clamped to 0, so the deadline is over at
// once. The stop flag may be null, which means only the clock ends the run.
class Deadline
{
public:
    Deadline(int limitMs, const std::atomic<bool> *stop)
        : m_start(Clock::now()), m_end(m_start + std::chrono::milliseconds(std::max(0, limitMs))), m_stop(stop)
    {
    }
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
    bool expired() const { return Clock::now() >= m_end; }
    bool over() const { return stopped() || expired(); }
    int elapsedMs() const
    {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count());
    }
    // Negative once the limit has passed; solveOverPatterns clamps the value before handing it to
    // CBC.
    double secondsLeft() const { return std::chrono::duration<double>(m_end - Clock::now()).count(); }

private:
    Clock::time_point m_start;
    Clock::time_point m_end;
    const std::atomic<bool> *m_stop;
};

// A cutting pattern: a stock type and how many pieces of each model item it holds.
struct Pattern {
    int stock = 0;
    // Kept in ascending item order by every builder in this file, so operator== finds duplicate
    // patterns in Master::add.
    std::vector<std::pair<int, int>> items; // (model item, count), items ascending
    bool operator==(const Pattern &) const = default;
};

// The problem as the optimiser sees it: the piece types that some bar takes, weighing length + kerf,
// the bars holding usable length + kerf; costs in units of the common divisor of the new bar lengths.
struct Model {
    // Maps back to an index in problem.pieces. Piece types with no count, or that fit no stock
    // type, get no model item.
    std::vector<int> type;              // model item -> piece type
    std::vector<std::int64_t> weight;   // per model item
    std::vector<int> demand;            // per model item
    std::vector<std::int64_t> capacity; // per stock type
    std::vector<std::int64_t> cost;     // per stock type, in units of `unit`
    std::int64_t unit = 1;
    bool unitCosts = true;   // every new bar costs 1: the bound is in bars
    bool limited = false;    // some stock type has a count, or there are shop off-cuts
    // Counted in pieces, not piece types; pieces of zero or negative length are counted here too.
    int tooLong = 0;         // pieces no stock type takes

    int items() const { return int(type.size()); }
};

// The extra kerf in capacity allows for the last cut, which needs none. For example, usable length
// 6000 and kerf 3 give capacity 6003, and pieces of 2997 and 3000 weigh 3000 + 3003 = 6003, which
// just fits. Bar lengths 58000, 60000 and 65000 give unit 1000 and costs 58, 60 and 65. Off-cuts
// cost 0 and are left out of the divisor; with only off-cuts the divisor stays 0, so unit becomes
// 1.
Model MakeModel(const Problem &problem)
{
    Model model;
    std::int64_t longest = 0;
    for (const StockType &stock : problem.stock) {
        const std::int64_t capacity = std::int64_t(UsableLength(stock.length, problem.saw)) + problem.saw.kerf;
        model.capacity.push_back(capacity);
        longest = std::max(longest, capacity);
        if (stock.available >= 0 || stock.offcut)
            model.limited = true;
    }
    for (std::size_t t = 0; t < problem.pieces.size(); ++t) {
        const PieceType &piece = problem.pieces[t];
        if (piece.count <= 0)
            continue;
        const std::int64_t weight = std::int64_t(piece.length) + problem.saw.kerf;
        // longest includes off-cuts, so a piece that only an off-cut can hold is still modelled.
        if (piece.length <= 0 || weight > longest) {
            model.tooLong += piece.count;
            continue;
        }
        model.type.push_back(int(t));
        model.weight.push_back(weight);
        model.demand.push_back(piece.count);
    }
    std::int64_t unit = 0;
    for (const StockType &stock : problem.stock) {
        if (!stock.offcut)
            unit = std::gcd(unit, std::int64_t(stock.length));
    }
    model.unit = std::max<std::int64_t>(1, unit);
    for (const StockType &stock : problem.stock) {
        const std::int64_t cost = stock.offcut ? 0 : stock.length / model.unit;
        model.cost.push_back(cost);
        if (cost != 1 && !stock.offcut)
            model.unitCosts = false;
    }
    return model;
}

// ---- pricing: a bounded knapsack of the duals over one stock type ------------------------------

struct Priced {
    double value = 0;     // the best pattern's dual value found
    double upper = 0;     // an upper bound on the best value (equal when exact)
    bool exact = true;
    Pattern pattern;
};

// Bounded knapsack solved as 0/1 over binary chunks. For example, an item allowed 13 copies
// becomes chunks of 1, 2, 4 and 6, and any count from 0 to 13 is a sum of some of them. Items with
// no positive dual or no remaining demand add nothing and are skipped. The result is always exact.
Priced PriceByTable(const Model &model, const std::vector<double> &duals, const std::vector<int> &bound,
                    int stock)
{
    struct Chunk {
        int item;
        int count;
        std::int64_t weight;
        double value;
    };
    const std::int64_t capacity = model.capacity[std::size_t(stock)];
    std::vector<Chunk> chunks;
    for (int i = 0; i < model.items(); ++i) {
        if (duals[std::size_t(i)] <= Eps || bound[std::size_t(i)] <= 0)
            continue;
        const std::int64_t w = model.weight[std::size_t(i)];
        // The copies are capped by how many fit, so no chunk is heavier than the bar.
        int left = int(std::min<std::int64_t>(bound[std::size_t(i)], capacity / w));
        for (int q = 1; left > 0; q *= 2) {
            const int take = std::min(q, left);
            chunks.push_back({i, take, w * take, duals[std::size_t(i)] * take});
            left -= take;
        }
    }
    // One cell for each room size from 0 to the full capacity.
    const std::size_t width = std::size_t(capacity) + 1;
    // Scratch kept between calls on the thread: a fresh table per pattern costs more in page
    // faults than the knapsack itself. Cells of a chunk below its length are never written, and
    // never read (the walk back checks the length first).
    thread_local std::vector<double> best;
    thread_local std::vector<std::uint8_t> took;
    best.assign(width, 0.0);
    // The scratch table only grows; stale cells beyond what this call writes are never read.
    if (took.size() < chunks.size() * width)
        took.resize(chunks.size() * width);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        const std::size_t w = std::size_t(chunks[k].weight);
        const double v = chunks[k].value;
        std::uint8_t *row = took.data() + k * width;
        // Walking the capacity downward lets each chunk be taken at most once. The test c + 1 > w
        // means c ≥ w and avoids unsigned underflow.
        for (std::size_t c = width - 1; c + 1 > w; --c) {
            const double with = best[c - w] + v;
            // On a near tie the chunk is not taken, so rounding noise does not add pieces to the
            // pattern.
            const bool take = with > best[c] + 1e-12;
            if (take)
                best[c] = with;
            row[c] = take;
        }
    }
    Priced priced;
    // Every cell starts at 0 rather than at minus infinity, so the last cell is the best value at
    // any weight up to the capacity.
    priced.value = best[width - 1];
    priced.upper = priced.value;
    priced.pattern.stock = stock;
    std::vector<int> counts(std::size_t(model.items()), 0);
    std::size_t c = width - 1;
    // Chunks are undone in reverse: row k recorded whether chunk k improved cell c given only the
    // chunks before it, so following the flags back from the full cell rebuilds one optimal
    // selection.
    for (std::size_t k = chunks.size(); k-- > 0;) {
        if (c >= std::size_t(chunks[k].weight) && took[k * width + c]) {
            counts[std::size_t(chunks[k].item)] += chunks[k].count;
            c -= std::size_t(chunks[k].weight);
        }
    }
    for (int i = 0; i < model.items(); ++i) {
        if (counts[std::size_t(i)] > 0)
            priced.pattern.items.emplace_back(i, counts[std::size_t(i)]);
    }
    return priced;
}

// Depth first over the items by value per length, bounded by the fractional knapsack; used when the
// table would be large (long bars in fine units), where few pieces fill a bar.
class KnapsackSearch
{
public:
    // Items are sorted by dual per unit of weight, best first, which is the order the fractional
    // bound fills them in.
    KnapsackSearch(const Model &model, const std::vector<double> &duals, const std::vector<int> &bound, int stock,
                   const Deadline &deadline)
        : m_capacity(model.capacity[std::size_t(stock)]), m_deadline(deadline)
    {
        for (int i = 0; i < model.items(); ++i) {
            const std::int64_t w = model.weight[std::size_t(i)];
            const int most = int(std::min<std::int64_t>(bound[std::size_t(i)], m_capacity / w));
            if (duals[std::size_t(i)] > Eps && most > 0)
                m_items.push_back({i, w, duals[std::size_t(i)], most});
        }
        std::sort(m_items.begin(), m_items.end(),
                  [](const Item &a, const Item &b) { return a.value * double(b.weight) > b.value * double(a.weight); });
        m_counts.assign(m_items.size(), 0);
    }

    Priced run(int stock, int items)
    {
        Priced priced;
        // The fractional bound from the root stays valid even if the search is cut short.
        priced.upper = fractional(0, m_capacity, 0.0);
        search(0, m_capacity, 0.0);
        priced.value = m_best;
        priced.exact = !m_cut;
        if (priced.exact)
            priced.upper = m_best;
        priced.pattern.stock = stock;
        std::vector<int> counts(std::size_t(items), 0);
        for (std::size_t k = 0; k < m_items.size(); ++k)
            counts[std::size_t(m_items[k].item)] = m_bestCounts.empty() ? 0 : m_bestCounts[k];
        for (int i = 0; i < items; ++i) {
            if (counts[std::size_t(i)] > 0)
                priced.pattern.items.emplace_back(i, counts[std::size_t(i)]);
        }
        return priced;
    }

private:
    struct Item {
        int item;
        std::int64_t weight;
        double value;
        int most;
    };

    // Dantzig bound: whole items are added greedily in ratio order, then a fraction of the first
    // item that does not fit. For example, room 10 and an item of weight 4 worth 2 with 3 copies
    // left adds 2 × 2 + 2 × 2/4 = 5.
    double fractional(std::size_t from, std::int64_t room, double value) const
    {
        for (std::size_t k = from; k < m_items.size(); ++k) {
            const Item &item = m_items[k];
            const std::int64_t all = item.weight * item.most;
            if (all <= room) {
                room -= all;
                value += item.value * item.most;
            } else {
                return value + item.value * double(room) / double(item.weight);
            }
        }
        return value;
    }

    void search(std::size_t k, std::int64_t room, double value)
    {
        // The incumbent is recorded at every node, so a partial selection counts as soon as it
        // beats the best.
        if (value > m_best + 1e-12) {
            m_best = value;
            m_bestCounts = m_counts;
        }
        if (k == m_items.size() || m_cut)
            return;
        // The clock and the 2,000,000-node cap are checked only every 4096 nodes to keep the check
        // cheap. Once m_cut is set, every level unwinds.
        if (++m_nodes % 4096 == 0 && (m_nodes > 2'000'000 || m_deadline.over())) {
            m_cut = true;
            return;
        }
        // Pruned when even the fractional filling of the rest cannot beat the incumbent.
        if (fractional(k, room, value) <= m_best + 1e-9)
            return;
        const Item &item = m_items[k];
        const int most = int(std::min<std::int64_t>(item.most, room / item.weight));
        // The largest counts are tried first, so good patterns are found early and pruning bites
        // sooner.
        for (int q = most; q >= 0 && !m_cut; --q) {
            m_counts[k] = q;
            search(k + 1, room - item.weight * q, value + item.value * q);
        }
        // Reset so that a sibling branch copying m_counts into m_bestCounts does not see this
        // level's last count.
        m_counts[k] = 0;
    }

    std::int64_t m_capacity;
    const Deadline &m_deadline;
    std::vector<Item> m_items;
    std::vector<int> m_counts;
    std::vector<int> m_bestCounts;
    double m_best = 0;
    long long m_nodes = 0;
    bool m_cut = false;
};

// Estimates the table size from 1 + floor(log2 bound) chunks per priced item, without the capacity
// cap PriceByTable applies. For example, 10 items with bound 100 give 70 chunks, and capacity
// 60003 gives 70 × 60004 ≈ 4.2 million cells, which is above the limit, so the depth-first search
// is used.
Priced Price(const Model &model, const std::vector<double> &duals, const std::vector<int> &bound, int stock,
             const Deadline &deadline)
{
    std::int64_t chunks = 0;
    for (int i = 0; i < model.items(); ++i) {
        if (duals[std::size_t(i)] > Eps && bound[std::size_t(i)] > 0)
            chunks += 1 + int(std::log2(double(bound[std::size_t(i)])));
    }
    if (chunks * (model.capacity[std::size_t(stock)] + 1) <= PriceTableCells)
        return PriceByTable(model, duals, bound, stock);
    return KnapsackSearch(model, duals, bound, stock, deadline).run(stock, model.items());
}

// ---- the restricted master problem -------------------------------------------------------------

class Master
{
public:
    // Rows are one per item, each at least its demand, plus one cap row per stock type when any
    // stock is limited. Cap rows stay unbounded until setLimits. The penalty columns are added
    // before any pattern, so pattern p is column m_artificials + p, which solution() relies on.
    explicit Master(const Model &model) : m_model(model)
    {
        m_lp.setLogLevel(0);
        const int items = model.items();
        m_limitRow.assign(model.capacity.size(), -1);
        int rows = items;
        if (model.limited) {
            for (std::size_t s = 0; s < model.capacity.size(); ++s)
                m_limitRow[s] = rows++;
        }
        m_lp.resize(rows, 0);
        for (int i = 0; i < items; ++i) {
            m_lp.setRowLower(i, model.demand[std::size_t(i)]);
            m_lp.setRowUpper(i, COIN_DBL_MAX);
        }
        for (std::size_t s = 0; s < model.capacity.size(); ++s) {
            if (m_limitRow[s] >= 0) {
                m_lp.setRowLower(m_limitRow[s], -COIN_DBL_MAX);
                m_lp.setRowUpper(m_limitRow[s], COIN_DBL_MAX);
            }
        }
        // With limited stock a piece may go uncut: a column per item at a cost above any bar's.
        if (model.limited) {
            std::int64_t top = 1;
            for (std::int64_t cost : model.cost)
                top = std::max(top, cost);
            // 1000 times the dearest bar, so leaving a piece uncut costs far more than any bar
            // that could cut it.
            m_penalty = double(top) * 1000.0;
            for (int i = 0; i < items; ++i) {
                const int row = i;
                const double one = 1.0;
                m_lp.addColumn(1, &row, &one, 0.0, COIN_DBL_MAX, m_penalty);
            }
            m_artificials = items;
        }
    }

    void setLimits(const std::vector<int> &available)
    {
        // A negative count means no cap on that stock type.
        for (std::size_t s = 0; s < available.size(); ++s) {
            if (m_limitRow[s] >= 0)
                m_lp.setRowUpper(m_limitRow[s], available[s] < 0 ? COIN_DBL_MAX : double(available[s]));
        }
    }

    void setDemand(const std::vector<int> &demand)
    {
        for (std::size_t i = 0; i < demand.size(); ++i)
            m_lp.setRowLower(int(i), demand[i]);
    }

    // Returns false for an empty pattern or one already present, so generate can tell whether
    // pricing found anything new. Each pattern column has one entry for each item it cuts, plus 1
    // in its stock type's cap row.
    bool add(const Pattern &pattern)
    {
        if (pattern.items.empty())
            return false;
        for (const Pattern &known : m_patterns) {
            if (known == pattern)
                return false;
        }
        std::vector<int> rows;
        std::vector<double> values;
        for (const auto &[item, count] : pattern.items) {
            rows.push_back(item);
            values.push_back(count);
        }
        if (m_limitRow[std::size_t(pattern.stock)] >= 0) {
            rows.push_back(m_limitRow[std::size_t(pattern.stock)]);
            values.push_back(1.0);
        }
        m_lp.addColumn(int(rows.size()), rows.data(), values.data(), 0.0, COIN_DBL_MAX,
                       double(m_model.cost[std::size_t(pattern.stock)]));
        m_patterns.push_back(pattern);
        return true;
    }

    // Dual simplex suits a re-solve after row bounds change, since the old basis stays dual
    // feasible. Primal suits a re-solve after columns are added. Clp status 0 means optimal.
    bool solve(bool dual)
    {
        if (dual)
            m_lp.dual();
        else
            m_lp.primal(1);
        return m_lp.status() == 0;
    }

    double value() const { return m_lp.objectiveValue(); }
    // Only the first rows are demand rows, so the cap rows' duals are left out.
    std::vector<double> itemDuals() const
    {
        const double *row = m_lp.dualRowSolution();
        return std::vector<double>(row, row + m_model.items());
    }
    // Gives 0 for a stock type without a cap row, so its patterns are priced on cost and item
    // duals alone.
    double limitDual(int stock) const
    {
        const int row = m_limitRow[std::size_t(stock)];
        return row < 0 ? 0.0 : m_lp.dualRowSolution()[row];
    }
    // (pattern index, value) of the patterns in the solution.
    std::vector<std::pair<int, double>> solution() const
    {
        std::vector<std::pair<int, double>> used;
        const double *x = m_lp.primalColumnSolution();
        for (std::size_t p = 0; p < m_patterns.size(); ++p) {
            const double v = x[m_artificials + int(p)];
            if (v > Eps)
                used.emplace_back(int(p), v);
        }
        return used;
    }
    const std::vector<Pattern> &patterns() const { return m_patterns; }
    // With no penalty columns, the highest double is returned, so generate's test against it
    // always passes.
    double penalty() const { return m_model.limited ? m_penalty : COIN_DBL_MAX; }

private:
    const Model &m_model;
    ClpSimplex m_lp;
    std::vector<int> m_limitRow;
    std::vector<Pattern> m_patterns;
    int m_artificials = 0;
    double m_penalty = 0;
};

// ---- plans --------------------------------------------------------------------------------------

// A plan from whole patterns: pieces a pattern holds beyond the demand are dropped, pieces still
// missing go first-fit decreasing into the room left and then onto new bars.
Plan Complete(const Problem &problem, const Model &model, const std::vector<Pattern> &chosen)
{
    Plan plan;
    plan.unplaced.assign(problem.pieces.size(), 0);
    std::vector<int> left = model.demand;
    std::vector<std::vector<int>> barItems;
    std::vector<int> barStock;
    std::vector<int> used(problem.stock.size(), 0);
    for (const Pattern &pattern : chosen) {
        const StockType &stock = problem.stock[std::size_t(pattern.stock)];
        // A pattern beyond its stock type's count is skipped whole; its pieces are left to the
        // first-fit step.
        if (stock.available >= 0 && used[std::size_t(pattern.stock)] >= stock.available)
            continue;
        std::vector<int> items;
        for (const auto &[item, count] : pattern.items) {
            const int take = std::min(count, left[std::size_t(item)]);
            items.insert(items.end(), std::size_t(take), item);
            left[std::size_t(item)] -= take;
        }
        // A pattern whose pieces are already all covered would be an empty bar, so it is not used.
        if (items.empty())
            continue;
        ++used[std::size_t(pattern.stock)];
        barItems.push_back(std::move(items));
        barStock.push_back(pattern.stock);
    }
    std::vector<std::int64_t> room;
    for (std::size_t b = 0; b < barItems.size(); ++b) {
        std::int64_t r = model.capacity[std::size_t(barStock[b])];
        for (int item : barItems[b])
            r -= model.weight[std::size_t(item)];
        room.push_back(r);
    }
    std::vector<int> order(std::size_t(model.items()));
    std::iota(order.begin(), order.end(), 0);
    // Heaviest items first, as first-fit decreasing needs.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return model.weight[std::size_t(a)] > model.weight[std::size_t(b)]; });
    std::vector<int> stockOrder(problem.stock.size());
    std::iota(stockOrder.begin(), stockOrder.end(), 0);
    // Cheapest stock first, with off-cuts at cost 0 ahead of new bars, and on equal cost the
    // shortest one that fits. The stable sort keeps the given order on full ties.
    std::stable_sort(stockOrder.begin(), stockOrder.end(), [&](int a, int b) {
        if (model.cost[std::size_t(a)] != model.cost[std::size_t(b)])
            return model.cost[std::size_t(a)] < model.cost[std::size_t(b)];
        return model.capacity[std::size_t(a)] < model.capacity[std::size_t(b)];
    });
    for (int item : order) {
        const std::int64_t w = model.weight[std::size_t(item)];
        for (; left[std::size_t(item)] > 0; --left[std::size_t(item)]) {
            std::size_t bar = 0;
            while (bar < room.size() && room[bar] < w)
                ++bar;
            // A new bar is appended, so its index equals the old room.size(), which is already in
            // bar.
            if (bar == room.size()) {
                int stock = -1;
                for (int s : stockOrder) {
                    const StockType &type = problem.stock[std::size_t(s)];
                    if ((type.available < 0 || used[std::size_t(s)] < type.available)
                        && model.capacity[std::size_t(s)] >= w) {
                        stock = s;
                        break;
                    }
                }
                // No stock type is left that takes the piece. It is counted as unplaced, and the
                // loop's decrement still consumes it.
                if (stock < 0) {
                    ++plan.unplaced[std::size_t(model.type[std::size_t(item)])];
                    continue;
                }
                ++used[std::size_t(stock)];
                barItems.emplace_back();
                barStock.push_back(stock);
                room.push_back(model.capacity[std::size_t(stock)]);
            }
            barItems[bar].push_back(item);
            room[bar] -= w;
        }
    }
    for (std::size_t b = 0; b < barItems.size(); ++b) {
        Bar bar{barStock[b], {}};
        std::sort(barItems[b].begin(), barItems[b].end(),
                  [&](int x, int y) { return model.weight[std::size_t(x)] > model.weight[std::size_t(y)]; });
        for (int item : barItems[b])
            bar.pieces.push_back(model.type[std::size_t(item)]);
        plan.bars.push_back(std::move(bar));
    }
    // Adds the pieces MakeModel excluded as too long or of no length, which no bar could hold.
    for (std::size_t t = 0; t < problem.pieces.size(); ++t) {
        const PieceType &piece = problem.pieces[t];
        if (piece.count > 0 && (piece.length <= 0 || std::int64_t(piece.length) + problem.saw.kerf
                                                         > *std::max_element(model.capacity.begin(), model.capacity.end())))
            plan.unplaced[t] += piece.count;
    }
    return plan;
}

// itemOf maps a piece type to its model item, so every piece on a plan's bars must be of a
// modelled type.
std::vector<Pattern> PatternsOf(const Problem &problem, const Model &model, const Plan &plan)
{
    std::vector<int> itemOf(problem.pieces.size(), -1);
    for (int i = 0; i < model.items(); ++i)
        itemOf[std::size_t(model.type[std::size_t(i)])] = i;
    std::vector<Pattern> patterns;
    for (const Bar &bar : plan.bars) {
        std::vector<int> counts(std::size_t(model.items()), 0);
        for (int piece : bar.pieces)
            ++counts[std::size_t(itemOf[std::size_t(piece)])];
        Pattern pattern{bar.stock, {}};
        for (int i = 0; i < model.items(); ++i) {
            if (counts[std::size_t(i)] > 0)
                pattern.items.emplace_back(i, counts[std::size_t(i)]);
        }
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

// In cost units; off-cut bars add nothing.
std::int64_t Objective(const Model &model, const Plan &plan)
{
    std::int64_t total = 0;
    for (const Bar &bar : plan.bars)
        total += model.cost[std::size_t(bar.stock)];
    return total;
}

// Subtracting Eps keeps floating noise from adding a bar: 12.0000004 rounds up to 12, not 13.
std::int64_t CeilOf(double value)
{
    return std::int64_t(std::ceil(value - Eps));
}

// ---- the search ---------------------------------------------------------------------------------

class Search
{
public:
    // m_model is declared before m_master, so it is built first; Master keeps a reference to it.
    Search(const Problem &problem, const SolveOptions &options, SolveResult &result)
        : m_problem(problem), m_options(options), m_result(result), m_model(MakeModel(problem)),
          m_deadline(options.timeLimitMs, options.stop), m_master(m_model)
    {
    }

    void run()
    {
        m_result.firstFit = FirstFitDecreasing(m_problem);
        offer(Complete(m_problem, m_model, PatternsOf(m_problem, m_model, m_result.firstFit)));
        offer(BestFitDecreasing(m_problem));
        // Only with one unlimited stock type of cost 1 do the bar-count bounds apply; with any
        // limit no up-front bound is set.
        if (m_model.unitCosts && !m_model.limited && m_problem.stock.size() == 1)
            raiseBound(std::max(ContinuousBound(m_problem), MartelloTothBound(m_problem)));
        else if (!m_model.limited)
            raiseBound(continuousBound());
        // With no model item, every piece is too long and the heuristic plan is final.
        if (m_model.items() == 0 || done())
            return finish();

        // The best plan's patterns give the LP a feasible start. The single-item patterns give
        // every demand row at least one column, which matters when there are no penalty columns.
        for (const Pattern &pattern : PatternsOf(m_problem, m_model, m_best))
            m_master.add(pattern);
        for (int i = 0; i < m_model.items(); ++i) {
            for (std::size_t s = 0; s < m_model.capacity.size(); ++s) {
                const int most = int(std::min<std::int64_t>(m_model.demand[std::size_t(i)],
                                                            m_model.capacity[s] / m_model.weight[std::size_t(i)]));
                if (most > 0)
                    m_master.add(Pattern{int(s), {{i, most}}});
            }
        }
        std::vector<int> available;
        for (const StockType &stock : m_problem.stock)
            available.push_back(stock.available >= 0 ? stock.available : (stock.offcut ? 0 : -1));
        m_master.setLimits(available);

        // The root solve raises the global bound; its exactness tells whether the LP value is a
        // proven bound.
        const bool exact = generate(m_model.demand, false, true);
        m_result.lpProven = exact;
        if (done())
            return finish();
        // The dives run first and CBC gets whatever time they leave.
        dive(available);
        if (!done())
            solveOverPatterns();
        finish();
    }

private:
    bool done() const { return m_deadline.over() || meetsBound(); }

    bool meetsBound() const
    {
        // Optimal when only the pieces that never fit are unplaced and the cost reaches the lower
        // bound.
        return m_haveBest && m_bestCost.unplaced == m_model.tooLong && Objective(m_model, m_best) <= m_bound;
    }

    std::int64_t continuousBound() const
    {
        // Each new bar of type s takes at most capacity_s of the pieces' weight at cost_s.
        double best = 0;
        for (std::size_t s = 0; s < m_model.capacity.size(); ++s)
            best = std::max(best, double(m_model.capacity[s]) / double(m_model.cost[s]));
        double total = 0;
        for (int i = 0; i < m_model.items(); ++i)
            total += double(m_model.weight[std::size_t(i)]) * m_model.demand[std::size_t(i)];
        // For example, one bar of capacity 6003 at cost 60 and total weight 250000 give 250000 /
        // 100.05 ≈ 2498.8, so the bound is 2499.
        return best > 0 ? CeilOf(total / best) : 0;
    }

    void raiseBound(std::int64_t bound)
    {
        // The bound only ever rises; each rise is reported.
        if (bound > m_bound) {
            m_bound = bound;
            report();
        }
    }

    void offer(const Plan &plan)
    {
        const PlanCost cost = CostOf(m_problem, plan);
        // Only a strictly better plan replaces the best one, under the order Better defines.
        if (m_haveBest && !Better(cost, m_bestCost))
            return;
        m_best = plan;
        m_bestCost = cost;
        m_haveBest = true;
        report();
    }

    void report()
    {
        if (!m_options.progress)
            return;
        SolveProgress progress;
        progress.bestStockLength = m_bestCost.stockLength;
        progress.boundStockLength = m_bound * m_model.unit;
        progress.elapsedMs = m_deadline.elapsedMs();
        m_options.progress(progress);
    }

    // Column generation on the master as it stands (rows at `demand`). Returns true when no pattern
    // prices out (the master's value is the LP bound of that demand). At the root the bound is raised.
    //
    // Without limited stock the duals are smoothed (Wentges): patterns are priced at a point between
    // the LP's duals and the duals that gave the best Lagrangian (Farley) bound so far, which cuts
    // the zig-zag of plain column generation; when that finds nothing the LP's own duals are priced.
    bool generate(const std::vector<int> &demand, bool dual, bool root)
    {
        bool useDual = dual;
        const bool smooth = !m_model.limited;
        std::vector<double> center;
        double centerBound = 0;
        for (;;) {
            // If the LP does not solve to optimal, the result is not exact.
            if (!m_master.solve(useDual))
                return false;
            // Only the first solve after the caller changed row bounds uses dual simplex; later
            // rounds follow added columns.
            useDual = false;
            const double z = m_master.value();
            const std::vector<double> duals = m_master.itemDuals();
            bool added = false;
            bool exact = true;
            // Attempt 0 prices at the smoothed point and is made only once a centre exists and
            // smoothing is on. Attempt 1 prices at the LP's own duals and runs only if attempt 0
            // added nothing.
            for (int attempt = center.empty() || !smooth ? 1 : 0; attempt < 2 && !added; ++attempt) {
                std::vector<double> point = duals;
                if (attempt == 0) {
                    for (std::size_t i = 0; i < point.size(); ++i)
                        point[i] = 0.5 * center[i] + 0.5 * duals[i];
                }
                double ratio = 0; // the largest dual value per cost of a pattern, for Farley's bound
                bool pointExact = true;
                for (std::size_t s = 0; s < m_model.capacity.size(); ++s) {
                    if (m_deadline.over())
                        return false;
                    const StockType &stock = m_problem.stock[s];
                    // Stock types with a count of 0, and off-cuts without a count, can cut
                    // nothing.
                    if (stock.available == 0 || (stock.offcut && stock.available < 0))
                        continue;
                    // The bound passed is demand, so no pattern holds more of an item than is
                    // still needed.
                    const Priced priced = Price(m_model, point, demand, int(s), m_deadline);
                    pointExact = pointExact && priced.exact;
                    const double cost = double(m_model.cost[s]);
                    if (cost > 0)
                        ratio = std::max(ratio, priced.upper / cost);
                    // The reduced cost is always taken at the LP's duals, since only such a column
                    // can improve the current LP, even when it was found at the smoothed point.
                    double value = 0; // the pattern's value at the LP's duals
                    for (const auto &[item, count] : priced.pattern.items)
                        value += duals[std::size_t(item)] * count;
                    if (cost - value - m_master.limitDual(int(s)) < -Eps)
                        added = m_master.add(priced.pattern) || added;
                }
                // Only pricing at the LP's own duals can prove that no column is left.
                if (attempt == 1)
                    exact = pointExact;
                if (smooth && ratio > 0) {
                    // Farley: the point scaled by 1/max(1, ratio) is dual feasible.
                    double value = 0;
                    for (std::size_t i = 0; i < point.size(); ++i)
                        value += point[i] * demand[i];
                    // For example, a point worth 120 against the demand with a ratio of 1.2 gives
                    // a bound of 100.
                    const double bound = value / std::max(1.0, ratio);
                    if (center.empty() || bound > centerBound) {
                        center = point;
                        centerBound = bound;
                    }
                }
            }
            if (root && smooth && !center.empty()) {
                // At the root, the Lagrangian bound can lift the global bound before the LP
                // converges; done() may then end the search early.
                raiseBound(CeilOf(centerBound));
                if (done())
                    return false;
            }
            if (!added) {
                // Uncut pieces cost more than any plan of bars: below that the LP value bounds every plan
                // that cuts them all.
                if (root && exact && z < m_master.penalty() - 0.5) {
                    m_result.lpBars = z;
                    raiseBound(CeilOf(z));
                }
                return exact;
            }
            // For example, a centre bound of 41.3 and an LP value of 41.8 both round to 42, so
            // more columns cannot move the integer bound.
            if (root && smooth && !center.empty() && CeilOf(centerBound) >= CeilOf(z)) {
                m_result.lpBars = z;
                return true; // the rounded bound can no longer rise
            }
            if (m_deadline.over())
                return false;
        }
    }

    // What is left of a dive: remaining demand, remaining counts (negative means no cap), the bars
    // fixed so far and their total cost.
    struct DiveState {
        std::vector<int> demand;
        std::vector<int> available;
        std::vector<Pattern> fixed;
        std::int64_t fixedCost = 0;
    };

    // Dives from the LP solution: every node rounds the solution down and completes it first-fit,
    // then fixes bars and solves the rest again. The first child fixes the whole part of every
    // pattern (or the pattern nearest a whole bar); up to `discrepancies` times along a dive another
    // fractional pattern is tried instead (limited discrepancy search). A node whose fixed bars plus
    // the rest's LP bound cannot beat the best plan is left.
    void dive(const std::vector<int> &available)
    {
        DiveState root{m_model.demand, available, {}, 0};
        // Up to four passes from the root, allowing 0 to 3 discrepancies. Each pass resets the
        // master's rows, since a dive leaves them at its last node.
        for (int discrepancies = 0; discrepancies <= 3 && !done(); ++discrepancies) {
            m_master.setDemand(root.demand);
            m_master.setLimits(root.available);
            generate(root.demand, true, false);
            diveFrom(root, discrepancies);
        }
    }

    // Fixes `copies` bars of the pattern in `state`; false when none of them is of use.
    bool fix(DiveState &state, const Pattern &pattern, int copies)
    {
        bool any = false;
        for (int c = 0; c < copies; ++c) {
            int &limit = state.available[std::size_t(pattern.stock)];
            // The stock type's count is used up.
            if (limit == 0)
                break;
            bool useful = false;
            for (const auto &[item, count] : pattern.items)
                useful = useful || state.demand[std::size_t(item)] > 0;
            if (!useful)
                break;
            // A negative count means no cap and is left as it is.
            if (limit > 0)
                --limit;
            for (const auto &[item, count] : pattern.items)
                state.demand[std::size_t(item)] = std::max(0, state.demand[std::size_t(item)] - count);
            state.fixed.push_back(pattern);
            state.fixedCost += m_model.cost[std::size_t(pattern.stock)];
            any = true;
        }
        return any;
    }

    // The master is solved at state.demand when this is called.
    void diveFrom(const DiveState &state, int discrepancies)
    {
        if (done())
            return;
        const auto solution = m_master.solution();
        const double z = m_master.value();
        std::vector<Pattern> rounded = state.fixed;
        for (const auto &[p, x] : solution) {
            // Adding Eps makes 2.9999999 count as 3 whole bars.
            const int whole = int(std::floor(x + Eps));
            rounded.insert(rounded.end(), std::size_t(whole), m_master.patterns()[std::size_t(p)]);
        }
        offer(Complete(m_problem, m_model, rounded));
        // Pruned when the node cannot beat the best by at least one cost unit. For example, with a
        // best of 50, fixed bars costing 20 and an LP of 29.4 give 20 + 30 = 50 > 49, so the node
        // is left.
        if (done() || state.fixedCost + CeilOf(z) > Objective(m_model, m_best) - 1)
            return;
        if (std::all_of(state.demand.begin(), state.demand.end(), [](int d) { return d == 0; }))
            return;

        // Children: the whole parts together, then the fractional patterns, largest fraction first.
        std::vector<std::vector<std::pair<int, int>>> children;
        std::vector<std::pair<int, int>> wholes;
        std::vector<std::pair<double, int>> fractions;
        for (const auto &[p, x] : solution) {
            const int whole = int(std::floor(x + Eps));
            if (whole > 0)
                wholes.emplace_back(p, whole);
            if (x - whole > Eps)
                fractions.emplace_back(x - whole, p);
        }
        std::sort(fractions.begin(), fractions.end(), std::greater<>());
        if (!wholes.empty())
            children.push_back(wholes);
        for (const auto &[fraction, p] : fractions)
            children.push_back({{p, 1}});
        // A copy, because generate in deeper calls adds patterns to the master and may move its
        // vector.
        const std::vector<Pattern> patterns = m_master.patterns();
        int tried = 0;
        for (const auto &child : children) {
            // The first child keeps the whole budget and each later sibling uses one discrepancy.
            // For example, with a budget of 1, the second child dives with 0 and a third child is
            // not tried.
            if (tried > discrepancies || done())
                break;
            DiveState next = state;
            bool any = false;
            for (const auto &[p, copies] : child)
                any = fix(next, patterns[std::size_t(p)], copies) || any;
            if (!any)
                continue;
            m_master.setDemand(next.demand);
            m_master.setLimits(next.available);
            // With all demand met by fixed bars, there is nothing left to solve.
            if (std::all_of(next.demand.begin(), next.demand.end(), [](int d) { return d == 0; })) {
                offer(Complete(m_problem, m_model, next.fixed));
            } else {
                generate(next.demand, true, false);
                diveFrom(next, discrepancies - tried);
            }
            ++tried;
        }
    }

    // An integer programme over every pattern found so far, by CBC, for the time that is left.
    void solveOverPatterns();

    void finish()
    {
        m_result.plan = m_best;
        m_result.cost = m_bestCost;
        m_result.boundStockLength = m_bound * m_model.unit;
        // A bar count is given only when every bar costs 1 and no off-cut is involved, so the
        // bound counts bars.
        m_result.boundBars = m_model.unitCosts && !m_model.limited ? int(m_bound) : -1;
        if (m_model.unitCosts && m_model.limited) {
            bool offcuts = false;
            for (const StockType &stock : m_problem.stock)
                offcuts = offcuts || stock.offcut;
            if (!offcuts)
                m_result.boundBars = int(m_bound);
        }
        m_result.optimal = meetsBound();
        // A stop request takes precedence over a timeout when both apply.
        m_result.stopped = !m_result.optimal && m_deadline.stopped();
        m_result.timedOut = !m_result.optimal && !m_result.stopped && m_deadline.expired();
        m_result.elapsedMs = m_deadline.elapsedMs();
    }

    const Problem &m_problem;
    const SolveOptions &m_options;
    SolveResult &m_result;
    Model m_model;
    Deadline m_deadline;
    Master m_master;
    Plan m_best;
    PlanCost m_bestCost;
    bool m_haveBest = false;
    // Kept in cost units; multiplied by unit to get stock length.
    std::int64_t m_bound = 0; // in cost units
};

// Stops CBC when the stop flag turns or the time runs out.
class StopHandler final : public CbcEventHandler
{
public:
    explicit StopHandler(const Deadline &deadline) : m_deadline(deadline) {}
    CbcAction event(CbcEvent) override { return m_deadline.over() ? stop : noAction; }
    // The copy holds a reference to the same Deadline, so every clone sees the same clock and stop
    // flag.
    CbcEventHandler *clone() const override { return new StopHandler(*this); }

private:
    const Deadline &m_deadline;
};

void Search::solveOverPatterns()
{
    const std::vector<Pattern> &patterns = m_master.patterns();
    const int items = m_model.items();
    OsiClpSolverInterface solver;
    solver.messageHandler()->setLogLevel(0);
    CoinPackedMatrix matrix(true, 0, 0);
    // Rows are one per item, then one cap row for every stock type, limited or not.
    matrix.setDimensions(items + int(m_problem.stock.size()), 0);
    std::vector<double> colLower, colUpper, objective;
    for (const Pattern &pattern : patterns) {
        CoinPackedVector column;
        for (const auto &[item, count] : pattern.items)
            column.insert(item, count);
        // The pattern's stock type is counted in its cap row.
        column.insert(items + pattern.stock, 1.0);
        matrix.appendCol(column);
        colLower.push_back(0);
        colUpper.push_back(COIN_DBL_MAX);
        objective.push_back(double(m_model.cost[std::size_t(pattern.stock)]));
    }
    std::vector<double> rowLower, rowUpper;
    for (int i = 0; i < items; ++i) {
        rowLower.push_back(m_model.demand[std::size_t(i)]);
        rowUpper.push_back(COIN_DBL_MAX);
    }
    for (const StockType &stock : m_problem.stock) {
        rowLower.push_back(-COIN_DBL_MAX);
        // As in run: an off-cut without a count gets 0, and a new bar without a count gets no cap.
        rowUpper.push_back(stock.available >= 0 ? stock.available : (stock.offcut ? 0 : COIN_DBL_MAX));
    }
    // Pieces that cannot all be cut from limited stock: an uncut piece is allowed at a high price.
    if (m_model.limited) {
        std::int64_t top = 1;
        for (std::int64_t cost : m_model.cost)
            top = std::max(top, cost);
        // Added after the pattern columns, so column p is still pattern p when the solution is
        // read.
        for (int i = 0; i < items; ++i) {
            CoinPackedVector column;
            column.insert(i, 1.0);
            matrix.appendCol(column);
            colLower.push_back(0);
            colUpper.push_back(COIN_DBL_MAX);
            objective.push_back(double(top) * 1000.0);
        }
    }
    solver.loadProblem(matrix, colLower.data(), colUpper.data(), objective.data(), rowLower.data(), rowUpper.data());
    for (int c = 0; c < solver.getNumCols(); ++c)
        solver.setInteger(c);

    CbcModel model(solver);
    model.setLogLevel(0);
    model.messageHandler()->setLogLevel(0);
    StopHandler handler(m_deadline);
    model.passInEventHandler(&handler);
    model.setUseElapsedTime(true);
    // At least 0.05 seconds, so CBC gets some time even when the deadline has just passed.
    model.setMaximumSeconds(std::max(0.05, m_deadline.secondsLeft()));
    // Only a plan better than the best one found is of use.
    model.setCutoff(double(Objective(m_model, m_best)) - 0.5);
    model.branchAndBound();
    const double *x = model.bestSolution();
    // No plan under the cutoff was found, so the best plan stands.
    if (!x)
        return;
    std::vector<Pattern> chosen;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        // Rounds values that are integral up to solver tolerance; Complete then drops pieces
        // beyond the demand.
        const int copies = int(std::lround(x[p]));
        chosen.insert(chosen.end(), std::size_t(std::max(0, copies)), patterns[p]);
    }
    offer(Complete(m_problem, m_model, chosen));
}

} // namespace

// Compared in order: fewer unplaced pieces, then less stock length, then fewer bars, then more
// off-cuts kept. For example, one unplaced piece always loses to none, whatever the stock length.
bool Better(const PlanCost &a, const PlanCost &b)
{
    if (a.unplaced != b.unplaced)
        return a.unplaced < b.unplaced;
    if (a.stockLength != b.stockLength)
        return a.stockLength < b.stockLength;
    if (a.bars != b.bars)
        return a.bars < b.bars;
    return a.keptOffcuts > b.keptOffcuts;
}

SolveResult Solve(const Problem &problem, const SolveOptions &options)
{
    SolveResult result;
    // Search holds references to problem, options and result, so it lives only within this call.
    Search(problem, options, result).run();
    return result;
}

} // namespace cutting
