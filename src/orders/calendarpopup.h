#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTime>

#include "base/texthelpers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;

/// The month shown by CalendarPopup and the day chosen in it.
struct CalendarDate
{
    int year = 2000;
    int month = 1;
    int day = 1;
    friend bool operator==(const CalendarDate &, const CalendarDate &) = default;
};

constexpr int CalendarFirstYear = 1900;
constexpr int CalendarLastYear = 2900;

/// Days of a month of the Gregorian calendar.
int DaysInMonth(int year, int month);
/// One month back (delta -1) or forward (+1): past January the year goes down, past December
/// up, never outside 1900-2900 (the month still wraps). The day is clamped to the new month.
CalendarDate StepCalendarMonth(CalendarDate date, int delta);
/// One year back or forward within 1900-2900; the day is clamped to the month.
CalendarDate StepCalendarYear(CalendarDate date, int delta);
/// "y-m-d h:m:s", every number without leading zeros.
QString CalendarResultText(const CalendarDate &date, const QTime &time);

/// Picks a date, with the current time of day, for a date field. Modeless; closes as soon as it
/// loses activation. Day buttons stand in seven columns from day 1 on (they do not follow the
/// weekdays).
class CalendarPopup final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarPopup)

public:
    /// Starts at today's date of the clock (the system clock when empty).
    explicit CalendarPopup(QWidget *parent = nullptr, Clock clock = {});
    ~CalendarPopup() override;

    CalendarDate date() const { return m_date; }
    /// The text in the result box (the user may change it before "确定").
    QString resultText() const;
    /// The day buttons now shown, day 1 first.
    QList<QPushButton *> dayButtons() const;

    void previousMonth();
    void nextMonth();
    void previousYear();
    void nextYear();
    void selectDay(int day);
    /// Back to today's month and day (the year-and-month link).
    void showToday();

    /// Opens a popup for a date field below it; "确定" writes the result box into the field.
    /// The popup deletes itself when closed.
    static CalendarPopup *popUpFor(QWidget *field, Clock clock = {});

signals:
    /// "确定" was pressed with this text; the popup closes right after.
    void chosen(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void confirm();

    Clock m_clock;
    CalendarDate m_date;
    QPushButton *m_previousYear = nullptr;
    QPushButton *m_previousMonth = nullptr;
    QLabel *m_monthLink = nullptr;
    QPushButton *m_nextMonth = nullptr;
    QPushButton *m_nextYear = nullptr;
    QGridLayout *m_days = nullptr;
    QList<QPushButton *> m_dayButtons;   ///< 31 buttons; those past the month's end are hidden
    QLineEdit *m_result = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPointer<QWidget> m_field;
};
