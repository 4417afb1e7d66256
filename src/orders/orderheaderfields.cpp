/*
 * Builds the 录入 group: fifteen combo boxes with captions, the review stamp and two header buttons.
 * It turns the user's gestures on them into the class's signals. The constructor installs this
 * object as event filter on every combo box and on each editable one's line edit. eventFilter
 * routes focus and clicks to deferred list filling, Enter in the number field to numberEntered,
 * and leaving 工程名称 to projectLeft. Double clicks open the text or calendar editors. showLists
 * holds back lists given as DeferredValues until their field is first wanted; headerFromFields and
 * showHeader move data between the fields and an OrderHeader.
 */
#include "orderheaderfields.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>

#include "orders/calendarpopup.h"
#include "orders/orderqueries.h"
#include "orders/stamps.h"
#include "orders/textinputdialog.h"
#include "ui/headerfield.h"

using namespace Qt::StringLiterals;

namespace {

// The stamp box size; setStamp scales each picture's device pixel ratio against StampWidth.
constexpr int StampWidth = 150;
constexpr int StampHeight = 40;

// The caller reaches this only for KeyRelease events, so the cast to QKeyEvent holds.
bool IsEnterKey(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

OrderHeaderFields::OrderHeaderFields(Clock clock, QWidget *parent)
    : QGroupBox(u"录入"_s, parent)
    , m_clock(std::move(clock))
{
    setObjectName(u"分组框_录入"_s);
    using F = Field;
    struct FieldSpec
    {
        Field which;
        const char16_t *objectName;
        const char16_t *label;
    };
    // The arrays are indexed by each spec's Field, not by position in this table. Every Field
    // before Count must appear exactly once: the loops below dereference every m_fields entry.
    static const FieldSpec specs[] = {
        {F::ProjectName, u"组合框_工程名称", u"工程名称:"},
        {F::ProductName, u"组合框_项目名称", u"项目名称:"},
        {F::OrderId, u"组合框_订单编号", u"订单编号:"},
        {F::MakePeople, u"组合框_制单人", u"制单人:"},
        {F::Manufactor, u"组合框_型材厂家", u"型材厂家:"},
        {F::DateReg, u"组合框_订货日期", u"订货日期:"},
        {F::OrderStatus, u"组合框_订单状态", u"订单状态:"},
        {F::Status, u"组合框_订货状态", u"订货状态:"},
        {F::Contacts, u"组合框_到货联系", u"到货联系:"},
        {F::Handle, u"组合框_型材表面处理工艺", u"型材表面处理:"},
        {F::Color, u"组合框_订单颜色编号", u"颜色编号:"},
        {F::Class, u"组合框_订单类型", u"订单类型:"},
        {F::Address, u"组合框_联系地址", u"联系地址:"},
        {F::Text, u"组合框_订单备注", u"订单备注:"},
        {F::Review, u"组合框_订单类型1", u"审核为:"},
    };
    std::array<QLabel *, size_t(F::Count)> labels{};
    for (const FieldSpec &spec : specs) {
        const QString label = QString::fromUtf16(spec.label);
        const QString objectName = QString::fromUtf16(spec.objectName);
        // The three fixed lists are read and set by index and get no QStringListModel. Their
        // m_listModels slots stay null, so fillList must never be called for them.
        const bool fixedList = spec.which == F::OrderStatus || spec.which == F::Class || spec.which == F::Review;
        QComboBox *combo = fixedList ? MakeHeaderPicker(objectName, label, 6, this)
                                     : MakeHeaderField(objectName, label, 6, this);
        if (fixedList) {
            // The fixed lists are used by their index: typing free text into them makes no sense.
            combo->addItems(spec.which == F::OrderStatus ? OrderStatusNames
                            : spec.which == F::Class     ? OrderKindNames
                                                         : ReviewStateNames);
        } else {
            // The model is owned by the combo. fillList and showLists replace its string list to
            // change the drop-down entries.
            auto *model = new QStringListModel(combo);
            combo->setModel(model);
            m_listModels[size_t(spec.which)] = model;
        }
        m_fields[size_t(spec.which)] = combo;
        // Every field gets a watcher, but only the number field's chosen signal is connected
        // below.
        m_watchers[size_t(spec.which)] = new HeaderFieldWatcher(combo);
        auto *caption = new QLabel(label, this);
        caption->setBuddy(combo);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels[size_t(spec.which)] = caption;
    }
    // "审核为:" starts with no state selected until setReviewState or a user choice.
    field(F::Review)->setCurrentIndex(-1);
    // The gestures of this header (see eventFilter), watched once every field exists.
    for (QComboBox *combo : m_fields) {
        combo->installEventFilter(this);
        // An editable combo's line edit receives the mouse clicks, so it is filtered as well as
        // the combo itself.
        if (combo->isEditable())
            combo->lineEdit()->installEventFilter(this);
    }

    m_stampLabel = new QLabel(this);
    m_stampLabel->setObjectName(u"图片框_审核状态"_s);
    m_stampLabel->setAccessibleName(u"审核状态"_s);
    m_stampLabel->setFixedSize(StampWidth, StampHeight);
    m_stampLabel->setAlignment(Qt::AlignCenter);

    m_storeHeaderButton = new QPushButton(u"录入订单主体信息(&L)"_s, this);
    m_storeHeaderButton->setObjectName(u"storeHeaderButton"_s);
    m_modifyHeaderButton = new QPushButton(u"修改订单主体信息(&M)"_s, this);
    m_modifyHeaderButton->setObjectName(u"modifyHeaderButton"_s);

    // Four label/field pairs per row; the fields share the width evenly.
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    // Pair p puts its caption in grid column 2p and its field from column 2p+1. With pairSpan 2,
    // "联系地址:" at pair 0 has its field span columns 1 to 3.
    auto place = [&](Field which, int row, int pair, int pairSpan = 1) {
        grid->addWidget(labels[size_t(which)], row, pair * 2);
        grid->addWidget(field(which), row, pair * 2 + 1, 1, pairSpan * 2 - 1);
    };
    place(F::ProjectName, 0, 0);
    place(F::ProductName, 0, 1);
    place(F::OrderId, 0, 2);
    place(F::MakePeople, 1, 0);
    place(F::Manufactor, 1, 1);
    place(F::DateReg, 1, 2);
    place(F::OrderStatus, 2, 0);
    place(F::Status, 2, 1);
    place(F::Contacts, 2, 2);
    place(F::Review, 2, 3);
    place(F::Handle, 3, 0);
    place(F::Color, 3, 1);
    place(F::Class, 3, 2);
    place(F::Address, 4, 0, 2);
    place(F::Text, 4, 2, 2);
    // Columns 6 and 7 belong to the fourth pair. Rows 0 and 1 hold the stamp, row 2 holds "审核为:"
    // and row 3 holds the buttons.
    grid->addWidget(m_stampLabel, 0, 6, 2, 2, Qt::AlignRight | Qt::AlignVCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_storeHeaderButton);
    buttons->addWidget(m_modifyHeaderButton);
    grid->addLayout(buttons, 3, 6, 1, 2);
    // Caption columns keep their natural width, and the field columns share the extra width
    // equally.
    for (int pair = 0; pair < 4; ++pair) {
        grid->setColumnStretch(pair * 2, 0);
        grid->setColumnStretch(pair * 2 + 1, 1);
    }

    connect(m_storeHeaderButton, &QPushButton::clicked, this, &OrderHeaderFields::storeHeaderClicked);
    connect(m_modifyHeaderButton, &QPushButton::clicked, this, &OrderHeaderFields::modifyHeaderClicked);
    // QComboBox::activated is emitted only for a user's choice. setReviewState and showHeader
    // selecting an index therefore report nothing.
    connect(field(F::Review), &QComboBox::activated, this, &OrderHeaderFields::reviewChosen);
    connect(field(F::OrderStatus), &QComboBox::activated, this, &OrderHeaderFields::statusChosen);
    // Only a choice from the number list loads an order, never a number typed to match one.
    connect(m_watchers[size_t(F::OrderId)], &HeaderFieldWatcher::chosen, this, &OrderHeaderFields::numberChosen);
}

OrderHeaderFields::~OrderHeaderFields() = default;

bool OrderHeaderFields::eventFilter(QObject *watched, QEvent *event)
{
    // Focus and keys reach the combo box itself (its line edit gets them forwarded), mouse
    // clicks reach the line edit.
    const auto isField = [&](Field which) { return watched == field(which); };
    const auto isEditOf = [&](Field which) {
        QComboBox *combo = field(which);
        return combo->isEditable() && watched == combo->lineEdit();
    };
    // A focus or a click on either the combo or its line edit may be the first use of a field
    // whose list is still waiting.
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
        fillWaitingList(watched);
        break;
    case QEvent::FocusOut:
        // Focus moving into the combo's own drop-down (PopupFocusReason) does not count as leaving
        // the field.
        if (isField(Field::ProjectName) && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            emit projectLeft();
        break;
    case QEvent::KeyRelease:
        // Auto-repeat releases are ignored, so holding Enter reports once. Returning true keeps
        // the release from reaching the combo.
        if (isField(Field::OrderId) && IsEnterKey(event) && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            emit numberEntered(numberText());
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (isEditOf(Field::Address) || isEditOf(Field::Text)) {
            // Both editable text fields share one branch, which edits whichever field's line edit
            // was double-clicked.
            TextInputDialog::editField(field(isEditOf(Field::Address) ? Field::Address : Field::Text));
            return true;
        }
        if (isEditOf(Field::DateReg)) {
            CalendarPopup::popUpFor(field(Field::DateReg), m_clock);
            return true;
        }
        break;
    default:
        break;
    }
    // Any event not consumed above goes on as usual.
    return QGroupBox::eventFilter(watched, event);
}

OrderHeader OrderHeaderFields::headerFromFields() const
{
    OrderHeader h;
    h.OrderId = field(Field::OrderId)->currentText();
    h.ProjectName = field(Field::ProjectName)->currentText();
    h.ProductName = field(Field::ProductName)->currentText();
    h.Manufactor = field(Field::Manufactor)->currentText();
    h.DateReg = field(Field::DateReg)->currentText();
    h.Status = field(Field::Status)->currentText();
    // The three fixed lists give their index, -1 when nothing is selected; "审核为:" goes into h.New.
    h.OrderStatus = field(Field::OrderStatus)->currentIndex();
    h.Class = field(Field::Class)->currentIndex();
    h.Contacts = field(Field::Contacts)->currentText();
    h.Address = field(Field::Address)->currentText();
    h.Color = field(Field::Color)->currentText();
    h.Handle = field(Field::Handle)->currentText();
    h.MakePeople = field(Field::MakePeople)->currentText();
    h.New = field(Field::Review)->currentIndex();
    h.Text = field(Field::Text)->currentText();
    return h;
}

void OrderHeaderFields::showHeader(const OrderHeader &h)
{
    field(Field::ProjectName)->setEditText(h.ProjectName);
    field(Field::ProductName)->setEditText(h.ProductName);
    field(Field::MakePeople)->setEditText(h.MakePeople);
    field(Field::Manufactor)->setEditText(h.Manufactor);
    field(Field::DateReg)->setEditText(h.DateReg);
    // A negative index, or one at or past the end of the names list, clears the selection rather
    // than picking an item.
    field(Field::OrderStatus)->setCurrentIndex(h.OrderStatus >= 0 && h.OrderStatus < OrderStatusNames.size()
                                                   ? h.OrderStatus
                                                   : -1);
    field(Field::Status)->setEditText(h.Status);
    field(Field::Contacts)->setEditText(h.Contacts);
    field(Field::Handle)->setEditText(h.Handle);
    field(Field::Color)->setEditText(h.Color);
    field(Field::Class)->setCurrentIndex(h.Class >= 0 && h.Class < OrderKindNames.size() ? h.Class : -1);
    field(Field::Address)->setEditText(h.Address);
    field(Field::Text)->setEditText(h.Text);
}

QString OrderHeaderFields::numberText() const
{
    return field(Field::OrderId)->currentText();
}

QString OrderHeaderFields::orderNumber() const
{
    return RemoveDeletedMark(numberText());
}

void OrderHeaderFields::setOrderNumberText(const QString &text)
{
    field(Field::OrderId)->setEditText(text);
}

QStringList OrderHeaderFields::orderNumberEntries() const
{
    return m_listModels[size_t(Field::OrderId)]->stringList();
}

void OrderHeaderFields::fillList(Field which, const QStringList &entries)
{
    QComboBox *combo = field(which);
    // Replacing the model's list can change the shown text. The typed text is saved and put back,
    // and the blocker keeps both steps from emitting the combo's signals.
    const QString typed = combo->currentText();
    const QSignalBlocker blocker(combo);
    m_listModels[size_t(which)]->setStringList(entries);
    combo->setEditText(typed);
}

void OrderHeaderFields::fillWaitingList(QObject *watched)
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        QComboBox *combo = m_fields[i];
        // Skips fields with nothing waiting and fields the event did not come from, whether it
        // came from the combo or its line edit.
        if (!m_waitingLists[i] || (watched != combo && !(combo->isEditable() && watched == combo->lineEdit())))
            continue;
        // Moving the pointer out clears the slot before the list is built, so the list is made
        // only once. The local pointer keeps the values alive meanwhile. A watched object belongs
        // to one field, so the loop stops at the first match.
        const std::shared_ptr<const DeferredValues> waiting = std::move(m_waitingLists[i]);
        fillList(Field(i), waiting->distinct());
        return;
    }
}

void OrderHeaderFields::showLists(const OrderLists &lists)
{
    // The order must match the ListedField indexes behind lists.deferred and valuesOf. The number
    // field and the three fixed lists are not listed.
    static constexpr Field listed[ListedField::Count] = {
        Field::ProjectName, Field::ProductName, Field::MakePeople, Field::Manufactor,
        Field::DateReg,     Field::Status,      Field::Contacts,   Field::Handle,
        Field::Color,       Field::Address,     Field::Text,
    };
    fillList(Field::OrderId, lists.numbers);
    for (int i = 0; i < ListedField::Count; ++i) {
        const Field which = listed[i];
        const auto &waiting = lists.deferred[size_t(i)];
        // A field in use gets its list now; the others when they are first wanted.
        const bool wait = waiting && !field(which)->hasFocus();
        // Storing nullptr for a list filled now clears any waiting values from an earlier search,
        // so they cannot replace the new list later.
        m_waitingLists[size_t(which)] = wait ? waiting : nullptr;
        // A waiting field shows an empty list until fillWaitingList builds it.
        fillList(which, wait ? QStringList() : lists.valuesOf(i));
    }
    if (lists.numbers.isEmpty())
        return;
    QComboBox *numbers = field(Field::OrderId);
    // None of the combo's signals are emitted while the first number is selected and shown.
    const QSignalBlocker blocker(numbers);
    numbers->setCurrentIndex(0);
    numbers->setEditText(lists.numbers.first());
}

int OrderHeaderFields::orderKind() const
{
    return field(Field::Class)->currentIndex();
}

void OrderHeaderFields::setReviewState(int state)
{
    // The same range rule as showHeader: an unknown state leaves "审核为:" with no selection.
    field(Field::Review)->setCurrentIndex(state >= 0 && state < ReviewStateNames.size() ? state : -1);
}

void OrderHeaderFields::setStamp(int reviewState)
{
    // Every load shows a stamp: each is drawn once.
    const bool known = reviewState >= 0 && size_t(reviewState) < m_stampPictures.size();
    // An unknown state binds slot 0 only so the reference has something to bind. It is neither
    // drawn nor shown, because known is false.
    QPixmap &picture = known ? m_stampPictures[size_t(reviewState)] : m_stampPictures[0];
    if (known && picture.isNull()) {
        // Drawn on first use and kept. If StampPicture gives a null picture, the slot stays null
        // and is drawn again on the next call.
        picture = StampPicture(reviewState);
        // The 300 x 80 picture fills the 150 x 40 box sharply on every screen.
        if (!picture.isNull())
            picture.setDevicePixelRatio(qreal(picture.width()) / StampWidth);
    }
    // The state is -1 both for an unknown state and for a picture that could not be drawn; stamp()
    // reports this value.
    m_stampState = known && !picture.isNull() ? reviewState : -1;
    if (m_stampState < 0) {
        m_stampLabel->clear();
        m_stampLabel->setToolTip(QString());
        return;
    }
    m_stampLabel->setPixmap(picture);
    m_stampLabel->setToolTip(ReviewStateNames[reviewState]);
}
