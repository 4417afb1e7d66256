#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "cutting/cutlistinput.h"
#include "cutting/cuttingsettings.h"
#include "cutting/cuttingsolver.h"
#include "cutting/cuttingstore.h"
#include "orders/ordertypes.h"

/// A row of the cut list that can be planned, with its row on the page.
struct CutListEntry {
    int row = 0;
    CutPiece piece;
};

/// One bar of a profile's plan, for the page, the sheet and the order lines. Lengths in mm.
struct CutBar {
    double length = 0;
    bool offcutStock = false; ///< a shop off-cut, not a new bar
    QList<double> pieces;     ///< in cut order
    QStringList labels;       ///< 窗号/备注 of each piece
    double offcut = 0;        ///< what is left after the parting cut
    bool offcutKept = false;
};

struct ProfileCutPlan {
    QString code;
    QString name;
    QList<CutBar> bars;
    int pieces = 0;
    int unplaced = 0;          ///< pieces no bar holds (too long, or the stock ran out)
    double boundLength = 0;    ///< lower bound on the new stock length, mm
    int boundBars = -1;        ///< the same in bars when every new bar has one length
    bool optimal = false;
    bool stopped = false;
    bool timedOut = false;
    int firstFitBars = 0;
    double stockLength = 0;    ///< new stock used, mm
    double usedLength = 0;     ///< pieces cut, mm
    double barsLength = 0;     ///< all bars used, off-cuts included, mm
    LatestProfileLine latest;  ///< from the latest stored line of the code
    bool latestKnown = false;
    int elapsedMs = 0;

    int newBars() const;
    /// New bars per length in mm, shortest first.
    QList<std::pair<double, int>> barsPerLength() const;
    double utilisation() const { return barsLength > 0 ? usedLength / barsLength : 0; }
    /// The bars' weight from 材料米重; 0 when it is not known.
    double weight() const { return latestKnown ? stockLength / 1000.0 * latest.meterWeight : 0; }
    /// The gap between the plan and its bound, in bars when the bound is in bars, else in mm.
    double gap() const;
};

/// Rows that could not be planned, with why.
struct CutRowFault {
    int row = 0;
    QString fault;
};

struct CutListPlan {
    QList<ProfileCutPlan> profiles;
    QList<CutRowFault> faults; ///< rows too long for every bar of their profile
    QString settingsFault;     ///< a saw setting or stock text that cannot be read
    bool stopped = false;
};

struct CutRunProgress {
    int profile = 0; ///< from 0
    int profiles = 0;
    QString code;
};

/// Plans every profile of the entries in turn, each within a share of the time left. Pure: the
/// latest lines are handed in (read by CuttingStore before).
CutListPlan PlanCutList(const QList<CutListEntry> &entries, const CuttingSettings &settings,
                        const QHash<QString, LatestProfileLine> &latest, const std::atomic<bool> *stop,
                        const std::function<void(const CutRunProgress &)> &progress = {});

/// The order lines of a plan: one per profile and length of new bar, 订货规格 the length in metres,
/// 订货数量 the bars; 型材名称 from the list (else the latest line), 壁厚 and 材料米重 from the latest
/// stored line of the code when there is one.
QList<OrderLine> OrderLinesOf(const CutListPlan &plan);

/// The profile codes of the entries in the order they first appear.
QStringList CodesOf(const QList<CutListEntry> &entries);

/// A saw setting in millimetres (0 or more) as tenths; nothing when it cannot be read.
std::optional<int> ReadSawTenths(const QString &text);
