/*
 * Tests the order dialogs: the calendar popup, the row-count dialog, the order-kind list and the
 * multi-line text dialog. Pure helpers such as the calendar steps and the row-count check are
 * driven from data tables. Each popup gets a fixed clock, so dates and times in its result text
 * are known in advance. Message boxes are captured by a MessageRecorder instead of being shown,
 * and the last test installs a modal responder that plays the user for dialogs opened through
 * their static openers. After every test, cleanup fails if any window is still open.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>

#include "support/windows.h"
#include "ui/modal.h"
#include "orders/calendarpopup.h"
#include "orders/orderkinddialog.h"
#include "orders/pickertarget.h"
#include "orders/rowcountdialog.h"
#include "orders/textinputdialog.h"
#include "support/messagerecorder.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(CalendarDate)

namespace {

// The time 08:05:02 shows up in result texts as "8:5:2", because the popup writes its fields
// without zero padding.
QDateTime fixedNow(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(8, 5, 2));
}

// Dates are compared as "y-m-d" text so that a failing QCOMPARE prints both dates readably; the
// fields are not zero padded, so 2016-01-31 reads "2016-1-31".
QString dateText(const CalendarDate &d)
{
    return u"%1-%2-%3"_s.arg(d.year).arg(d.month).arg(d.day);
}

// Returns null when no push button has that object name, so a renamed button shows up as a failed
// click or crash in the test that uses it.
QPushButton *button(QWidget &dialog, const QString &name)
{
    return dialog.findChild<QPushButton *>(name);
}

} // namespace

class TestInputDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void calendarSteps_data();
    void calendarSteps();
    void calendarPopupButtonsAndResult();
    void calendarPopupWritesFieldAndClosesOnDeactivation();
    void calendarButtonsFitTheirCaptionsInRoomySkins();
    void rowCountText_data();
    void rowCountText();
    void rowCountDialogKeepsOpenOnBadInputAndHandsBackNumber();
    void orderKindDialog();
    void textInputDialogKeepsLineBreaks();
    void openersGetTheirValuesThroughTheModalSeam();
};

// Runs after each test function, so a popup or dialog left open by one test fails that test rather
// than a later one.
void TestInputDialogs::cleanup()
{
    VERIFY_NO_WINDOW_LEFT_OPEN();
}

// Month steps keep the day but clamp it to the target month's length (2016-1-31 plus one month
// gives 2016-2-29). At the 1900 and 2900 bounds a month step wraps within the same year, while a
// year step leaves the date unchanged.
void TestInputDialogs::calendarSteps_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<CalendarDate>("from");
    QTest::addColumn<CalendarDate>("to");
    QTest::newRow("day 31 into a leap February") << u">"_s << CalendarDate{2016, 1, 31} << CalendarDate{2016, 2, 29};
    QTest::newRow("back into February") << u"<"_s << CalendarDate{2015, 3, 31} << CalendarDate{2015, 2, 28};
    QTest::newRow("December into January") << u">"_s << CalendarDate{2016, 12, 31} << CalendarDate{2017, 1, 31};
    QTest::newRow("< in January 1900 stays in 1900") << u"<"_s << CalendarDate{1900, 1, 5} << CalendarDate{1900, 12, 5};
    QTest::newRow("> in December 2900 stays in 2900") << u">"_s << CalendarDate{2900, 12, 5} << CalendarDate{2900, 1, 5};
    QTest::newRow("<< not below 1900") << u"<<"_s << CalendarDate{1900, 3, 1} << CalendarDate{1900, 3, 1};
    QTest::newRow(">> not above 2900") << u">>"_s << CalendarDate{2900, 3, 1} << CalendarDate{2900, 3, 1};
    QTest::newRow(">> from 29 February") << u">>"_s << CalendarDate{2016, 2, 29} << CalendarDate{2017, 2, 28};
    QTest::newRow("1900 is no leap year") << u"<<"_s << CalendarDate{1901, 2, 28} << CalendarDate{1900, 2, 28};
}

void TestInputDialogs::calendarSteps()
{
    QFETCH(QString, step);
    QFETCH(CalendarDate, from);
    QFETCH(CalendarDate, to);
    CalendarDate result;
    // Any step text other than "<", ">" or "<<" falls through to a one-year step forward.
    if (step == u"<")
        result = StepCalendarMonth(from, -1);
    else if (step == u">")
        result = StepCalendarMonth(from, +1);
    else if (step == u"<<")
        result = StepCalendarYear(from, -1);
    else
        result = StepCalendarYear(from, +1);
    QCOMPARE(dateText(result), dateText(to));
}

void TestInputDialogs::calendarPopupButtonsAndResult()
{
    // The lambda is the popup's clock; the popup opens on the clock's date with that day's button
    // checked.
    CalendarPopup popup(nullptr, [] { return fixedNow(2016, 1, 31); });
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    auto *link = popup.findChild<QLabel *>(u"年月"_s);
    QVERIFY(link);
    QVERIFY(link->text().contains(u"2016年1月"_s));
    // One day button per day of the shown month; January has 31.
    QCOMPARE(popup.dayButtons().size(), 31);
    QVERIFY(popup.dayButtons().last()->isChecked());
    QCOMPARE(popup.resultText(), u"2016-1-31 8:5:2"_s);

    // The buttons stand 33 pixels apart across and 23 down, day 8 under day 1.
    const QList<QPushButton *> days = popup.dayButtons();
    // Buttons sit seven to a row on a 33 by 23 grid, each 30 by 20, so days[7] starts the second
    // row under days[0].
    QCOMPARE(days[1]->x() - days[0]->x(), 33);
    QCOMPARE(days[7]->x(), days[0]->x());
    QCOMPARE(days[7]->y() - days[0]->y(), 23);
    QCOMPARE(days[0]->size(), QSize(30, 20));

    QTest::mouseClick(button(popup, u"下一月"_s), Qt::LeftButton);
    QVERIFY(link->text().contains(u"2016年2月"_s));
    QCOMPARE(popup.dayButtons().size(), 29);
    // `days` was taken while January was shown and still holds a 30th button; after the switch to
    // February the popup hides it rather than dropping it, and the checked day clamps from 31 to
    // 29.
    QVERIFY(!days[29]->isVisible());
    QVERIFY(days[28]->isChecked());
    QCOMPARE(popup.resultText(), u"2016-2-29 8:5:2"_s);

    QTest::mouseClick(days[2], Qt::LeftButton);
    // Clicking day 3 (index 2) moves the check there and keeps the clock's time of day in the
    // result.
    QCOMPARE(popup.resultText(), u"2016-2-3 8:5:2"_s);
    QVERIFY(days[2]->isChecked());
    QVERIFY(!days[28]->isChecked());

    QTest::mouseClick(button(popup, u"上一年"_s), Qt::LeftButton);
    QTest::mouseClick(button(popup, u"上一月"_s), Qt::LeftButton);
    // Previous year takes 2016-2-3 to 2015-2-3, and previous month then gives 2015-1-3.
    QCOMPARE(popup.resultText(), u"2015-1-3 8:5:2"_s);

    // The link goes back to today.
    popup.showToday();
    // showToday reads the clock again, so the date returns to 2016-1-31 whatever was browsed.
    QCOMPARE(dateText(popup.date()), u"2016-1-31"_s);

    QTest::mouseClick(button(popup, u"取消"_s), Qt::LeftButton);
    QVERIFY(!popup.isVisible());
}

void TestInputDialogs::calendarPopupWritesFieldAndClosesOnDeactivation()
{
    QWidget window;
    auto *field = new QComboBox(&window);
    field->setEditable(true);
    field->setEditText(u"旧日期"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // QPointer turns null once the popup deletes itself, which is how the test sees it close.
    QPointer<CalendarPopup> popup = CalendarPopup::popUpFor(field, [] { return fixedNow(2020, 3, 9); });
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    QSignalSpy chosen(popup.data(), &CalendarPopup::chosen);
    QTest::mouseClick(button(*popup, u"确定"_s), Qt::LeftButton);
    // Confirming writes the result text into the combo box's edit text and emits chosen exactly
    // once.
    QCOMPARE(field->currentText(), u"2020-3-9 8:5:2"_s);
    QCOMPARE(chosen.count(), 1);
    QTRY_VERIFY(popup.isNull());  // deletes itself on close

    // Another window becoming active closes the popup without writing.
    field->setEditText(u"旧日期"_s);
    popup = CalendarPopup::popUpFor(field, [] { return fixedNow(2020, 3, 9); });
    QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
    // The popup is made active first, so that making the parent window active afterwards counts as
    // a deactivation; that closes it and leaves the old field text in place.
    QApplication::setActiveWindow(popup);
    QTRY_VERIFY(popup->isActiveWindow());
    QApplication::setActiveWindow(&window);
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(field->currentText(), u"旧日期"_s);
}

void TestInputDialogs::calendarButtonsFitTheirCaptionsInRoomySkins()
{
    // Skins give buttons a roomy padding; the 30-pixel day and month buttons must still show
    // "31" and "<<" whole.
    qApp->setStyleSheet(u"QPushButton { padding: 4px 12px; min-height: 18px; }"_s);
    {
        CalendarPopup popup(nullptr, [] { return fixedNow(2016, 1, 31); });
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QList<QPushButton *> buttons = popup.dayButtons();
        for (const QString &name : {u"上一年"_s, u"上一月"_s, u"下一月"_s, u"下一年"_s})
            buttons << button(popup, name);
        for (QPushButton *b : std::as_const(buttons)) {
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            // The contents rectangle is what the style leaves for the caption after padding; it
            // must be at least as wide as the caption's advance in the button's own font.
            const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
            QVERIFY2(contents.width() >= b->fontMetrics().horizontalAdvance(b->text()), qPrintable(b->text()));
            // The fixed 30-pixel width and the 23-pixel row step must hold even under the roomy
            // padding.
            QCOMPARE(b->size().width(), 30);
        }
        QCOMPARE(buttons[7]->y() - buttons[0]->y(), 23);
    }
    qApp->setStyleSheet(QString());
}

// A rejected text yields number 0 together with the message the dialog would show.
void TestInputDialogs::rowCountText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    const QString tooSmall = u"请输入大于0的数字。"_s;
    const QString tooLarge = u"每次输入数字不可大于1000行。"_s;
    QTest::newRow("zero") << u"0"_s << 0 << tooSmall;
    QTest::newRow("negative") << u"-5"_s << 0 << tooSmall;
    QTest::newRow("not a number") << u"行"_s << 0 << tooSmall;
    QTest::newRow("empty") << QString() << 0 << tooSmall;
    QTest::newRow("1001") << u"1001"_s << 0 << tooLarge;
    // A number too large for int is reported as too large, not as unreadable.
    QTest::newRow("far too many digits") << u"99999999999999999999"_s << 0 << tooLarge;
    QTest::newRow("1000") << u"1000"_s << 1000 << QString();
    // Leading blanks are skipped and the integer at the start is taken; "px" after it is ignored.
    QTest::newRow("leading integer") << u" 12px"_s << 12 << QString();
}

void TestInputDialogs::rowCountText()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QString, message);
    const RowCountCheck check = CheckRowCountText(text);
    QCOMPARE(check.number, number);
    QCOMPARE(check.message, message);
}

void TestInputDialogs::rowCountDialogKeepsOpenOnBadInputAndHandsBackNumber()
{
    // The recorder captures each message box's text, style and owner instead of showing it.
    MessageRecorder boxes;
    RowCountDialog dialog(24);
    QCOMPARE(dialog.windowTitle().isEmpty(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.numberEdit()->text(), u"24"_s);

    dialog.numberEdit()->setText(u"1001"_s);
    QTest::mouseClick(button(dialog, u"确定"_s), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{u"每次输入数字不可大于1000行。"_s});
    QCOMPARE(boxes.lastStyle(), int(MsgStyle::ExclamationOk));
    // The warning is owned by the dialog itself, and the dialog stays open with its number still
    // at the starting 24.
    QCOMPARE(boxes.boxes().last().owner, &dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.dialogNumber(), 24);

    // Enter in the box runs the same check.
    dialog.numberEdit()->setText(u"0"_s);
    QTest::keyClick(dialog.numberEdit(), Qt::Key_Return);
    QCOMPARE(boxes.lastText(), u"请输入大于0的数字。"_s);
    QVERIFY(dialog.isVisible());

    dialog.numberEdit()->setText(u"3"_s);
    QTest::keyClick(dialog.numberEdit(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.dialogNumber(), 3);
    // Only the two refused attempts produced boxes; the accepted 3 produced none.
    QCOMPARE(boxes.boxes().size(), 2);

    RowCountDialog cancelled(80);
    cancelled.show();
    QTest::mouseClick(button(cancelled, u"取消"_s), Qt::LeftButton);
    QVERIFY(!cancelled.isVisible());
    // Cancel sets the number to 0, while closing the window (below) keeps the starting value.
    QCOMPARE(cancelled.dialogNumber(), 0);

    // Closed by the window's close box: the starting value stays.
    RowCountDialog closed(80);
    closed.show();
    closed.close();
    QCOMPARE(closed.dialogNumber(), 80);
}

void TestInputDialogs::orderKindDialog()
{
    MessageRecorder boxes;
    OrderKindDialog dialog;
    QCOMPARE(dialog.windowTitle(), u"选择订单类型"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.kindList()->count(), 4);
    QCOMPARE(dialog.kindList()->item(1)->text(), u"五金配件订单"_s);

    // Confirming with nothing selected warns and leaves chosenKind empty.
    QTest::mouseClick(button(dialog, u"确定"_s), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{u"请选择订单类型！"_s});
    QCOMPARE(boxes.boxes().last().owner, &dialog);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.chosenKind());

    // A double-click on an entry chooses it.
    const QRect third = dialog.kindList()->visualItemRect(dialog.kindList()->item(2));
    // The single click before the double-click mirrors a real user's clicks; the double-click on
    // index 2 chooses that kind and closes the dialog.
    QTest::mouseClick(dialog.kindList()->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(dialog.kindList()->viewport(), Qt::LeftButton, {}, third.center());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.chosenKind().value_or(-1), 2);
    QCOMPARE(OrderKindKeyword(*dialog.chosenKind()), u"2"_s);

    // Only pages 1 and 2 map to a search target; any other page number gives None.
    QCOMPARE(OrderKindTargetForPage(1), OrderKindTarget::OrderSearch);
    QCOMPARE(OrderKindTargetForPage(2), OrderKindTarget::DeletedOrderSearch);
    QCOMPARE(OrderKindTargetForPage(0), OrderKindTarget::None);
    QCOMPARE(OrderKindTargetForPage(5), OrderKindTarget::None);
}

void TestInputDialogs::textInputDialogKeepsLineBreaks()
{
    TextInputDialog dialog(u"一号楼\r\n二单元 'x' \\ 🙂"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The edit fills the dialog with a 10-pixel margin on the left, top and right, and leaves 45
    // pixels below it for the buttons.
    QCOMPARE(dialog.size(), QSize(441, 195));
    QCOMPARE(dialog.text(), u"一号楼\r\n二单元 'x' \\ 🙂"_s);
    auto *edit = dialog.findChild<QPlainTextEdit *>();
    QVERIFY(edit);
    QCOMPARE(edit->geometry(), QRect(10, 10, 441 - 20, 195 - 55));

    // Return inserts a break at the cursor (the end here); the dialog hands every break back as
    // \r\n, including the one typed here.
    QTest::keyClick(edit, Qt::Key_Return);
    edit->insertPlainText(u"3室"_s);
    QTest::mouseClick(button(dialog, u"确定"_s), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.text(), u"一号楼\r\n二单元 'x' \\ 🙂\r\n3室"_s);

    // The dialog's text goes back into a field as it is.
    QComboBox field;
    field.setEditable(true);
    // Writing the text into a combo box and reading it back gives the same text, line breaks
    // included.
    WritePickerTarget(&field, dialog.text());
    QCOMPARE(ReadPickerTarget(&field), dialog.text());
}

void TestInputDialogs::openersGetTheirValuesThroughTheModalSeam()
{
    // The responder plays the user: it drives the dialog's own widgets and closes it.
    QStringList opened;
    // The responder receives each dialog an opener would run modally and returns its result in
    // place of a modal exec. The object names it records show which dialogs opened and in what
    // order.
    SetModalDialogResponder([&opened](QDialog &dialog) {
        opened.append(dialog.objectName());
        if (auto *rows = qobject_cast<RowCountDialog *>(&dialog)) {
            rows->numberEdit()->setText(u"7"_s);
            rows->confirm();
        } else if (auto *text = qobject_cast<TextInputDialog *>(&dialog)) {
            text->setText(text->text() + u"\r\n二行"_s);
            button(*text, u"确定"_s)->click();
        } else if (auto *kinds = qobject_cast<OrderKindDialog *>(&dialog)) {
            button(*kinds, u"取消"_s)->click();
        }
        return dialog.result();
    });

    // The row-count opener returns the number the confirmed dialog holds.
    QCOMPARE(RowCountDialog::ask(nullptr, 24), 7);

    QWidget window;
    auto *field = new QComboBox(&window);
    field->setEditable(true);
    field->setEditText(u"一行"_s);
    // editField reports success and writes the edited text back into the field.
    QVERIFY(TextInputDialog::editField(field));
    QCOMPARE(field->currentText(), u"一行\r\n二行"_s);

    // A cancelled order-kind dialog gives no value.
    QVERIFY(!OrderKindDialog::ask(nullptr).has_value());
    // The responder is cleared before the final comparison, so a failure there cannot leave it
    // installed.
    SetModalDialogResponder({});
    QCOMPARE(opened, (QStringList{u"RowCountDialog"_s, u"TextInputDialog"_s, u"OrderKindDialog"_s}));
}

QTEST_MAIN(TestInputDialogs)
#include "tst_inputdialogs.moc"
