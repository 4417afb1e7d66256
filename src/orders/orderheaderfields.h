#pragma once

#include <array>
#include <memory>

#include <QGroupBox>
#include <QPixmap>
#include <QStringList>

#include "base/texthelpers.h"
#include "orders/ordertypes.h"

class DeferredValues;
struct OrderLists;
class HeaderFieldWatcher;
class QComboBox;
class QLabel;
class QPushButton;
class QStringListModel;

/// The order page's group "录入": the fifteen header fields with their drop-down lists, the
/// review stamp and the two header buttons.
///
/// It knows how a header is shown and read back and which of the user's gestures mean what;
/// it runs no operation itself. A choice from the number list, Enter in the number field,
/// leaving "工程名称:", a choice in "审核为:" or "订单状态:" and the two buttons are reported by
/// the signals below; the wheel over a field never changes it.
class OrderHeaderFields final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderHeaderFields)

public:
    /// The header fields, in the order of the group.
    enum class Field {
        ProjectName,  ///< "工程名称:"      组合框_工程名称
        ProductName,  ///< "项目名称:"      组合框_项目名称
        OrderId,      ///< "订单编号:"      组合框_订单编号
        MakePeople,   ///< "制单人:"        组合框_制单人
        Manufactor,   ///< "型材厂家:"      组合框_型材厂家
        DateReg,      ///< "订货日期:"      组合框_订货日期
        OrderStatus,  ///< "订单状态:"      组合框_订单状态 (fixed list, by index)
        Status,       ///< "订货状态:"      组合框_订货状态
        Contacts,     ///< "到货联系:"      组合框_到货联系
        Handle,       ///< "型材表面处理:"  组合框_型材表面处理工艺
        Color,        ///< "颜色编号:"      组合框_订单颜色编号
        Class,        ///< "订单类型:"      组合框_订单类型 (fixed list, by index)
        Address,      ///< "联系地址:"      组合框_联系地址
        Text,         ///< "订单备注:"      组合框_订单备注
        Review,       ///< "审核为:"        组合框_订单类型1 (fixed list, by index)
        Count
    };

    /// `clock` dates the calendar that a double click on "订货日期:" opens.
    explicit OrderHeaderFields(Clock clock, QWidget *parent = nullptr);
    ~OrderHeaderFields() override;

    QComboBox *field(Field which) const { return m_fields[size_t(which)]; }

    /// The header as typed: texts as the fields show them (the number with any DeletedMark,
    /// address and note with their line breaks), the three indexes from the fixed lists.
    OrderHeader headerFromFields() const;
    /// Shows a header in the fields (texts as they are to be shown; the number field and
    /// the review list are left alone). Runs none of the fields' operations.
    void showHeader(const OrderHeader &header);

    /// The number field's text as shown (it may carry DeletedMark).
    QString numberText() const;
    /// The number field's text with DeletedMark removed.
    QString orderNumber() const;
    void setOrderNumberText(const QString &text);
    /// The entries of the number field's list (numbers found by the last search).
    QStringList orderNumberEntries() const;
    /// Fills the number list and the eleven value lists from a search; the texts typed in
    /// the fields stay. With numbers found, the first one is shown in the number field. The
    /// lists of contacts, addresses and notes are made when their field first takes the
    /// focus or is clicked.
    void showLists(const OrderLists &lists);

    /// "订单类型:"'s index (-1 when none is chosen).
    int orderKind() const;
    /// Selects a review state in "审核为:" without running the review.
    void setReviewState(int state);
    /// The stamp picture of a review state; -1 (or any other number) empties it.
    void setStamp(int reviewState);
    int stamp() const { return m_stampState; }

    QPushButton *storeHeaderButton() const { return m_storeHeaderButton; }   ///< "录入订单主体信息(&L)"
    QPushButton *modifyHeaderButton() const { return m_modifyHeaderButton; } ///< "修改订单主体信息(&M)"

signals:
    /// A number was chosen from the number list (typing never reports it).
    void numberChosen();
    /// Enter was released in the number field; `text` is what it shows.
    void numberEntered(const QString &text);
    /// "工程名称:" lost the focus to something other than its own list.
    void projectLeft();
    /// A review state was chosen in "审核为:".
    void reviewChosen(int state);
    /// An order status was chosen in "订单状态:".
    void statusChosen(int status);
    void storeHeaderClicked();
    void modifyHeaderClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList(Field which, const QStringList &entries);
    void fillWaitingList(QObject *watched);

    Clock m_clock;
    std::array<QComboBox *, size_t(Field::Count)> m_fields{};
    std::array<QStringListModel *, size_t(Field::Count)> m_listModels{}; ///< the editable fields' lists
    std::array<HeaderFieldWatcher *, size_t(Field::Count)> m_watchers{};
    /// The values of lists not made yet, by field.
    std::array<std::shared_ptr<const DeferredValues>, size_t(Field::Count)> m_waitingLists{};
    QLabel *m_stampLabel = nullptr;
    int m_stampState = -1;
    /// The stamp of each review state, drawn the first time it is shown.
    std::array<QPixmap, 6> m_stampPictures;
    QPushButton *m_storeHeaderButton = nullptr;
    QPushButton *m_modifyHeaderButton = nullptr;
};
