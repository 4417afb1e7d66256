// Plans the public one-dimensional bin-packing instances as cutting plans (kerf 0, trims 0), checks
// every plan, and prints per instance and per set how the optimiser and first-fit decreasing do
// against the proven optimum. `--shop` plans a generated project of 2 000 pieces over 20 profiles.
//
//   bench_cutting [--time-limit MS] FILE_OR_FOLDER...
//   bench_cutting --shop

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cutting/cuttingsolver.h"

namespace fs = std::filesystem;

namespace {

// One instance as read from a file. The folder holding the file names its set and the file stem
// names the instance. The problem holds a single stock entry of the file's capacity, pieces totals
// all demanded pieces, and optimum is the bar count the file states.
struct Instance {
    std::string set;
    std::string name;
    cutting::Problem problem;
    int pieces = 0;
    int optimum = 0;
};

// capacity, n, optimum, then n sizes; or (cutting-stock form) capacity, m, optimum, m "length demand" lines.
bool ReadInstance(const fs::path &path, Instance &instance)
{
    std::ifstream in(path);
    std::vector<long long> numbers;
    // Reads whitespace-separated integers until the first token that does not parse. A file that
    // cannot be opened gives an empty list and fails the size check below.
    for (long long value; in >> value;)
        numbers.push_back(value);
    if (numbers.size() < 3)
        return false;
    const long long capacity = numbers[0], count = numbers[1];
    instance.optimum = int(numbers[2]);
    instance.set = path.parent_path().filename().string();
    instance.name = path.stem().string();
    instance.problem = {};
    instance.problem.stock.push_back({int(capacity), -1, false});
    // Equal lengths are merged through the map, so each length becomes one piece entry, added in
    // ascending length order.
    std::map<int, int> demand;
    // The count of numbers decides the form. With 3 + n numbers, each size is one piece. With 3 +
    // 2m numbers, they pair as length and demand. For example, "10 3 2 4 4 6" holds 6 = 3 + 3
    // numbers, so demand becomes {4: 2, 6: 1}.
    if (numbers.size() == std::size_t(3 + count)) {
        for (long long k = 0; k < count; ++k)
            ++demand[int(numbers[std::size_t(3 + k)])];
    } else if (numbers.size() == std::size_t(3 + 2 * count)) {
        for (long long k = 0; k < count; ++k)
            demand[int(numbers[std::size_t(3 + 2 * k)])] += int(numbers[std::size_t(4 + 2 * k)]);
    } else {
        return false;
    }
    instance.pieces = 0;
    for (const auto &[length, n] : demand) {
        instance.problem.pieces.push_back({length, n});
        instance.pieces += n;
    }
    return true;
}

// Totals for one set: instances, plans whose bar count matches the stated optimum (for the
// optimiser and for first-fit decreasing), proven optima and refused plans. It also keeps each
// run's time for the median and worst columns.
struct SetFigures {
    int instances = 0;
    int atOptimum = 0;
    int firstFitAtOptimum = 0;
    int proven = 0;
    int faults = 0;
    std::vector<double> ms;
    std::vector<double> firstFitMs;
};

// Takes the vector by value, so sorting leaves the caller's times in order. An empty list gives 0,
// and an even count averages the two middle values: {1, 4, 2, 9} sorts to {1, 2, 4, 9} and gives
// 3.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Builds twenty profiles from a fixed random seed, so every run plans the same project. Each
// profile is solved with a 1000 ms limit. The first plan CheckPlan refuses ends the run with
// status 1; otherwise it prints the figures for each profile, then the totals.
int Shop()
{
    // 20 profiles of a window project: 100 pieces each over 25 lengths, 6000 mm bars (some profiles
    // with 5800/6000/6500), kerf 4 mm, 10 mm off each end, off-cuts from 500 mm kept.
    std::mt19937 random(36);
    double total = 0;
    int proven = 0, bars = 0, firstFitBars = 0;
    for (int profile = 0; profile < 20; ++profile) {
        cutting::Problem problem;
        problem.saw = {4, 10, 500};
        // Profile indices 4, 9, 14 and 19 offer three bar lengths; the others offer only 6000 mm.
        if (profile % 5 == 4)
            problem.stock = {{5800, -1, false}, {6000, -1, false}, {6500, -1, false}};
        else
            problem.stock = {{6000, -1, false}};
        std::uniform_int_distribution<int> length(350, 2400);
        std::uniform_int_distribution<int> count(2, 6);
        int pieces = 0;
        // Adds demand groups of 2 to 6 pieces until the total is exactly 100, cutting the last
        // group short: with 98 already placed, a drawn 5 becomes 2.
        while (pieces < 100) {
            const int n = std::min(100 - pieces, count(random));
            problem.pieces.push_back({length(random), n});
            pieces += n;
        }
        const auto start = std::chrono::steady_clock::now();
        const cutting::SolveResult result = cutting::Solve(problem, {1000, nullptr, {}});
        const double ms = MsSince(start);
        total += ms;
        if (const auto fault = cutting::CheckPlan(problem, result.plan)) {
            std::printf("profile %d: plan refused: %s\n", profile + 1, fault->c_str());
            return 1;
        }
        proven += result.optimal;
        bars += result.cost.bars;
        // The first-fit plan here comes from the solve result and is only costed, not timed on its
        // own as in main.
        firstFitBars += cutting::CostOf(problem, result.firstFit).bars;
        std::printf("profile %2d  stock %-16s bars %3d  ffd %3d  bound %8lld mm  used %8lld mm  %s  %.1f ms\n",
                    profile + 1, problem.stock.size() > 1 ? "5800/6000/6500" : "6000", result.cost.bars,
                    cutting::CostOf(problem, result.firstFit).bars, (long long)result.boundStockLength,
                    (long long)result.cost.stockLength, result.optimal ? "optimal" : "gap    ", ms);
    }
    std::printf("shop project: 2000 pieces, 20 profiles: %d bars (first-fit decreasing %d), %d of 20 proven, "
                "%.0f ms in all\n",
                bars, firstFitBars, proven, total);
    return 0;
}

} // namespace

