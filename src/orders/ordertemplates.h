#pragma once

#include <optional>

#include <QList>
#include <QString>

/// One order template file (Template/*.ordtpl): a GBK INI file whose keys, all in the section
/// "Config", pre-fill a new order. Missing keys read as empty text or 0.
struct OrderTemplate
{
    QString TemplateName;
    int Icon = 0;            ///< "ICON": index of the entry's picture in NewOrderWindow's list
    QString ProjectName;
    QString ProductName;
    QString OrderId;         ///< prefix of the new order number
    QString MakeOrderRole;
    QString Manufactor;
    QString DateReg;
    int Status = 0;          ///< selected index of "订单状态:"
    QString OrderStatus;     ///< text of "订货状态:"
    QString Contacts;
    QString Handle;
    QString Color;
    QString Address;
    QString RecordText;
    int LineNum = 0;         ///< rows of the new grid, title and summary rows included
    int Class = 0;           ///< order kind; also chooses the grid layout
};

/// A list entry of NewOrderWindow.
struct OrderTemplateEntry
{
    QString name;
    int icon = 0;
};

/// The template files of `programDir`/Template, in the order they are enumerated (by file name).
QStringList OrderTemplateFiles(const QString &programDir);

/// Reads one template file; an unreadable or damaged file gives empty texts and zeros.
OrderTemplate ReadOrderTemplate(const QString &path);

/// The entries to list: one per template name, the first file enumerated wins a name.
QList<OrderTemplateEntry> ListOrderTemplates(const QString &programDir);

/// The first template file whose name equals `name`; all empty and 0 when none matches.
OrderTemplate FindOrderTemplate(const QString &programDir, const QString &name);

/// The number proposed for an order started from a template: the prefix followed by the newest
/// stored cNo + 1 (0 for an empty table, so the first order gets 1); the prefix alone when the
/// newest cNo could not be read.
QString TemplateOrderNumber(const QString &prefix, std::optional<qint64> newestNo);
