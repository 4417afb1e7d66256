/*
 * Shows the accounts dialog: a sortable list of every account and, for the selected one, controls
 * to set its level, enable or disable it, or reset its password. refresh reloads m_accounts from
 * ListAccounts and rebuilds the list, keeping the selection by id. showSelection then mirrors the
 * selected entry into the labels, radio buttons and enabled states. Each action rechecks the
 * current account with VerifyCurrentAccount, calls the matching AccountAdmin change, and settle
 * turns the outcome into a message box and, where the stored data may differ, a reload.
 */
#include "accountswindow.h"

#include <algorithm>
#include <iterator>

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "accounts/accountcheck.h"
#include "accounts/passwordhash.h"
#include "accounts/registration.h"
#include "ui/appcontext.h"
#include "ui/messagebox.h"
#include "ui/modal.h"
#include "ui/query.h"
#include "ui/reportlist.h"
#include "ui/resultpage.h"

using namespace Qt::StringLiterals;
using namespace AccountAdmin;

// Parsed in the constructor, where sort kinds are given to the columns by position, so reordering
// the columns here means reordering sorts as well.
const QString AccountsWindow::ColumnLayout = u"帐号 150\r\n姓名 130\r\n权限等级 110\r\n状态 70\r\n注册日期 170"_s;

namespace {

const QString NoSelection = u"请先在帐号列表中选择一个帐号！"_s;

QString levelText(int level)
{
    // Zero and negative levels carry an extra pending note; a positive level is shown plain.
    return level <= 0 ? u"%1级（待设置）"_s.arg(level) : u"%1级"_s.arg(level);
}

QString stateText(const AccountEntry &account)
{
    return account.enabled() ? u"启用"_s : u"禁用"_s;
}

// The same format as AccountAdmin's history texts: the id, then the name in brackets when there is
// one.
QString named(const AccountEntry &account)
{
    return account.name.isEmpty() ? account.id : account.id + u"["_s + account.name + u"]"_s;
}

QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // With autoDefault off, a focused button does not become the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

QLineEdit *makePasswordBox(const QString &name, const QString &label, QWidget *parent, QFormLayout *form)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setAccessibleName(label);
    auto *caption = new QLabel(label + u":"_s, parent);
    caption->setBuddy(box);
    form->addRow(caption, box);
    return box;
}

} // namespace

