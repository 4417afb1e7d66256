/*
 * A modeless date picker plus free helpers for calendar arithmetic. The popup's only date state is
 * m_date. Every navigation handler changes it through StepCalendarMonth, StepCalendarYear or a
 * direct day, then calls rebuild. rebuild clamps the day, shows the month's day buttons, checks
 * the chosen one and rewrites the result box with the date and the clock's time. confirm writes
 * the box into the field given to popUpFor, emits chosen and accepts; losing activation rejects
 * the popup instead.
 */
#include "calendarpopup.h"

#include <algorithm>

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "orders/pickertarget.h"

using namespace Qt::StringLiterals;

// The month is clamped so no invalid QDate is built; month 13 reads as December, and
// DaysInMonth(2024, 2) gives 29.
int DaysInMonth(int year, int month)
{
    return QDate(year, std::clamp(month, 1, 12), 1).daysInMonth();
}

namespace {

CalendarDate clampDay(CalendarDate date)
{
    // The day is kept within the month; for example, day 31 moved into February 2023 becomes 28.
    date.day = std::clamp(date.day, 1, DaysInMonth(date.year, date.month));
    return date;
}

} // namespace

CalendarDate StepCalendarMonth(CalendarDate date, int delta)
{
    // Only the sign of delta counts: -5 still moves one month back, and 0 moves forward.
    date.month += delta < 0 ? -1 : 1;
    if (date.month < 1) {
        date.month = 12;
        // At the year limit the month still wraps while the year stays put, so January 1900 steps
        // back to December 1900.
        date.year = std::max(date.year - 1, CalendarFirstYear);
    } else if (date.month > 12) {
        date.month = 1;
        date.year = std::min(date.year + 1, CalendarLastYear);
    }
    return clampDay(date);
}

CalendarDate StepCalendarYear(CalendarDate date, int delta)
{
    // 2024-02-29 stepped forward becomes 2025-02-28.
    date.year = std::clamp(date.year + (delta < 0 ? -1 : 1), CalendarFirstYear, CalendarLastYear);
    return clampDay(date);
}

QString CalendarResultText(const CalendarDate &date, const QTime &time)
{
    // No zero padding anywhere: 5 March 2024 at 09:07:00 gives "2024-3-5 9:7:0".
    return u"%1-%2-%3 %4:%5:%6"_s.arg(date.year).arg(date.month).arg(date.day).arg(time.hour()).arg(time.minute())
        .arg(time.second());
}

