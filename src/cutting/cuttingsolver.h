#pragma once

#include "cutting/cuttingproblem.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace cutting {

struct SolveProgress {
    std::int64_t bestStockLength = 0; ///< the best plan so far
    std::int64_t boundStockLength = 0; ///< the lower bound so far
    int elapsedMs = 0;
};

struct SolveOptions {
    int timeLimitMs = 5000;
    /// Checked often; when it turns true the best plan so far is returned.
    const std::atomic<bool> *stop = nullptr;
    /// Called from the solving thread when the best plan or the bound improves.
    std::function<void(const SolveProgress &)> progress;
};

struct SolveResult {
    Plan plan;
    PlanCost cost;
    /// A lower bound on the new stock length any complete plan needs (for one bar length: bars × length).
    std::int64_t boundStockLength = 0;
    /// The same bound in bars, when every new bar has the same length; -1 otherwise.
    int boundBars = -1;
    double lpBars = 0;     ///< the linear-programming bound in units of the shortest common length
    bool lpProven = false; ///< column generation ended with no improving pattern
    bool optimal = false;  ///< the plan meets the bound (and places every piece that fits a bar)
    bool stopped = false;  ///< ended by the stop flag
    bool timedOut = false; ///< ended by the time limit
    Plan firstFit;         ///< the first-fit decreasing baseline
    int elapsedMs = 0;
};

/// Plans the problem: fewest new stock length, then fewest bars, then longest kept off-cuts.
/// Column generation over cutting patterns (the LP solved by COIN-OR CLP, the patterns priced by
/// our own knapsack) gives the bound; first-fit and best-fit decreasing, then rounding and diving
/// on the LP solution, then a small integer programme over the patterns found (COIN-OR CBC)
/// search for a plan that meets it. Pieces that fit no stock type are left out (Plan::unplaced).
SolveResult Solve(const Problem &problem, const SolveOptions &options = {});

/// Whether plan a is better than plan b under the objective above.
bool Better(const PlanCost &a, const PlanCost &b);

} // namespace cutting
