/*
 * Builds the system settings dialog with three pages (reminders, order numbering, server
 * connection), fills them from the configuration directory, and locks fields by the account's
 * level and by how the window was opened. Each page saves on its own schedule: the reminder check
 * box and the chosen sound are written as soon as they change, and the initial order number goes
 * to the database after a confirmation and an account check. The server fields are written only by
 * Save, after a check that the values fit the file. The rights check runs before the fields are
 * filled, and the signal connections come last, so loading the stored values writes nothing back.
 */
#include "settingswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "accounts/accountcheck.h"
#include "base/appconfig.h"
#include "ui/appcontext.h"
#include "ui/modal.h"
#include "base/inifile.h"
#include "base/scramble.h"
#include "db/dbsession.h"
#include "ui/query.h"
#include "orders/orderstore.h"
#include "base/texthelpers.h"
#include "ui/messagebox.h"
#include "ui/sound.h"

using namespace Qt::StringLiterals;

namespace {

// Makes only the field; the caller makes its caption label. The accessible name is the label
// without its full-width or ASCII colon, so "端口：" gives "端口".
QLineEdit *makeEdit(const QString &name, const QString &label, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(QString(label).remove(u'：').remove(u':'));
    return edit;
}

/// A line saying when a page's settings take effect.
QLabel *makeNote(const QString &name, const QString &text, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setObjectName(name);
    note->setWordWrap(true);
    return note;
}

// Auto-default is off so a QDialog does not turn whichever button has focus into its default for
// Enter.
QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

SettingsWindow::SettingsWindow(AppContext &context, Opening opening, QWidget *owner)
    : QDialog(owner)
    , m_context(context)
{
    setObjectName(u"SettingsWindow"_s);
    setWindowTitle(u"系统参数设置"_s);
    resize(575, 386);

    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(u"settingsTabs"_s);
    layout->addWidget(tabs, 1);

    // "消息提醒"
    auto *reminders = new QWidget(tabs);
    auto *reminderLayout = new QGridLayout(reminders);
    m_hideReminders = new QCheckBox(u"登录后不显示右下角小窗口提示(重启软件生效)"_s, reminders);
    m_hideReminders->setObjectName(u"hideRemindersCheck"_s);
    reminderLayout->addWidget(m_hideReminders, 0, 0, 1, 3);
    auto *soundLabel = new QLabel(u"新消息提示音："_s, reminders);
    m_sound = new QComboBox(reminders);
    m_sound->setObjectName(u"soundList"_s);
    m_sound->setAccessibleName(u"新消息提示音"_s);
    soundLabel->setBuddy(m_sound);
    m_testSound = makeButton(u"测试(&T)"_s, u"testSoundButton"_s, reminders);
    reminderLayout->addWidget(soundLabel, 1, 0);
    reminderLayout->addWidget(m_sound, 1, 1);
    reminderLayout->addWidget(m_testSound, 1, 2);
    reminderLayout->addWidget(makeNote(u"reminderEffectNote"_s,
                                       u"提示音选中后立即生效；上面的勾选立即保存，重新启动软件后生效。"_s,
                                       reminders),
                              2, 0, 1, 3);
    // Column 1 takes the spare width so the sound list widens, and the empty row 3 takes the spare
    // height so the rows stay at the top; the order page does the same.
    reminderLayout->setColumnStretch(1, 1);
    reminderLayout->setRowStretch(3, 1);
    tabs->addTab(reminders, u"消息提醒"_s);

    // "订单安全"
    auto *safety = new QWidget(tabs);
    auto *safetyLayout = new QGridLayout(safety);
    auto *numberLabel = new QLabel(u"初始订单号数字:"_s, safety);
    m_initialNumber = makeEdit(u"initialNumberEdit"_s, u"初始订单号数字"_s, safety);
    numberLabel->setBuddy(m_initialNumber);
    m_resetNumber = makeButton(u"修改(&E)"_s, u"resetNumberButton"_s, safety);
    auto *notice = new QLabel(u"【重要提示】此操作将会重置订单初始值，例如设置100，那新建订单号自动从100自动递增上去，"
                              u"此操作建议在首次使用软件时候修改，如无必要，请勿修改，以免出现录入订单重复编号影响使用体验。"_s,
                              safety);
    notice->setWordWrap(true);
    notice->setObjectName(u"resetNotice"_s);
    safetyLayout->addWidget(numberLabel, 0, 0);
    safetyLayout->addWidget(m_initialNumber, 0, 1);
    safetyLayout->addWidget(m_resetNumber, 0, 2);
    safetyLayout->addWidget(notice, 1, 0, 1, 3);
    safetyLayout->addWidget(makeNote(u"safetyEffectNote"_s, u"点击“修改”并确认后立即在数据库中生效。"_s, safety), 2, 0, 1, 3);
    safetyLayout->setColumnStretch(1, 1);
    safetyLayout->setRowStretch(3, 1);
    tabs->addTab(safety, u"订单安全"_s);

    // "参数配置"
    auto *server = new QWidget(tabs);
    auto *form = new QFormLayout(server);
    // Each row gets its own caption label made the field's buddy, so the label text is given
    // twice: here for the screen and to makeEdit for the accessible name.
    auto addRow = [&](const QString &label, QWidget *field) {
        auto *caption = new QLabel(label, server);
        caption->setBuddy(field);
        form->addRow(caption, field);
    };
    m_address = makeEdit(u"addressEdit"_s, u"数据库地址："_s, server);
    m_port = makeEdit(u"portEdit"_s, u"端口："_s, server);
    m_user = makeEdit(u"userEdit"_s, u"用户名："_s, server);
    m_password = makeEdit(u"passwordEdit"_s, u"密码："_s, server);
    // The server's password is a secret: edited and saved, but never shown on the screen.
    m_password->setEchoMode(QLineEdit::Password);
    m_database = makeEdit(u"databaseEdit"_s, u"数据库名称："_s, server);
    m_testConnection = makeButton(u"测试连接(&T)"_s, u"testConnectionButton"_s, server);
    m_connectTimes = makeEdit(u"connectTimesEdit"_s, u"保持连接时间（秒）："_s, server);
    addRow(u"数据库地址："_s, m_address);
    addRow(u"端口："_s, m_port);
    addRow(u"用户名："_s, m_user);
    addRow(u"密码："_s, m_password);
    addRow(u"数据库名称："_s, m_database);
    // Encryption of the connection ("MySQLSSL"); the CA file is asked for only when the
    // server's certificate is verified.
    m_tlsMode = new QComboBox(server);
    m_tlsMode->setObjectName(u"tlsModeList"_s);
    m_tlsMode->setAccessibleName(u"加密连接"_s);
    // The item positions 0, 1 and 2 are the stored MySQLSSL values: the constructor selects by
    // that number, and only 2 enables the CA field.
    m_tlsMode->addItems({u"不加密"_s, u"加密"_s, u"加密并验证服务器证书"_s});
    m_tlsCa = makeEdit(u"tlsCaEdit"_s, u"CA证书文件："_s, server);
    m_tlsCa->setPlaceholderText(u"签发服务器证书的CA文件，如 /etc/fenestrix/ca.pem"_s);
    addRow(u"加密连接："_s, m_tlsMode);
    addRow(u"CA证书文件："_s, m_tlsCa);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_testConnection);
    testRow->addStretch(1);
    form->addRow(QString(), testRow);
    auto *keepAlive = new QHBoxLayout;
    keepAlive->addWidget(m_connectTimes, 1);
    keepAlive->addWidget(new QLabel(u"0为不保持连接时间"_s, server), 2);
    auto *keepAliveLabel = new QLabel(u"保持连接时间（秒）："_s, server);
    keepAliveLabel->setBuddy(m_connectTimes);
    form->addRow(keepAliveLabel, keepAlive);
    // The addresses of the shop's own web pages; empty ones switch their use off.
    m_boardAddress = makeEdit(u"boardAddressEdit"_s, u"留言板地址："_s, server);
    m_updateAddress = makeEdit(u"updateAddressEdit"_s, u"检查更新地址："_s, server);
    m_updateAddress->setPlaceholderText(u"为空则不检查更新"_s);
    m_helpAddress = makeEdit(u"helpAddressEdit"_s, u"帮助页面地址："_s, server);
    addRow(u"留言板地址："_s, m_boardAddress);
    addRow(u"检查更新地址："_s, m_updateAddress);
    addRow(u"帮助页面地址："_s, m_helpAddress);
    // Read once at start: from the start-up prompt the program connects again with what was
    // saved; elsewhere the running program keeps its connection until the next start.
    form->addRow(makeNote(u"serverEffectNote"_s,
                          opening == Opening::FromStartPrompt
                              ? u"保存配置并关闭本窗口后立即生效：程序用新参数重新连接服务器。"_s
                              : u"本页设置保存后在下次启动软件时生效，正在使用的连接不受影响。"_s,
                          server));
    const int serverPage = tabs->addTab(server, u"参数配置"_s);
    // Before a login the window is opened for the connection: its page comes first.
    if (opening != Opening::FromMenu)
        tabs->setCurrentIndex(serverPage);