CalendarPopup::CalendarPopup(QWidget *parent, Clock clock)
    : QDialog(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_previousYear(new QPushButton(u"<<"_s, this))
    , m_previousMonth(new QPushButton(u"<"_s, this))
    , m_monthLink(new QLabel(this))
    , m_nextMonth(new QPushButton(u">"_s, this))
    , m_nextYear(new QPushButton(u">>"_s, this))
    , m_days(new QGridLayout)
    , m_result(new QLineEdit(this))
    , m_ok(new QPushButton(u"确定"_s, this))
    , m_cancel(new QPushButton(u"取消"_s, this))
{
    setObjectName(u"CalendarPopup"_s);
    setWindowTitle(u"选择日期"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The day and month buttons are only 30 pixels wide: a skin's roomy button padding would
    // leave no room for "<<" or "31".
    setStyleSheet(u"QPushButton { padding: 0px; }"_s);

    m_previousYear->setObjectName(u"上一年"_s);
    m_previousYear->setAccessibleName(u"上一年"_s);
    m_previousMonth->setObjectName(u"上一月"_s);
    m_previousMonth->setAccessibleName(u"上一月"_s);
    m_nextMonth->setObjectName(u"下一月"_s);
    m_nextMonth->setAccessibleName(u"下一月"_s);
    m_nextYear->setObjectName(u"下一年"_s);
    m_nextYear->setAccessibleName(u"下一年"_s);
    for (QPushButton *button : {m_previousYear, m_previousMonth, m_nextMonth, m_nextYear}) {
        button->setFixedSize(30, 22);
        button->setAutoDefault(false);
    }
    m_monthLink->setObjectName(u"年月"_s);
    m_monthLink->setAlignment(Qt::AlignCenter);
    m_monthLink->setTextFormat(Qt::RichText);
    m_monthLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_monthLink->setToolTip(u"回到今天"_s);
    m_result->setObjectName(u"编辑框"_s);
    m_result->setAccessibleName(u"日期"_s);
    m_ok->setObjectName(u"确定"_s);
    m_cancel->setObjectName(u"取消"_s);
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_ok->setFixedWidth(48);
    m_cancel->setFixedWidth(48);

    // Day buttons 30 x 20 pixels, 33 pixels apart across and 23 down, seven to a row.
    m_days->setHorizontalSpacing(3);
    m_days->setVerticalSpacing(3);
    m_days->setContentsMargins(0, 0, 0, 0);
    QFont dayFont = font();
    dayFont.setPixelSize(12);
    // All 31 buttons are created once, at row (day - 1) / 7 and column (day - 1) % 7. Day 8 lands
    // at row 1, column 0, and day 31 at row 4, column 2; rebuild hides the ones past the month's
    // end.
    for (int day = 1; day <= 31; ++day) {
        auto *button = new QPushButton(QString::number(day), this);
        button->setObjectName(u"日%1"_s.arg(day));
        button->setAccessibleName(u"%1日"_s.arg(day));
        button->setFixedSize(30, 20);
        button->setFont(dayFont);
        button->setCheckable(true);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, day] { selectDay(day); });
        m_days->addWidget(button, (day - 1) / 7, (day - 1) % 7);
        m_dayButtons.append(button);
    }
    auto *daysRow = new QHBoxLayout;
    daysRow->addSpacing(10);
    daysRow->addLayout(m_days);
    daysRow->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(m_previousYear);
    top->addWidget(m_previousMonth);
    top->addWidget(m_monthLink, 1);
    top->addWidget(m_nextMonth);
    top->addWidget(m_nextYear);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(m_result, 1);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addLayout(daysRow);
    layout->addStretch(1);
    layout->addLayout(bottom);
    resize(275, 220);

    connect(m_previousYear, &QPushButton::clicked, this, &CalendarPopup::previousYear);
    connect(m_previousMonth, &QPushButton::clicked, this, &CalendarPopup::previousMonth);
    connect(m_nextMonth, &QPushButton::clicked, this, &CalendarPopup::nextMonth);
    connect(m_nextYear, &QPushButton::clicked, this, &CalendarPopup::nextYear);
    // Any link in the label triggers showToday; the link's target is ignored.
    connect(m_monthLink, &QLabel::linkActivated, this, &CalendarPopup::showToday);
    connect(m_ok, &QPushButton::clicked, this, &CalendarPopup::confirm);
    connect(m_result, &QLineEdit::returnPressed, this, &CalendarPopup::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Sets m_date and fills the result box before the popup is first shown.
    showToday();
}

CalendarPopup::~CalendarPopup() = default;

QString CalendarPopup::resultText() const
{
    return m_result->text();
}

QList<QPushButton *> CalendarPopup::dayButtons() const
{
    // Only the month's visible buttons are returned, for example 28 for February 2023.
    return m_dayButtons.mid(0, DaysInMonth(m_date.year, m_date.month));
}

void CalendarPopup::previousMonth()
{
    m_date = StepCalendarMonth(m_date, -1);
    rebuild();
}

void CalendarPopup::nextMonth()
{
    m_date = StepCalendarMonth(m_date, +1);
    rebuild();
}

void CalendarPopup::previousYear()
{
    m_date = StepCalendarYear(m_date, -1);
    rebuild();
}

void CalendarPopup::nextYear()
{
    m_date = StepCalendarYear(m_date, +1);
    rebuild();
}

void CalendarPopup::selectDay(int day)
{
    // A day past the month's end, possible only through a direct call, is pulled back by rebuild's
    // clamp.
    m_date.day = day;
    rebuild();
}

void CalendarPopup::showToday()
{
    const QDate today = m_clock().date();
    // The year is clamped to the range the step buttons allow; month and day come straight from
    // today.
    m_date = CalendarDate{std::clamp(today.year(), CalendarFirstYear, CalendarLastYear), today.month(), today.day()};
    rebuild();
}

void CalendarPopup::rebuild()
{
    const int days = DaysInMonth(m_date.year, m_date.month);
    // Keeps m_date.day - 1 a valid index into the visible buttons for the focus call below.
    m_date.day = std::clamp(m_date.day, 1, days);
    for (int i = 0; i < m_dayButtons.size(); ++i) {
        QPushButton *button = m_dayButtons[i];
        button->setVisible(i < days);
        button->setChecked(i + 1 == m_date.day);
    }
    // Focus is set only once the popup is visible; popUpFor sets it itself right after showing.
    if (isVisible())
        m_dayButtons[m_date.day - 1]->setFocus();
    // The time of day is read from the clock on every rebuild, so the box holds the time of the
    // last navigation, not the time of confirmation.
    m_result->setText(CalendarResultText(m_date, m_clock().time()));
    m_monthLink->setText(u"<a href=\"today\">%1年%2月</a>"_s.arg(m_date.year).arg(m_date.month));
    m_monthLink->setAccessibleName(u"%1年%2月"_s.arg(m_date.year).arg(m_date.month));
}

void CalendarPopup::confirm()
{
    const QString text = resultText();
    // m_field is a QPointer, so a field destroyed while the popup was open reads as null and the
    // write is skipped.
    if (m_field)
        WritePickerTarget(m_field, text);
    emit chosen(text);
    accept();
}

void CalendarPopup::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The popup closes as soon as another window becomes active.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        reject();
}

CalendarPopup *CalendarPopup::popUpFor(QWidget *field, Clock clock)
{
    // The parent is the field's top-level window; without a field the popup has no parent.
    auto *popup = new CalendarPopup(field ? field->window() : nullptr, std::move(clock));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->m_field = field;
    if (field)
        PlaceNearTarget(popup, field, 2 * field->height());
    popup->show();
    popup->raise();
    popup->activateWindow();
    // Set after show because rebuild gives focus only to a visible popup.
    popup->m_dayButtons[popup->m_date.day - 1]->setFocus();
    return popup;
}
