/*
 * Builds pieces the report pages share. These are a wheel filter for filter controls, a checkable
 * date range, buttons that never act as default, and PDF export of a ReportList. SaveListPdf
 * copies the list's headers, widths and every cell text into a sheet input and hands it to the
 * report sheet writer. ExportListPdf adds the file dialog, the company name from the config, the
 * time from the context clock and a result message.
 */
#include "reportcontrols.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "reports/reportsheet.h"
#include "ui/appcontext.h"
#include "ui/filedialog.h"
#include "ui/messagebox.h"
#include "ui/reportlist.h"

using namespace Qt::StringLiterals;

namespace {

class WheelKeeper final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            event->ignore(); // the page under it may scroll instead
            // Returning true keeps the control from seeing the wheel. The ignore above lets the
            // event go on to the widgets under it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void KeepWheelAway(QWidget *control)
{
    // StrongFocus takes focus by tab and click but not by wheel, so scrolling over the control
    // does not focus it either.
    control->setFocusPolicy(Qt::StrongFocus);
    // The filter is a child of the control, so it is deleted with it.
    control->installEventFilter(new WheelKeeper(control));
}

DateRangeControls MakeDateRange(const QString &label, const QString &objectName, QWidget *parent)
{
    DateRangeControls c;
    c.enabled = new QCheckBox(label, parent);
    c.enabled->setObjectName(objectName);
    const QDate today = QDate::currentDate();
    auto make = [&](const QString &suffix, const QString &name, const QDate &date) {
        auto *edit = new QDateEdit(date, parent);
        edit->setObjectName(objectName + suffix);
        // The accessible name drops both ASCII and full-width colons, so a label "订货日期：" gives
        // "订货日期起" and "订货日期止".
        edit->setAccessibleName(QString(label).remove(u':').remove(u'：') + name);
        edit->setDisplayFormat(u"yyyy-MM-dd"_s);
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        KeepWheelAway(edit);
        QObject::connect(c.enabled, &QCheckBox::toggled, edit, &QWidget::setEnabled);
        return edit;
    };
    // The range defaults to one month back up to today's system date. Both fields stay disabled
    // until the check box is ticked.
    c.from = make(u"_起"_s, u"起"_s, today.addMonths(-1));
    c.to = make(u"_止"_s, u"止"_s, today);
    return c;
}

QPushButton *MakeReportButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Off, so the button does not become the default button when it has focus.
    button->setAutoDefault(false);
    return button;
}

bool SaveListPdf(const ReportList *list, const QString &path, const QString &companyName, const QString &title,
                 const QString &filters, const QString &madeAt, const QSet<int> &boldRows)
{
    ReportSheetInput in;
    in.companyName = companyName;
    in.title = title;
    in.filters = filters;
    in.madeAt = madeAt;
    const auto &columns = list->listModel()->columns();
    for (const ReportColumn &c : columns) {
        in.headers << c.header;
        in.widths << c.width;
    }
    // Rows are read through the list in the order it shows them now, one text per column.
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < columns.size(); ++c)
            texts << list->text(r, c);
        in.rows.append(texts);
    }
    // Bold row numbers count data rows from 0. The sheet adds its own offset for the title, filter
    // and header rows.
    in.boldRows = boldRows;
    return WriteReportPdf(path, in);
}

void ExportListPdf(AppContext &context, QWidget *owner, const ReportList *list, const QString &title,
                   const QString &filters, const QSet<int> &boldRows)
{
    const QString path = AskSaveFileName(owner, u"导出为PDF文件"_s, title + u".pdf"_s, u"PDF 文件 (*.pdf)"_s);
    if (path.isEmpty())
        return;
    const QString madeAt = context.clock().toString(u"yyyy-MM-dd hh:mm"_s);
    // The success message reports the number of rows the list holds.
    if (SaveListPdf(list, path, context.config.LtdName, title, filters, madeAt, boldRows))
        ShowMessageBox(owner, u"导出成功！共 "_s + QString::number(list->rowCount()) + u" 条记录。"_s,
                       MsgStyle::InformationOk);
    else
        ShowMessageBox(owner, u"导出失败，无法写入文件：\r\n"_s + path, MsgStyle::ExclamationOk);
}
