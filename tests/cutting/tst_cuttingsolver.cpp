// The optimiser's rules without widgets: how the saw is counted at the exact edges, the plan
// checker, the bounds, several bar lengths, stock that runs out, and a few public instances.

#include <atomic>
#include <map>

#include <QTest>

#include "cutting/cuttingsolver.h"

using namespace cutting;

namespace {

Problem OneLength(int bar, SawSettings saw, const std::vector<PieceType> &pieces)
{
    Problem problem;
    // A single stock entry with a count of −1 and no off-cut flag, the form the tests use for bars
    // that do not run out. The "runs out" case uses a count of 1.
    problem.stock = {{bar, -1, false}};
    problem.saw = saw;
    problem.pieces = pieces;
    return problem;
}

// capacity, proven optimum and sizes of an instance of the public sets.
Problem Instance(int capacity, const std::vector<int> &sizes)
{
    Problem problem;
    problem.stock = {{capacity, -1, false}};
    // Equal sizes are grouped through an ordered map, so the piece types come out in ascending
    // length with their counts. The saw keeps the Problem default.
    std::map<int, int> counts;
    for (int size : sizes)
        ++counts[size];
    for (const auto &[length, count] : counts)
        problem.pieces.push_back({length, count});
    return problem;
}

// The same 60 sizes as the page test's triplet block.
const std::vector<int> T60_00 = {
    366, 268, 366, 430, 263, 307, 414, 287, 299, 495, 251, 254, 474, 252, 274, 370, 269, 361, 473, 252,
    275, 472, 259, 269, 444, 258, 298, 439, 273, 288, 445, 272, 283, 419, 261, 320, 363, 271, 366, 355,
    273, 372, 466, 262, 272, 357, 292, 351, 395, 255, 350, 350, 303, 347, 450, 252, 298, 410, 275, 315};

} // namespace

class TestCuttingSolver : public QObject
{
    Q_OBJECT

private slots:
    void sawEdges_data();
    void sawEdges();
    void checkerRefusesCorruptPlans_data();
    void checkerRefusesCorruptPlans();
    void stockChoices_data();
    void stockChoices();
    void publicInstances_data();
    void publicInstances();
    void stoppedRunIsNotOptimal();
    void boundsOfBinPacking();
};

// A 6000 bar, 10 off each end (usable 5980), kerf 4 between pieces and before a kept off-cut.
void TestCuttingSolver::sawEdges_data()
{
    QTest::addColumn<std::vector<int>>("lengths");
    QTest::addColumn<int>("keep");
    QTest::addColumn<qint64>("offcut"); // negative: the pieces do not fit
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("bars"); // bars the optimiser plans for these pieces

    QTest::newRow("two pieces fit by 0 mm") << std::vector<int>{2988, 2988} << 500 << qint64(0) << false << 1;
    QTest::newRow("two pieces miss by 1 mm") << std::vector<int>{2988, 2989} << 500 << qint64(-1) << false << 2;
    QTest::newRow("one piece, the whole usable length") << std::vector<int>{5980} << 500 << qint64(0) << false << 1;
    QTest::newRow("one piece 1 mm over the usable length") << std::vector<int>{5981} << 500 << qint64(-1) << false << 0;
    QTest::newRow("three pieces fit by 0 mm") << std::vector<int>{1990, 1990, 1992} << 500 << qint64(0) << false << 1;
    QTest::newRow("off-cut of exactly the keep length") << std::vector<int>{4976} << 1000 << qint64(1000) << true << 1;
    QTest::newRow("off-cut 1 mm under the keep length") << std::vector<int>{4977} << 1000 << qint64(999) << false << 1;
    QTest::newRow("rest under one kerf is lost") << std::vector<int>{5977} << 0 << qint64(0) << false << 1;
    QTest::newRow("rest of kerf + 1 leaves 1 mm") << std::vector<int>{5975} << 0 << qint64(1) << true << 1;
}

