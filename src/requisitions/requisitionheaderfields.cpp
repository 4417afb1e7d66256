/*
 * Builds the requisition header box: seven editable combo boxes in a three-row grid with captions,
 * plus three buttons, and turns gestures on them into signals. Each field has a HeaderFieldWatcher
 * whose chosen signal leads to listWanted or numberChosen. An event filter on every combo and its
 * line edit swallows list-stepping keys, turns Enter on 班组 and the number field into signals, and
 * opens a text or calendar editor on double-click. showListing fills the choices from a list of
 * headers, and showHeader, clearForNew and removeSelectedNumber change what is shown.
 */
#include "requisitionheaderfields.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "orders/calendarpopup.h"
#include "orders/textinputdialog.h"
#include "ui/headerfield.h"

using namespace Qt::StringLiterals;

namespace {

bool IsEnterRelease(const QEvent *event)
{
    // The cast is unchecked, so this is called only for key events. Auto-repeated releases are
    // ignored, so a held Enter acts once.
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat();
}

/// Keys with which a combo box would step to another entry of its list without opening it.
bool IsStepKey(const QEvent *event)
{
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Alt combinations pass through, so Alt+Down can still open a combo box's list in Qt.
    if (key->modifiers() & Qt::AltModifier)
        return false;
    return key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
           || key->key() == Qt::Key_PageDown;
}

void AddDistinct(QComboBox *combo, const QString &value)
{
    // The match is exact and case-sensitive, so values differing only in case stay separate
    // entries.
    if (combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo->addItem(value);
}

} // namespace

RequisitionHeaderFields::RequisitionHeaderFields(Clock clock, QWidget *parent)
    : QGroupBox(u"领料单录入"_s, parent)
    , m_clock(std::move(clock))
{
    setObjectName(u"分组框_领料单录入"_s);
    // row is the grid row, pair the caption-and-field column pair 0 .. 2, and span the number of
    // pairs the field covers.
    struct FieldSpec
    {
        Field which;
        const char16_t *objectName;
        const char16_t *label;
        int row;
        int pair;
        int span;
    };
    static const FieldSpec specs[] = {
        {Field::ProjectName, u"组合框_领料单_工程名", u"工程名称：", 0, 0, 1},
        {Field::ClassName, u"组合框_领料单_班组名", u"班组：", 0, 1, 1},
        {Field::OrderId, u"组合框_领料单_单据编号", u"领料单编号：", 0, 2, 1},
        {Field::MakeRole, u"组合框_领料单_制单人", u"制单人：", 1, 0, 1},
        {Field::PersonRole, u"组合框_领料单_班组负责人", u"班组负责人：", 1, 1, 1},
        {Field::MakeDate, u"组合框_领料单_制单日期", u"制单日期：", 1, 2, 1},
        {Field::Text, u"组合框_领料单_备注", u"备注：", 2, 0, 2},
    };
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    for (const FieldSpec &spec : specs) {
        const QString label = QString::fromUtf16(spec.label);
        QComboBox *combo = MakeHeaderField(QString::fromUtf16(spec.objectName), label, 8, this);
        // m_watchers and m_fields are indexed by Field. The specs cover all seven fields, so every
        // slot below Count is filled.
        m_watchers[size_t(spec.which)] = new HeaderFieldWatcher(combo);
        m_fields[size_t(spec.which)] = combo;

        auto *caption = new QLabel(label, this);
        caption->setBuddy(combo);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, spec.row, spec.pair * 2);
        // A pair takes two grid columns, the caption at pair*2 and the field at pair*2+1. 备注's
        // span of 2 stretches it over grid columns 1 to 3.
        grid->addWidget(combo, spec.row, spec.pair * 2 + 1, 1, spec.span * 2 - 1);
    }
    // The gestures of this header (see eventFilter), watched once every field exists.
    for (QComboBox *combo : m_fields) {
        combo->installEventFilter(this);
        // lineEdit() is used without a check, so MakeHeaderField must return editable combos. Keys
        // are handled on the combo and double-clicks on its line edit.
        combo->lineEdit()->installEventFilter(this);
    }
    for (int pair = 0; pair < 3; ++pair) {
        // Captions keep their natural width while the three field columns share the extra width.
        grid->setColumnStretch(pair * 2, 0);
        grid->setColumnStretch(pair * 2 + 1, 1);
    }