// Reads the arguments in order. --shop returns at once and ignores the rest, and the last
// --time-limit given wins. A trailing --time-limit with no value falls through and is taken as a
// path. Folders are searched recursively for .txt files, and other paths are taken as given.
int main(int argc, char **argv)
{
    int timeLimit = 10000;
    std::vector<fs::path> files;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--shop")
            return Shop();
        if (arg == "--time-limit" && a + 1 < argc) {
            timeLimit = std::atoi(argv[++a]);
            continue;
        }
        const fs::path path(arg);
        if (fs::is_directory(path)) {
            for (const auto &entry : fs::recursive_directory_iterator(path)) {
                if (entry.is_regular_file() && entry.path().extension() == ".txt")
                    files.push_back(entry.path());
            }
        } else {
            files.push_back(path);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_cutting [--time-limit MS] FILE_OR_FOLDER... | --shop\n");
        return 2;
    }
    // Sorting the paths makes the instances print, and fill their sets, in path order.
    std::sort(files.begin(), files.end());

    std::map<std::string, SetFigures> sets;
    std::printf("%-16s %-28s %5s %5s %5s %5s %9s %5s %7s\n", "set", "instance", "n", "bars", "bound", "opt",
                "ms", "ffd", "ffd ms");
    int faults = 0;
    for (const fs::path &file : files) {
        Instance instance;
        // Files that match neither form are skipped without a message and count in no set.
        if (!ReadInstance(file, instance))
            continue;
        // First-fit decreasing is timed by itself before the solver runs, so the two figures do
        // not overlap.
        auto start = std::chrono::steady_clock::now();
        const cutting::Plan firstFit = cutting::FirstFitDecreasing(instance.problem);
        const double firstFitMs = MsSince(start);
        start = std::chrono::steady_clock::now();
        const cutting::SolveResult result = cutting::Solve(instance.problem, {timeLimit, nullptr, {}});
        const double ms = MsSince(start);

        SetFigures &set = sets[instance.set];
        ++set.instances;
        const auto fault = cutting::CheckPlan(instance.problem, result.plan);
        const auto firstFitFault = cutting::CheckPlan(instance.problem, firstFit);
        const int bars = int(result.plan.bars.size());
        const int firstFitBars = int(firstFit.bars.size());
        // A refused plan from either method counts as one fault and keeps both plans out of the
        // optimum counts. Proven optima and times are still recorded.
        if (fault || firstFitFault) {
            ++set.faults;
            ++faults;
            std::printf("%s/%s: plan refused: %s\n", instance.set.c_str(), instance.name.c_str(),
                        (fault ? *fault : *firstFitFault).c_str());
        } else {
            set.atOptimum += bars == instance.optimum;
            set.firstFitAtOptimum += firstFitBars == instance.optimum;
        }
        set.proven += result.optimal;
        set.ms.push_back(ms);
        set.firstFitMs.push_back(firstFitMs);
        // The trailing star marks a solver bar count that differs from the stated optimum, and it
        // also appears on refused plans.
        std::printf("%-16s %-28s %5d %5d %5d %5d %9.1f %5d %7.2f%s\n", instance.set.c_str(), instance.name.c_str(),
                    instance.pieces, bars, result.boundBars, instance.optimum, ms, firstFitBars, firstFitMs,
                    bars == instance.optimum ? "" : "  *");
        std::fflush(stdout);
    }
    std::printf("\n%-16s %5s %9s %9s %9s %9s | %9s %9s %9s\n", "set", "inst.", "at opt.", "proven", "median ms",
                "worst ms", "ffd opt.", "ffd med.", "ffd worst");
    for (const auto &[name, set] : sets) {
        std::printf("%-16s %5d %9d %9d %9.1f %9.1f | %9d %9.2f %9.2f\n", name.c_str(), set.instances, set.atOptimum,
                    set.proven, Median(set.ms), Worst(set.ms), set.firstFitAtOptimum, Median(set.firstFitMs),
                    Worst(set.firstFitMs));
    }
    // Exit status 1 means at least one plan was refused. Instances that were skipped do not affect
    // it.
    return faults == 0 ? 0 : 1;
}