void TestCuttingSolver::sawEdges()
{
    QFETCH(std::vector<int>, lengths);
    QFETCH(int, keep);
    QFETCH(qint64, offcut);
    QFETCH(bool, kept);
    QFETCH(int, bars);
    // The fields are kerf 4, trim 10 and the row's keep length, giving a usable length of 5980.
    const SawSettings saw{4, 10, keep};
    // Worked cases: 5980 − 4976 − 4 = 1000, which reaches keep 1000, while 4977 leaves 999. With
    // 5977, the 3 mm left is under one kerf and is lost as 0. With 5975, 5 − 4 = 1 is kept under
    // keep 0.
    QCOMPARE(OffcutLength(6000, lengths, saw), offcut);
    QCOMPARE(IsKept(OffcutLength(6000, lengths, saw), saw), kept);

    std::vector<PieceType> pieces;
    for (int length : lengths)
        pieces.push_back({length, 1});
    const Problem problem = OneLength(6000, saw, pieces);
    const SolveResult result = Solve(problem);
    // CheckPlan returns nullopt for a valid plan, and every case must also be proven optimal with
    // its bound equal to its bar count.
    QCOMPARE(CheckPlan(problem, result.plan), std::nullopt);
    QCOMPARE(int(result.plan.bars.size()), bars);
    QCOMPARE(result.boundBars, bars);
    QVERIFY(result.optimal);
    // Only an off-cut that reaches the keep length counts as kept. The 2988/2989 row has a
    // negative off-cut but places both pieces on two bars, so neither branch applies.
    if (offcut >= 0) {
        QCOMPARE(result.cost.keptOffcuts, kept ? offcut : 0);
        QCOMPARE(result.cost.unplaced, 0);
    } else if (bars == 0) {
        QCOMPARE(result.cost.unplaced, 1); // longer than the bar after its trims
    }
}

void TestCuttingSolver::checkerRefusesCorruptPlans_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("says");
    QTest::newRow("a piece cut twice") << 0 << QStringLiteral("placed");
    QTest::newRow("a piece missing") << 1 << QStringLiteral("placed");
    QTest::newRow("a bar over its length") << 2 << QStringLiteral("too short");
    QTest::newRow("more bars than there are") << 3 << QStringLiteral("available");
    QTest::newRow("an unknown stock type") << 4 << QStringLiteral("no stock");
    QTest::newRow("an empty bar") << 5 << QStringLiteral("no piece");
}

void TestCuttingSolver::checkerRefusesCorruptPlans()
{
    QFETCH(int, fault);
    QFETCH(QString, says);
    // Pieces total 18 100 mm against 5980 usable per bar. The extra 3000 stock has only two bars,
    // which case 3 exceeds.
    Problem problem = OneLength(6000, {4, 10, 500}, {{2000, 5}, {1500, 3}, {900, 4}});
    problem.stock.push_back({3000, 2, false});
    Plan plan = Solve(problem).plan;
    QCOMPARE(CheckPlan(problem, plan), std::nullopt);
    QVERIFY(plan.bars.size() >= 2);
    switch (fault) {
    case 0:
        // Bar pieces are piece-type indices, so this adds a fifth 900 piece where only four exist.
        plan.bars.push_back(Bar{0, {2}});
        break;
    case 1:
        // The removed piece is then neither on a bar nor counted as unplaced.
        plan.bars.front().pieces.pop_back();
        break;
    case 2: // every piece of the plan moved onto its first bar
        for (std::size_t b = 1; b < plan.bars.size(); ++b)
            plan.bars.front().pieces.insert(plan.bars.front().pieces.end(), plan.bars[b].pieces.begin(),
                                            plan.bars[b].pieces.end());
        // All 18 100 mm on one 6000 bar is far over its length.
        plan.bars.resize(1);
        break;
    case 3:
        plan.bars = {Bar{1, {2}}, Bar{1, {2}}, Bar{1, {2}}};
        // The unplaced counts per type are 5, 3 and 4 − 3, so the piece totals agree and only the
        // use of three bars of a stock limited to two is wrong.
        plan.unplaced = {5, 3, 1};
        break;
    case 4:
        // Index 7 lies beyond the two stock entries.
        plan.bars.front().stock = 7;
        break;
    case 5:
        plan.bars.push_back(Bar{0, {}});
        break;
    }
    const auto refusal = CheckPlan(problem, plan);
    QVERIFY(refusal.has_value());
    // The refusal must name the fault, and its text is printed if it does not.
    QVERIFY2(QString::fromStdString(*refusal).contains(says), refusal->c_str());
}