    m_newButton = new QPushButton(u"新领料单(&N)"_s, this);
    m_newButton->setObjectName(u"newRequisitionButton"_s);
    m_createButton = new QPushButton(u"录入新领料单(&L)"_s, this);
    m_createButton->setObjectName(u"createRequisitionButton"_s);
    m_modifyHeaderButton = new QPushButton(u"修改(&E)"_s, this);
    m_modifyHeaderButton->setObjectName(u"modifyRequisitionButton"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_newButton);
    buttons->addWidget(m_createButton);
    buttons->addWidget(m_modifyHeaderButton);
    // The buttons sit in row 2, columns 4 and 5, beside 备注, which ends at column 3.
    grid->addLayout(buttons, 2, 4, 1, 2);

    connect(m_newButton, &QPushButton::clicked, this, &RequisitionHeaderFields::newClicked);
    connect(m_createButton, &QPushButton::clicked, this, &RequisitionHeaderFields::createClicked);
    connect(m_modifyHeaderButton, &QPushButton::clicked, this, &RequisitionHeaderFields::modifyClicked);
    // A choice from a list, never text typed to match an entry.
    const auto listOnChoice = [this](Field which, RequisitionListColumn column) {
        QComboBox *combo = field(which);
        // The text comes from the chosen index, not from what the edit box shows.
        connect(m_watchers[size_t(which)], &HeaderFieldWatcher::chosen, this,
                [this, combo, column](int index) { emit listWanted(column, combo->itemText(index)); });
    };
    listOnChoice(Field::ProjectName, RequisitionListColumn::ProjectName);
    listOnChoice(Field::ClassName, RequisitionListColumn::ClassName);
    listOnChoice(Field::PersonRole, RequisitionListColumn::PersonRole);
    connect(m_watchers[size_t(Field::OrderId)], &HeaderFieldWatcher::chosen, this,
            &RequisitionHeaderFields::numberChosen);
    // A number typed to match an entry and confirmed with Enter selects that entry: it is shown at
    // once, so that the operations never act on another requisition than the one on screen.
    connect(field(Field::OrderId), &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 after clearing is skipped. Changes while the list is open are left to the
        // watcher's chosen signal.
        if (index >= 0 && !m_watchers[size_t(Field::OrderId)]->isListOpen())
            emit numberChosen();
    });
}

RequisitionHeaderFields::~RequisitionHeaderFields() = default;

bool RequisitionHeaderFields::eventFilter(QObject *watched, QEvent *event)
{
    // Finds the field the watched object belongs to; other objects go straight to the base class.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        QComboBox *combo = m_fields[i];
        if (watched != combo && watched != combo->lineEdit())
            continue;
        const Field which = Field(i);
        switch (event->type()) {
        case QEvent::KeyPress:
            // Swallowing these keys on the combo means its current entry changes only through the
            // list.
            if (watched == combo && IsStepKey(event))
                return true;
            break;
        case QEvent::KeyRelease:
            // Acting on the release of Enter, not the press: 班组 asks for the list by its trimmed
            // text. The number field reports its untrimmed text through numberEntered.
            if (watched == combo && which == Field::ClassName && IsEnterRelease(event)) {
                emit listWanted(RequisitionListColumn::ClassName, combo->currentText().trimmed());
                return true;
            }
            if (watched == combo && which == Field::OrderId && IsEnterRelease(event)) {
                emit numberEntered(combo->currentText());
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            // Double-clicks count only on the line edit, where the text is.
            if (watched != combo->lineEdit())
                break;
            if (which == Field::ProjectName || which == Field::Text) {
                TextInputDialog::editField(combo);
                return true;
            }
            if (which == Field::MakeDate) {
                CalendarPopup::popUpFor(combo, m_clock);
                return true;
            }
            break;
        default:
            break;
        }
        // A matched field ends the search, whether or not the event was handled.
        break;
    }
    return QGroupBox::eventFilter(watched, event);
}