    auto *buttons = new QHBoxLayout;
    auto *save = makeButton(u"保存配置(&S)"_s, u"saveButton"_s, this);
    auto *close = makeButton(u"关闭(&C)"_s, u"closeButton"_s, this);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Rights: below level 9 the initial number is locked; the server fields too once restricted.
    if (opening == Opening::FromMenu)
        m_context.settingsRestricted = true;
    // Below the level UnrestrictedSettings requires, the order number is always locked, and the
    // server page is locked once restricted unless this is the start-up prompt. For example, a
    // lower-level account meeting the start-up prompt can edit the server fields, but the flag is
    // then set, so a later opening of this context other than the start-up prompt locks them.
    if (m_context.user.Level < RequiredLevel(Operation::UnrestrictedSettings)) {
        m_resetNumber->setEnabled(false);
        m_initialNumber->setEnabled(false);
        // The start-up prompt comes only while no connection can be made: whoever sits at the
        // workstation then may set it, as often as it takes.
        if (m_context.settingsRestricted && opening != Opening::FromStartPrompt) {
            // Each pointer is cast to QWidget * so the braced list has one element type.
            for (QWidget *w : {static_cast<QWidget *>(m_testConnection), static_cast<QWidget *>(m_address),
                               static_cast<QWidget *>(m_port), static_cast<QWidget *>(m_user),
                               static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_tlsMode),
                               static_cast<QWidget *>(m_tlsCa), static_cast<QWidget *>(m_boardAddress),
                               static_cast<QWidget *>(m_updateAddress), static_cast<QWidget *>(m_helpAddress)})
                w->setEnabled(false);
        }
        m_context.settingsRestricted = true;
    }

    const QString dir = m_context.configDir();
    // The box means hide while the stored flag means show, hence the negation here and in the
    // toggle handler.
    m_hideReminders->setChecked(!ReadShowReminders(dir));

    // Only *.wav file names directly in the program's Sound folder, in directory order, since
    // sorting is off.
    const QStringList sounds = QDir(m_context.programDir + u"/Sound"_s)
                                   .entryList({u"*.wav"_s}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    m_sound->addItems(sounds);
    QString stored = ReadReminderSound(dir);
    // The stored value may be a full path with either separator; only the text after the last one
    // is kept. For example, C:\App\Sound\ding.wav has its last backslash at index 12, so mid(13)
    // gives ding.wav; a bare name has both searches at -1 and is kept whole.
    stored = stored.mid(std::max(stored.lastIndexOf(u'\\'), stored.lastIndexOf(u'/')) + 1);
    // An empty or unlisted name gives -1, which leaves nothing selected; soundChosen is connected
    // later, so this selection writes nothing.
    const int storedIndex = stored.isEmpty() ? -1 : sounds.indexOf(stored);
    m_sound->setCurrentIndex(storedIndex);
    // The test button starts enabled only for a listed sound whose file exists.
    m_testSound->setEnabled(storedIndex >= 0 && QFileInfo::exists(soundPath(stored)));

    const IniFile ini(ConfigFiles::sysConfigPath(dir));
    const QString section = u"Config"_s;
    m_address->setText(ini.value(section, u"MySQLAddr"_s, u"127.0.0.1"_s));
    m_port->setText(ini.value(section, u"MySQLPort"_s, u"3306"_s));
    m_user->setText(ini.value(section, u"MySQLUser"_s, DefaultMySQLUser));
    m_password->setText(UnscramblePassword(ini.value(section, u"MySQLPwd"_s, QString())));
    m_database->setText(ini.value(section, u"MySQLDBName"_s, QString()));
    m_connectTimes->setText(ini.value(section, u"ConnectTimes"_s, u"30"_s));
    const AppConfig config = LoadAppConfig(dir);
    m_tlsMode->setCurrentIndex(config.MySQLSSL);
    m_tlsCa->setText(config.MySQLSSLCA);
    // The CA field is editable only in mode 2 and only if the rights check above left the mode
    // list enabled, which is why that check comes first.
    m_tlsCa->setEnabled(m_tlsMode->isEnabled() && config.MySQLSSL == 2);
    m_boardAddress->setText(ini.value(section, u"MessageBoardAddr"_s, DefaultMessageBoardAddr));
    m_updateAddress->setText(ini.value(section, u"UpdateAddr"_s, QString()));
    m_helpAddress->setText(ini.value(section, u"HelpAddr"_s, QString()));

    ClickFocusedButtonOnEnter(*this);
    // Connected after the initial setChecked, so loading does not rewrite the file; each toggle
    // then writes at once.
    connect(m_hideReminders, &QCheckBox::toggled, this,
            [this](bool hide) { WriteShowReminders(m_context.configDir(), !hide); });
    connect(m_sound, &QComboBox::currentIndexChanged, this, &SettingsWindow::soundChosen);
    connect(m_testSound, &QPushButton::clicked, this, &SettingsWindow::testSound);
    connect(m_resetNumber, &QPushButton::clicked, this, &SettingsWindow::resetInitialOrderNumber);
    connect(m_testConnection, &QPushButton::clicked, this, &SettingsWindow::testConnection);
    // The same rule as at load time, applied on every mode change.
    connect(m_tlsMode, &QComboBox::currentIndexChanged, this,
            [this](int mode) { m_tlsCa->setEnabled(m_tlsMode->isEnabled() && mode == 2); });
    connect(save, &QPushButton::clicked, this, &SettingsWindow::saveSettings);
    // Save leaves the window open and Close rejects, so m_saved, not the dialog result, records a
    // save.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

SettingsWindow::~SettingsWindow() = default;

QString SettingsWindow::soundPath(const QString &fileName) const
{
    return m_context.programDir + u"/Sound/"_s + fileName;
}

// Index -1 (nothing selected) or a file gone since the list was read disables the test and stores
// nothing; otherwise the full path is stored, which the constructor later cuts back to its file
// name.
void SettingsWindow::soundChosen(int index)
{
    if (index < 0) {
        m_testSound->setEnabled(false);
        return;
    }
    const QString path = soundPath(m_sound->itemText(index));
    if (!QFileInfo(path).isFile()) {
        m_testSound->setEnabled(false);
        return;
    }
    m_testSound->setEnabled(true);
    WriteReminderSound(m_context.configDir(), path);
}

void SettingsWindow::testSound()
{
    if (m_sound->currentIndex() >= 0)
        PlaySoundFile(soundPath(m_sound->currentText()));
}

// Nothing reaches the database until the number is read, Yes is answered and the current account
// passes the check for this operation, in that order; a negative reading is refused with a prompt.
void SettingsWindow::resetInitialOrderNumber()
{
    const qint64 value = ReadLeadingInt(m_initialNumber->text());
    if (value < 0) {
        ShowMessageBox(this, u"请输入自动递增初始值！"_s, MsgStyle::ExclamationOk);
        return;
    }
    if (ShowMessageBox(this, u"是否要修改自动递增初始值，如无必要，请勿修改！"_s, MsgStyle::ExclamationYesNo)
        != MsgAnswer::Yes)
        return;
    if (!VerifyCurrentAccount(m_context, this, Operation::ResetInitialOrderNumber))
        return;
    const OrderStore::Altering altered = OrderStore::SetNextOrderNo(*m_context.db, value);
    if (!altered.ok) {
        ReportDbError(this, u"修改失败！\r\n"_s, altered.error);
        return;
    }
    ShowMessageBox(this, u"修改成功！"_s, MsgStyle::InformationOk);
}

void SettingsWindow::testConnection()
{
    // A second click while a probe runs is ignored; the button also stays disabled until the
    // result arrives.
    if (m_probe.isRunning())
        return;
    // A server that does not answer keeps only the probe waiting, never the window.
    m_testConnection->setEnabled(false);
    // The field texts are copied now, so the probe's work uses values and never the widgets.
    const QString address = m_address->text(), user = m_user->text(), password = m_password->text(),
                  tlsCa = m_tlsCa->text();
    const int tlsMode = m_tlsMode->currentIndex();
    const int port = static_cast<int>(ReadLeadingInt(m_port->text()));
    m_probe.run<bool>(
        [=] {
            // A separate session, not the program's, so the running connection is untouched; it is
            // closed again right after a successful connect.
            DbSession probe;
            probe.setTls(tlsMode, tlsCa);
            if (!probe.Connect(address, user, password, QString(), port))
                return false;
            probe.Close();
            return true;
        },
        [this](bool connected) {
            if (connected)
                ShowMessageBox(this, u"连接成功！"_s, MsgStyle::InformationOk);
            else
                ShowMessageBox(this, u"连接失败！"_s, MsgStyle::ExclamationOk);
            // Re-enabled only after the message is shown, whatever the outcome.
            m_testConnection->setEnabled(true);
        });
}

// Every field is checked before anything is written, so a refused save leaves all stored settings
// as they were; the password is checked apart so the message can name it.
void SettingsWindow::saveSettings()
{
    // The file is GBK text: a character it cannot hold would be saved as another one and the
    // next start would use a different password or server without saying so.
    switch (CheckServerSettingsFit({m_address->text(), m_port->text(), m_user->text(), m_database->text(),
                                    m_connectTimes->text(), m_tlsCa->text(), m_boardAddress->text(),
                                    m_updateAddress->text(), m_helpAddress->text()},
                                   m_password->text())) {
    case ServerSettingsFit::PasswordDoesNot:
        ShowMessageBox(this, u"数据库密码含有无法保存的字符，请修改后重试！"_s, MsgStyle::ExclamationOk);
        return;
    case ServerSettingsFit::FieldDoesNot:
        ShowMessageBox(this, u"设置中含有无法保存的字符，请修改后重试！"_s, MsgStyle::ExclamationOk);
        return;
    case ServerSettingsFit::Fits:
        break;
    }
    // Three separate writes: the server fields, then the encryption mode and CA file, then the web
    // addresses; the password is passed as typed.
    SaveServerSettings(m_context.configDir(), m_address->text(), m_port->text(), m_user->text(), m_password->text(),
                       m_database->text(), m_connectTimes->text());
    SaveTlsSettings(m_context.configDir(), m_tlsMode->currentIndex(), m_tlsCa->text());
    SaveAddresses(m_context.configDir(), m_boardAddress->text(), m_updateAddress->text(), m_helpAddress->text());
    m_saved = true;
    ShowMessageBox(this, u"保存成功！"_s, MsgStyle::InformationOk);
}