void TestCuttingSolver::stockChoices_data()
{
    QTest::addColumn<std::vector<StockType>>("stock");
    QTest::addColumn<std::vector<PieceType>>("pieces");
    QTest::addColumn<qint64>("stockLength");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("unplaced");
    QTest::addColumn<bool>("optimal");

    // Kerf 4, no trims: three 2000 pieces need 6008.
    QTest::newRow("a shop off-cut first, then one new bar")
        << std::vector<StockType>{{6000, -1, false}, {2100, 1, true}} << std::vector<PieceType>{{2000, 3}}
        << qint64(6000) << 2 << 0 << true;
    // 2 × 2898 + 4 = 5800 fills the shorter bar exactly, so 6000 is not used.
    QTest::newRow("the shorter of two bar lengths")
        << std::vector<StockType>{{6000, -1, false}, {5800, -1, false}} << std::vector<PieceType>{{2898, 2}}
        << qint64(5800) << 1 << 0 << true;
    // 2 × 2990 + 4 = 5984 fits one 6500 bar, but two 3000 bars use 6000 mm, and the lower stock
    // length wins.
    QTest::newRow("two short bars beat one long")
        << std::vector<StockType>{{6500, -1, false}, {3000, -1, false}} << std::vector<PieceType>{{2990, 2}}
        << qint64(6000) << 2 << 0 << true;
    // 3000 + 4 + 3000 = 6004 exceeds the single 6000 bar, so two pieces stay uncut and the result
    // is not optimal.
    QTest::newRow("stock that runs out leaves pieces uncut")
        << std::vector<StockType>{{6000, 1, false}} << std::vector<PieceType>{{3000, 3}}
        << qint64(6000) << 1 << 2 << false;
    // The 6001 piece fits no bar and stays unplaced, yet the result still counts as optimal.
    QTest::newRow("a piece longer than every bar")
        << std::vector<StockType>{{6000, -1, false}} << std::vector<PieceType>{{6001, 1}, {1000, 2}}
        << qint64(6000) << 1 << 1 << true;
}

void TestCuttingSolver::stockChoices()
{
    QFETCH(std::vector<StockType>, stock);
    QFETCH(std::vector<PieceType>, pieces);
    QFETCH(qint64, stockLength);
    QFETCH(int, bars);
    QFETCH(int, unplaced);
    QFETCH(bool, optimal);
    Problem problem;
    problem.stock = stock;
    problem.pieces = pieces;
    problem.saw = {4, 0, 0};
    const SolveResult result = Solve(problem);
    QCOMPARE(CheckPlan(problem, result.plan), std::nullopt);
    // stockLength counts new bars only: in the off-cut row two bars are cut but just 6000 is
    // counted.
    QCOMPARE(qint64(result.cost.stockLength), stockLength);
    QCOMPARE(result.cost.bars, bars);
    QCOMPARE(result.cost.unplaced, unplaced);
    QCOMPARE(result.optimal, optimal);
    // The stock-length bound equals the cost only when optimality is proven.
    if (optimal)
        QCOMPARE(qint64(result.boundStockLength), stockLength);
}