// Builds the widgets only; the list stays empty until refresh is called.
AccountsWindow::AccountsWindow(AppContext &context, QWidget *owner)
    : QDialog(owner)
    , m_context(context)
{
    setObjectName(u"AccountsWindow"_s);
    setWindowTitle(u"帐号管理"_s);
    resize(900, 660);
    auto *layout = new QVBoxLayout(this);

    auto *listGroup = new QGroupBox(u"帐号列表"_s, this);
    auto *listLayout = new QVBoxLayout(listGroup);
    QList<ReportColumn> columns = ParseReportColumnLayout(ColumnLayout);
    const SortKind sorts[] = {SortKind::Text, SortKind::Text, SortKind::Integer, SortKind::Text, SortKind::DateTime};
    // Only as many columns as both lists hold get a sort kind; extra entries on either side are
    // left alone.
    for (qsizetype i = 0; i < columns.size() && i < qsizetype(std::size(sorts)); ++i)
        columns[i].sort = sorts[i];
    m_list = ResultPage::makeList(listGroup, u"accountList"_s, u"帐号列表"_s, columns, nullptr);
    listLayout->addWidget(m_list);
    layout->addWidget(listGroup, 4);

    m_selected = new QLabel(this);
    m_selected->setObjectName(u"selectedAccountLabel"_s);
    layout->addWidget(m_selected);

    auto *changes = new QHBoxLayout;
    auto *levelGroup = new QGroupBox(u"权限等级"_s, this);
    levelGroup->setObjectName(u"levelGroup"_s);
    auto *levelGrid = new QGridLayout(levelGroup);
    levelGrid->setColumnStretch(1, 1);
    levelGrid->setVerticalSpacing(2);
    m_levelGroup = new QButtonGroup(this);
    // One radio button and one description per level, on grid row level-1. The button group's id
    // is the level itself, which chosenLevel reads back.
    for (int level = 1; level <= HighestAccountLevel; ++level) {
        const QString line = LevelDescription(level);
        auto *radio = new QRadioButton(u"&%1级"_s.arg(level), levelGroup);
        radio->setObjectName(u"levelButton%1"_s.arg(level));
        radio->setAccessibleDescription(line);
        auto *text = new QLabel(line, levelGroup);
        text->setObjectName(u"levelText%1"_s.arg(level));
        text->setWordWrap(true);
        // A line of its own stands level with the button's text; a longer one runs on below.
        text->setMinimumHeight(radio->sizeHint().height());
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_levelGroup->addButton(radio, level);
        // m_levels is indexed from 0, so level 1 sits at index 0.
        m_levels[size_t(level - 1)] = radio;
        levelGrid->addWidget(radio, level - 1, 0, Qt::AlignTop);
        levelGrid->addWidget(text, level - 1, 1, Qt::AlignTop);
    }
    m_setLevel = makeButton(u"设置权限(&L)"_s, u"setLevelButton"_s, levelGroup);
    // Grid row HighestAccountLevel is the first free row after the last level.
    levelGrid->addWidget(m_setLevel, HighestAccountLevel, 1, Qt::AlignRight);
    changes->addWidget(levelGroup, 3);

    auto *side = new QVBoxLayout;
    auto *stateGroup = new QGroupBox(u"帐号状态"_s, this);
    auto *stateLayout = new QHBoxLayout(stateGroup);
    m_state = new QLabel(stateGroup);
    m_state->setObjectName(u"stateLabel"_s);
    m_enable = makeButton(u"启用帐号(&E)"_s, u"enableButton"_s, stateGroup);
    m_disable = makeButton(u"禁用帐号(&D)"_s, u"disableButton"_s, stateGroup);
    stateLayout->addWidget(m_state, 1);
    stateLayout->addWidget(m_enable);
    stateLayout->addWidget(m_disable);
    side->addWidget(stateGroup);

    auto *passwordGroup = new QGroupBox(u"重设密码"_s, this);
    auto *form = new QFormLayout(passwordGroup);
    m_newPassword = makePasswordBox(u"newPasswordEdit"_s, u"新密码"_s, passwordGroup, form);
    m_repeatedPassword = makePasswordBox(u"repeatedPasswordEdit"_s, u"重复新密码"_s, passwordGroup, form);
    auto *hint = new QLabel(PasswordHintText, passwordGroup);
    hint->setObjectName(u"passwordHint"_s);
    hint->setWordWrap(true);
    hint->setProperty("hint", true); // greyed by every skin
    QPalette greyed = hint->palette();
    greyed.setColor(QPalette::WindowText, greyed.color(QPalette::PlaceholderText));
    hint->setPalette(greyed);
    form->addRow(hint);
    m_resetPassword = makeButton(u"重设密码(&P)"_s, u"resetPasswordButton"_s, passwordGroup);
    form->addRow(QString(), m_resetPassword);
    side->addWidget(passwordGroup);
    side->addStretch(1);
    changes->addLayout(side, 2);
    layout->addLayout(changes, 3);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_refresh = makeButton(u"刷新(&R)"_s, u"refreshButton"_s, this);
    m_close = makeButton(u"关闭(&C)"_s, u"closeButton"_s, this);
    bottom->addWidget(m_refresh);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    // Any selection change, by the user or by refresh, updates the controls from the selected
    // entry.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showSelection(); });
    connect(m_setLevel, &QPushButton::clicked, this, &AccountsWindow::setLevel);
    connect(m_enable, &QPushButton::clicked, this, &AccountsWindow::enableAccount);
    connect(m_disable, &QPushButton::clicked, this, &AccountsWindow::disableAccount);
    connect(m_resetPassword, &QPushButton::clicked, this, &AccountsWindow::resetPassword);
    // Enter in the repeat box starts the reset directly.
    connect(m_repeatedPassword, &QLineEdit::returnPressed, this, &AccountsWindow::resetPassword);
    connect(m_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    ClickFocusedButtonOnEnter(*this);
    // Runs before any rows exist, so every change control starts disabled.
    showSelection();
}

AccountsWindow::~AccountsWindow() = default;

// Returns false without a session, or when the list cannot be read; in that case the error is
// shown and m_accounts and the rows are left as they were.
bool AccountsWindow::refresh()
{
    if (!m_context.db)
        return false;
    // The selection is saved by id before the rows are replaced, and restored afterwards when that
    // id is still listed.
    const QString keep = selectedAccount();
    AccountList list = ListAccounts(*m_context.db);
    if (!list.ok) {
        ReportDbError(this, u"读取帐号列表失败！\r\n"_s, list.error);
        return false;
    }
    m_accounts = std::move(list.accounts);
    std::vector<ReportRow> rows;
    rows.reserve(m_accounts.size());
    for (const AccountEntry &a : m_accounts)
        rows.push_back({ReportRowTexts{a.id, a.name, levelText(a.level), stateText(a), a.dateReg.left(19)}, -1});
    m_list->setRows(std::move(rows));
    if (!keep.isEmpty())
        selectAccount(keep);
    showSelection();
    return true;
}

QString AccountsWindow::selectedAccount() const
{
    const int row = m_list->selectedRow();
    // Column 0 holds the account id; an empty string means no row is selected.
    return row < 0 ? QString() : m_list->text(row, 0);
}

bool AccountsWindow::selectAccount(const QString &id)
{
    for (int row = 0; row < m_list->rowCount(); ++row) {
        // An exact, case-sensitive match with the listed id; returns false when the id is no
        // longer listed.
        if (m_list->text(row, 0) == id) {
            m_list->setCurrentIndex(m_list->listModel()->index(row, 0));
            return true;
        }
    }
    return false;
}

int AccountsWindow::chosenLevel() const
{
    // checkedId is -1 when no button is checked, and max turns it into 0, which setLevel treats as
    // no choice.
    return std::max(0, m_levelGroup->checkedId());
}

void AccountsWindow::chooseLevel(int level)
{
    if (level >= 1 && level <= HighestAccountLevel) {
        m_levels[size_t(level - 1)]->setChecked(true);
        return;
    }
    // No button stands for this level (0, or above 9): none is checked.
    m_levelGroup->setExclusive(false);
    for (QRadioButton *radio : m_levels)
        radio->setChecked(false);
    m_levelGroup->setExclusive(true);
}

const AccountEntry *AccountsWindow::selectedEntry() const
{
    // Points into m_accounts and stays valid only until the next refresh, which replaces the
    // vector.
    const QString id = selectedAccount();
    if (id.isEmpty())
        return nullptr;
    for (const AccountEntry &a : m_accounts) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

void AccountsWindow::showSelection()
{
    const AccountEntry *account = selectedEntry();
    const bool chosen = account != nullptr;
    for (QRadioButton *radio : m_levels)
        radio->setEnabled(chosen);
    m_setLevel->setEnabled(chosen);
    m_newPassword->setEnabled(chosen);
    m_repeatedPassword->setEnabled(chosen);
    m_resetPassword->setEnabled(chosen);
    // The short-circuit keeps account from being dereferenced when nothing is selected.
    m_enable->setEnabled(chosen && !account->enabled());
    m_disable->setEnabled(chosen && account->enabled());
    if (!chosen) {
        m_selected->setText(u"所选帐号：（请在上面的列表中选择一个帐号）"_s);
        m_state->setText(u"当前状态：—"_s);
        chooseLevel(0);
        return;
    }
    m_selected->setText(u"所选帐号：%1　　当前权限：%2"_s.arg(named(*account), levelText(account->level)));
    m_state->setText(u"当前状态：%1"_s.arg(stateText(*account)));
    chooseLevel(account->level);
}

ChangeRequest AccountsWindow::requestFor(const QString &id) const
{
    // The actor is the logged-in account, and the timestamp is taken when the request is built.
    return {m_context.user.AccountId, id, m_context.timestamp()};
}

bool AccountsWindow::settle(const Change &change, const QString &id, const QString &failedText,
                            const QString &doneText, const QString &unchangedText)
{
    // Returns true only for Changed. Changed, NotFound and LastAdministrator reload the list,
    // because the stored data may differ from what is shown.
    switch (change.outcome) {
    case ChangeOutcome::Changed:
        ShowMessageBox(this, doneText, MsgStyle::InformationOk);
        refresh();
        return true;
    // SetPassword always plans an update, so the empty text it passes here is never shown.
    case ChangeOutcome::Unchanged:
        ShowMessageBox(this, unchangedText, MsgStyle::InformationOk);
        return false;
    case ChangeOutcome::NotFound:
        ShowMessageBox(this, u"找不到帐号[%1]，它可能已被删除。"_s.arg(id), MsgStyle::ExclamationOk);
        refresh();
        return false;
    case ChangeOutcome::LastAdministrator:
        ShowMessageBox(this,
                       u"帐号[%1]是唯一启用的9级帐号，不能降低它的权限或禁用它，否则将没有人能管理帐号。"_s.arg(id),
                       MsgStyle::ExclamationOk);
        refresh();
        return false;
    case ChangeOutcome::ActorRefused:
        // The acting account is no longer an enabled level-9 account; the message is the
        // ManageAccounts rule's text for too low a level.
        ShowMessageBox(this, RuleFor(Operation::ManageAccounts).levelTooLow, MsgStyle::ExclamationOk);
        return false;
    case ChangeOutcome::Failed:
        ReportDbError(this, failedText, change.error);
        return false;
    }
    return false;
}

void AccountsWindow::setLevel()
{
    const AccountEntry *account = selectedEntry();
    if (!account) {
        ShowMessageBox(this, NoSelection, MsgStyle::ExclamationOk);
        return;
    }
    // The id is copied because settle's refresh replaces m_accounts, which would leave account
    // dangling.
    const QString id = account->id;
    const int level = chosenLevel();
    if (level == 0) {
        ShowMessageBox(this, u"请选择要设置的权限等级！"_s, MsgStyle::ExclamationOk);
        return;
    }
    // Checked after the input is valid and before anything is written; runChange checks the actor
    // again inside its transaction.
    if (!VerifyCurrentAccount(m_context, this, Operation::SetAccountLevel))
        return;
    settle(SetLevel(*m_context.db, requestFor(id), level), id, u"设置权限失败！\r\n"_s,
           u"帐号[%1]的权限等级已设置为%2级。"_s.arg(id).arg(level), u"帐号[%1]已经是%2级。"_s.arg(id).arg(level));
}

void AccountsWindow::enableAccount()
{
    changeState(true);
}

void AccountsWindow::disableAccount()
{
    changeState(false);
}

void AccountsWindow::changeState(bool enable)
{
    const AccountEntry *account = selectedEntry();
    if (!account) {
        ShowMessageBox(this, NoSelection, MsgStyle::ExclamationOk);
        return;
    }
    const QString id = account->id;
    // Only disabling asks for confirmation, and any answer other than Ok stops here.
    if (!enable
        && ShowMessageBox(this, u"确定要禁用帐号[%1]吗？\r\n禁用后该帐号不能再登录，已经登录的也不能再修改数据。"_s.arg(id),
                          MsgStyle::ExclamationOkCancel)
               != MsgAnswer::Ok)
        return;
    if (!VerifyCurrentAccount(m_context, this, Operation::SetAccountStatus))
        return;
    settle(SetEnabled(*m_context.db, requestFor(id), enable), id,
           enable ? u"启用帐号失败！\r\n"_s : u"禁用帐号失败！\r\n"_s,
           (enable ? u"帐号[%1]已启用。"_s : u"帐号[%1]已禁用。"_s).arg(id),
           (enable ? u"帐号[%1]已经是启用状态。"_s : u"帐号[%1]已经是禁用状态。"_s).arg(id));
}

void AccountsWindow::resetPassword()
{
    const AccountEntry *account = selectedEntry();
    if (!account) {
        ShowMessageBox(this, NoSelection, MsgStyle::ExclamationOk);
        return;
    }
    const QString id = account->id;
    const QString password = m_newPassword->text();
    // An empty refusal lets the reset go on.
    const QString refusal = PasswordRefusal(password, m_repeatedPassword->text());
    if (!refusal.isEmpty()) {
        ShowMessageBox(this, refusal, MsgStyle::ExclamationOk);
        return;
    }
    if (!VerifyCurrentAccount(m_context, this, Operation::ResetAccountPassword))
        return;
    // Stored only as a hash, as registration stores it.
    const QString hash = HashPassword(password);
    // An empty hash stops the reset before anything is written.
    if (hash.isEmpty()) {
        ShowMessageBox(this, u"重设密码失败！\r\n无法生成密码摘要。"_s, MsgStyle::ExclamationOk);
        return;
    }
    const Change change = SetPassword(*m_context.db, requestFor(id), hash);
    // An administrator who set a new password of their own goes on with it: the next guarded
    // change verifies the new one.
    if (change.outcome == ChangeOutcome::Changed && id.compare(m_context.user.AccountId, Qt::CaseInsensitive) == 0) {
        m_context.user.Password = password;
        m_context.user.PasswordHash = hash;
    }
    // The boxes are cleared only when the change was stored; on any other outcome the typed
    // password stays for another try.
    if (settle(change, id, u"重设密码失败！\r\n"_s, u"帐号[%1]的密码已重新设置。"_s.arg(id), QString())) {
        m_newPassword->clear();
        m_repeatedPassword->clear();
    }
}

void OpenAccountsWindow(AppContext &context, QWidget *owner)
{
    // The guard runs before the window is built, and a refusal shows its message under owner.
    if (!VerifyCurrentAccount(context, owner, Operation::ManageAccounts))
        return;
    AccountsWindow window(context, owner);
    // When the list cannot be read the dialog is never shown; refresh has already reported the
    // error or found no session.
    if (!window.refresh())
        return;
    RunModalDialog(window);
}