QString RequisitionHeaderFields::selectedNumber() const
{
    QComboBox *numbers = field(Field::OrderId);
    // Reads the selected entry, not the edit text, so a typed number that selects nothing gives an
    // empty string.
    return numbers->currentIndex() >= 0 ? numbers->itemText(numbers->currentIndex()) : QString();
}

RequisitionHeader RequisitionHeaderFields::headerFromFields() const
{
    RequisitionHeader h;
    // The other fields take their typed text as is, and the date field is read into DateReg.
    h.ProjectName = field(Field::ProjectName)->currentText();
    h.ClassName = field(Field::ClassName)->currentText();
    h.OrderId = selectedNumber();
    h.MakeRole = field(Field::MakeRole)->currentText();
    h.PersonRole = field(Field::PersonRole)->currentText();
    h.DateReg = field(Field::MakeDate)->currentText();
    h.Text = field(Field::Text)->currentText();
    return h;
}

void RequisitionHeaderFields::showHeader(const RequisitionHeader &h)
{
    // The number field is left unchanged, and signals are not blocked here.
    field(Field::ProjectName)->setEditText(h.ProjectName);
    field(Field::ClassName)->setEditText(h.ClassName);
    field(Field::PersonRole)->setEditText(h.PersonRole);
    field(Field::MakeRole)->setEditText(h.MakeRole);
    field(Field::MakeDate)->setEditText(h.MakeDate);
    field(Field::Text)->setEditText(h.Text);
}

void RequisitionHeaderFields::showListing(const QList<RequisitionHeader> &headers)
{
    // Each choice lists the distinct values of its column, in the order of the listing.
    const auto valueOf = [](Field which, const RequisitionHeader &h) -> const QString & {
        // Text, and the Count value that never names a field, both fall through to h.Text.
        switch (which) {
        case Field::ProjectName: return h.ProjectName;
        case Field::ClassName: return h.ClassName;
        case Field::OrderId: return h.OrderId;
        case Field::MakeRole: return h.MakeRole;
        case Field::PersonRole: return h.PersonRole;
        case Field::MakeDate: return h.DateReg;
        case Field::Text:
        case Field::Count: break;
        }
        return h.Text;
    };
    for (size_t i = 0; i < m_fields.size(); ++i) {
        QComboBox *combo = m_fields[i];
        // Blocked, so clearing and refilling the number field emits no numberChosen.
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const RequisitionHeader &h : headers)
            AddDistinct(combo, valueOf(Field(i), h));
        // Selects the first distinct value; with no headers the combo stays empty.
        combo->setCurrentIndex(0);
    }
}

void RequisitionHeaderFields::removeSelectedNumber()
{
    QComboBox *numbers = field(Field::OrderId);
    const QSignalBlocker blocker(numbers);
    // Signals are blocked, so reselecting the first entry emits no numberChosen. With no entries
    // left, only the edit text is cleared.
    numbers->removeItem(numbers->currentIndex());
    if (numbers->count() > 0)
        numbers->setCurrentIndex(0);
    else
        numbers->setEditText(QString());
}

void RequisitionHeaderFields::showNumberList()
{
    // The popup opens only while the box and the number field are shown.
    if (isVisible() && field(Field::OrderId)->isVisible())
        field(Field::OrderId)->showPopup();
}

void RequisitionHeaderFields::clearForNew(const QString &date)
{
    for (QComboBox *combo : m_fields) {
        const QSignalBlocker blocker(combo);
        // Index -1 first, then the edit text is cleared, so no entry stays selected behind an
        // empty field.
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
    }
    // Set after the loop, so the new date is the one text left. The blocker has ended by then, so
    // this change may emit signals.
    field(Field::MakeDate)->setEditText(date);
}
