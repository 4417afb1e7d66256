/*
 * Draws one profile's bars as rows of scaled strips. setProfile keeps a copy of the plan, with the
 * kerf and end trim in millimetres, and resizes the widget. paintEvent lays each bar out from
 * those three values alone. All bars share one scale, taken from the longest bar, so lengths can
 * be compared across rows.
 */
#include "cutting/cutbarsview.h"

#include <QPainter>

#include "base/texthelpers.h"

using namespace Qt::StringLiterals;

namespace {
// Height of one bar's row in pixels; the strip inside it is 10 pixels shorter and starts 4 below
// the row's top.
constexpr int RowHeight = 34;
// Pixels kept at the left of each row for the bar's number, its length and its off-cut mark.
constexpr int LabelWidth = 150;
constexpr int Margin = 6;
} // namespace

CutBarsView::CutBarsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"下料图"_s);
    setAccessibleName(u"下料图"_s);
    setMinimumHeight(RowHeight);
}

void CutBarsView::setProfile(const ProfileCutPlan &profile, double kerf, double endTrim)
{
    m_profile = profile;
    m_kerf = kerf;
    m_endTrim = endTrim;
    // The widget grows with the bar count so that a scroll area can show every row: 3 bars give 3
    // × 34 + 2 × 6 = 114 pixels.
    setMinimumHeight(int(m_profile.bars.size()) * RowHeight + 2 * Margin);
    updateGeometry();
    update();
}

QSize CutBarsView::sizeHint() const
{
    return {700, int(m_profile.bars.size()) * RowHeight + 2 * Margin};
}

void CutBarsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    double longest = 0;
    for (const CutBar &bar : m_profile.bars)
        longest = std::max(longest, bar.length);
    // With no bars, or only bars of no length, the widget shows just the filled background.
    if (longest <= 0)
        return;
    // The drawing width is never under 50 pixels. Example: a widget 850 wide leaves 850 − 150 − 12
    // = 688, and a longest bar of 6000 mm then draws at 688 / 6000 ≈ 0.115 px per mm.
    const double width = std::max(50, this->width() - LabelWidth - 2 * Margin);
    const double scale = width / longest;
    static const QColor pieceColors[] = {QColor(120, 170, 230), QColor(140, 200, 150), QColor(230, 190, 110),
                                         QColor(200, 150, 210)};
    for (qsizetype b = 0; b < m_profile.bars.size(); ++b) {
        const CutBar &bar = m_profile.bars[b];
        const int top = Margin + int(b) * RowHeight;
        const QRectF strip(LabelWidth + Margin, top + 4, bar.length * scale, RowHeight - 10);
        painter.setPen(palette().text().color());
        painter.drawText(QRect(Margin, top, LabelWidth - 4, RowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         u"%1. %2%3"_s.arg(b + 1).arg(FormatNumber(bar.length),
                                            bar.offcutStock ? u" 余料"_s : QString()));
        painter.fillRect(strip, QColor(225, 225, 225));
        // The first piece starts after the end trim, and each later piece starts one kerf after
        // the end of the one before.
        double x = strip.left() + m_endTrim * scale;
        for (qsizetype p = 0; p < bar.pieces.size(); ++p) {
            const QRectF piece(x, strip.top(), bar.pieces[p] * scale, strip.height());
            // Four colours taken in turn tell neighbouring pieces apart.
            painter.fillRect(piece, pieceColors[p % 4]);
            painter.setPen(QColor(60, 60, 60));
            painter.drawRect(piece);
            QString text = FormatNumber(bar.pieces[p]);
            if (!bar.labels.value(p).isEmpty())
                text += u" "_s + bar.labels[p];
            painter.drawText(piece, Qt::AlignCenter, painter.fontMetrics().elidedText(text, Qt::ElideRight,
                                                                                       int(piece.width()) - 2));
            x += (bar.pieces[p] + m_kerf) * scale;
        }
        if (bar.offcut > 0) {
            // The off-cut is placed from the strip's right end, inside the trim at that end,
            // rather than after the last piece.
            const QRectF rest(strip.right() - m_endTrim * scale - bar.offcut * scale, strip.top(),
                              bar.offcut * scale, strip.height());
            painter.fillRect(rest, bar.offcutKept ? QBrush(QColor(250, 240, 170), Qt::BDiagPattern)
                                                  : QBrush(QColor(245, 245, 245)));
            painter.setPen(QColor(120, 120, 120));
            painter.drawText(rest, Qt::AlignCenter,
                             painter.fontMetrics().elidedText(FormatNumber(bar.offcut), Qt::ElideRight,
                                                              int(rest.width()) - 2));
        }
        painter.setPen(palette().text().color());
        painter.drawRect(strip);
    }
}
