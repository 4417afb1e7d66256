#pragma once

#include <array>

#include <QGroupBox>
#include <QList>
#include <QString>

#include "base/texthelpers.h"
#include "requisitions/requisitionstore.h"
#include "requisitions/requisitiontypes.h"

class HeaderFieldWatcher;
class QComboBox;
class QPushButton;

/// The requisition page's group "领料单录入": the seven header fields with their drop-down lists
/// and the two header buttons.
///
/// It knows how a requisition header is shown and read back and which of the user's gestures
/// mean what; it runs no operation itself. A choice from a list, Enter in "班组：" or in
/// "领料单编号：" and the two buttons are reported by the signals below; the mouse wheel and the
/// arrow keys never change a choice, so the requisition shown is always the one the operations
/// act on. Double clicks open the pickers of "工程名称：", "备注：" (TextInputDialog) and
/// "制单日期：" (CalendarPopup).
class RequisitionHeaderFields final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequisitionHeaderFields)

public:
    /// The header fields, in the order of the group.
    enum class Field {
        ProjectName, ///< "工程名称："   组合框_领料单_工程名
        ClassName,   ///< "班组："       组合框_领料单_班组名
        OrderId,     ///< "领料单编号：" 组合框_领料单_单据编号
        MakeRole,    ///< "制单人："     组合框_领料单_制单人
        PersonRole,  ///< "班组负责人：" 组合框_领料单_班组负责人
        MakeDate,    ///< "制单日期："   组合框_领料单_制单日期
        Text,        ///< "备注："       组合框_领料单_备注
        Count
    };

    /// `clock` dates the calendar that a double click on "制单日期：" opens.
    explicit RequisitionHeaderFields(Clock clock, QWidget *parent = nullptr);
    ~RequisitionHeaderFields() override;

    QComboBox *field(Field which) const { return m_fields[size_t(which)]; }
    QPushButton *newButton() const { return m_newButton; }                   ///< "新领料单(&N)"
    QPushButton *createButton() const { return m_createButton; }             ///< "录入新领料单(&L)"
    QPushButton *modifyHeaderButton() const { return m_modifyHeaderButton; } ///< "修改(&E)"

    /// The selected entry of "领料单编号：" (empty when none is selected), not text typed over it.
    QString selectedNumber() const;
    /// The header as typed: the fields' texts as they stand, the selected number, the date typed
    /// or picked in "制单日期：" as the document date.
    RequisitionHeader headerFromFields() const;
    /// A loaded requisition's header (its moment of creation in "制单日期："); the number and the
    /// lists stay. Runs none of the fields' operations.
    void showHeader(const RequisitionHeader &header);
    /// A listing: every field's list holds the distinct values of its column in the order of
    /// the listing, entry 0 selected. Runs none of the fields' operations.
    void showListing(const QList<RequisitionHeader> &headers);
    /// The selected number leaves the list (its requisition was deleted); entry 0 is selected
    /// when entries remain, else the field is emptied. Runs none of the fields' operations.
    void removeSelectedNumber();
    /// Drops the number list down.
    void showNumberList();
    /// A clean start for a new requisition: every field empty (the lists stay to choose from), no
    /// number chosen, `date` proposed in "制单日期：". Runs none of the fields' operations.
    void clearForNew(const QString &date);

signals:
    /// A project, team or team leader was chosen from its list, or Enter was released in
    /// "班组：" (its text trimmed): list the requisitions by that column.
    void listWanted(RequisitionListColumn column, const QString &value);
    /// Another number of the list was chosen (from the open list, or typed to match an entry
    /// and confirmed): show it.
    void numberChosen();
    /// Enter was released in "领料单编号："; `text` is what it shows.
    void numberEntered(const QString &text);
    void newClicked();
    void createClicked();
    void modifyClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Clock m_clock;
    std::array<QComboBox *, size_t(Field::Count)> m_fields{};
    std::array<HeaderFieldWatcher *, size_t(Field::Count)> m_watchers{};
    QPushButton *m_newButton = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_modifyHeaderButton = nullptr;
};