void TestCuttingSolver::publicInstances_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<std::vector<int>>("sizes");
    QTest::addColumn<int>("optimum");
    // Falkenauer's triplets: every bar holds exactly three pieces, first-fit decreasing needs 23.
    QTest::newRow("falkenauer t60_00") << 1000 << T60_00 << 20;
    // Both Scholl rows state their optimum, which the solver must reach and prove.
    QTest::newRow("scholl N1C1W1_A")
        << 100
        << std::vector<int>{99, 99, 96, 96, 92, 92, 91, 88, 87, 86, 85, 76, 74, 72, 69, 67, 67, 62, 61, 56, 52, 51, 49,
                            46, 44, 42, 40, 40, 33, 33, 30, 30, 29, 28, 28, 27, 25, 24, 23, 22, 21, 20, 17, 14, 13, 11,
                            10, 7, 7, 3}
        << 25;
    QTest::newRow("scholl N1W1B1R0")
        << 1000
        << std::vector<int>{395, 394, 394, 391, 390, 389, 388, 384, 383, 382, 380, 379, 376, 371, 368, 365, 360,
                            360, 354, 350, 346, 346, 344, 342, 340, 335, 335, 333, 330, 330, 328, 327, 317, 316,
                            311, 310, 310, 306, 300, 300, 297, 296, 295, 294, 294, 286, 285, 278, 275, 275}
        << 18;
}

void TestCuttingSolver::publicInstances()
{
    QFETCH(int, capacity);
    QFETCH(std::vector<int>, sizes);
    QFETCH(int, optimum);
    const Problem problem = Instance(capacity, sizes);
    // No stop flag and no progress callback are given. The first-fit plan is checked for validity
    // as well and can never beat the optimum.
    const SolveResult result = Solve(problem, {20000, nullptr, {}});
    QCOMPARE(CheckPlan(problem, result.plan), std::nullopt);
    QCOMPARE(CheckPlan(problem, result.firstFit), std::nullopt);
    QCOMPARE(int(result.plan.bars.size()), optimum);
    QCOMPARE(result.boundBars, optimum);
    QVERIFY(result.optimal);
    QVERIFY(int(result.firstFit.bars.size()) >= optimum);
}

void TestCuttingSolver::stoppedRunIsNotOptimal()
{
    const Problem problem = Instance(1000, T60_00);
    // The stop flag is already set, so the search gives up at once and returns its starting plan.
    std::atomic<bool> stop = true;
    int reports = 0;
    const SolveResult result = Solve(problem, {20000, &stop, [&](const SolveProgress &) { ++reports; }});
    QCOMPARE(CheckPlan(problem, result.plan), std::nullopt);
    QVERIFY(result.stopped);
    QVERIFY(!result.optimal);
    QVERIFY(int(result.plan.bars.size()) > 20); // first-fit's plan, 23 bars
    QCOMPARE(result.boundBars, 20);             // the bound from the sizes alone
    // Progress is reported at least once even when the run stops immediately.
    QVERIFY(reports > 0);
}

void TestCuttingSolver::boundsOfBinPacking()
{
    // Seven pieces over half the bar need seven bars whatever their total says.
    const Problem halves = OneLength(100, {}, {{51, 7}, {10, 4}});
    // 51 × 7 + 10 × 4 = 397 over 100 rounds up to 4. Since no two pieces of 51 share a bar,
    // Martello–Toth gives 7.
    QCOMPARE(ContinuousBound(halves), 4);
    QCOMPARE(MartelloTothBound(halves), 7);
    // The kerf counts in the weights: 4 pieces of 24 + 3 kerfs of 4 = 108 > 100 needs 2 bars.
    const Problem kerfs = OneLength(100, {4, 0, 0}, {{24, 4}});
    QCOMPARE(ContinuousBound(kerfs), 2);
    // The solver's plan reaches this bound of 2.
    QCOMPARE(int(Solve(kerfs).plan.bars.size()), 2);
}

QTEST_GUILESS_MAIN(TestCuttingSolver)
#include "tst_cuttingsolver.moc"
