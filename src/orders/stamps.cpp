/*
 * Paints the badge for a review state. StampColor maps the state number to a colour, and
 * StampPicture draws a rounded plate in that colour with a white inner frame and the state's name
 * from ReviewStateNames centred on it.
 */
#include "stamps.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "orders/ordertypes.h"

QColor StampColor(int reviewState)
{
    switch (reviewState) {
    case ReviewState::New: return QColor(0, 160, 60);
    case ReviewState::Reviewed: return QColor(245, 130, 0);
    case ReviewState::Urgent: return QColor(205, 0, 160);
    case ReviewState::Expired: return QColor(128, 128, 128);
    case ReviewState::VeryUrgent: return QColor(220, 20, 30);
    case ReviewState::Completed: return QColor(20, 80, 210);
    // Unknown states give an invalid QColor.
    default: return {};
    }
}

QPixmap StampPicture(int reviewState)
{
    // The range check guards the index into ReviewStateNames further down.
    if (reviewState < 0 || reviewState >= ReviewStateNames.size())
        return {};
    constexpr int width = 300;
    constexpr int height = 80;
    QPixmap picture(width, height);
    // Filled transparent so the corners outside the rounded plate stay see-through.
    picture.fill(Qt::transparent);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A rubber stamp: coloured ground with rounded corners and a white inner rule.
    const QColor ground = StampColor(reviewState);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(0, 0, width, height), 14, 14);
    QPen rule(Qt::white, 3);
    painter.setPen(rule);
    painter.setBrush(Qt::NoBrush);
    // The 3-pixel pen is centred on the path, so at 7.5 its stroke covers 6 to 9 and lands on
    // whole pixels; the inner rectangle is 285 by 65.
    painter.drawRoundedRect(QRectF(7.5, 7.5, width - 15, height - 15), 9, 9);

    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(44);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, ReviewStateNames[reviewState]);
    painter.end();
    return picture;
}
