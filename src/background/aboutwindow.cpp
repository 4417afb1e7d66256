/*
 * Builds the two help dialogs entirely in their constructors. AboutWindow stacks name, version and
 * author labels and a link beside the logo, with the legal notice in a read-only box below and a
 * button that accepts. SponsorWindow shows a wrapped notice above one tab per payment picture and
 * a button that rejects. Clicks on the link are handled through OpenUrlInBrowser, not by the label
 * itself.
 */
#include "aboutwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/desktop.h"
#include "ui/resources.h"

using namespace Qt::StringLiterals;

namespace {

const QString LegalNotice = u"本软件按“现状”提供，用于门窗加工企业内部的订单、领料与库存管理。"
                            u"软件作者不对因使用或无法使用本软件而造成的任何直接或间接损失承担责任。\r\n\r\n"
                            u"软件中的订单、领料单等业务数据均保存在贵单位自己的数据库服务器上，"
                            u"作者不收集、不上传任何业务数据。请妥善保管数据库帐号与密码，并定期备份数据库。\r\n\r\n"
                            u"未经作者书面许可，不得对本软件进行反向工程、出售或以其他方式用于商业再分发。"_s;

} // namespace

AboutWindow::AboutWindow(const VersionRecord &version, QWidget *parent)
    : QDialog(parent)
{
    // Runs before any pixmap below is read from a ":/background" path.
    InitFenestrixResources();
    setObjectName(u"AboutWindow"_s);
    setWindowTitle(u"关于信息"_s);
    resize(430, 360);

    auto *name = new QLabel(u"程序名称：Fenestrix"_s, this);
    name->setObjectName(u"nameLabel"_s);
    auto *versionLabel = new QLabel(u"程序版本："_s, this);
    versionLabel->setObjectName(u"versionLabel"_s);
    auto *author = new QLabel(u"软件作者："_s, this);
    author->setObjectName(u"authorLabel"_s);
    if (!version.FileVersion.isEmpty()) {
        // Format: "程序版本：", then FileVersion followed by ProductVersion in parentheses. The author
        // label takes CompanyName from the same record.
        versionLabel->setText(u"程序版本："_s + version.FileVersion + u"("_s + version.ProductVersion + u")"_s);
        author->setText(u"软件作者："_s + version.CompanyName);
    }
    // MakerSiteAddr fills %1 as the href; the visible link text stays fixed.
    auto *site = new QLabel(u"<a href=\"%1\">访问作者网站</a>"_s.arg(MakerSiteAddr), this);
    site->setObjectName(u"siteLink"_s);
    // The link is reachable by mouse and keyboard. The label does not open external links itself,
    // so activating the link emits linkActivated, handled on the next line.
    site->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    site->setAccessibleName(u"访问作者网站"_s);
    connect(site, &QLabel::linkActivated, this, [](const QString &link) { OpenUrlInBrowser(QUrl(link)); });

    auto *logo = new QLabel(this);
    logo->setObjectName(u"logo"_s);
    logo->setPixmap(QPixmap(u":/background/logo.png"_s));
    // Auto-fill paints the label's Window role behind the pixmap. Setting that role to the
    // dialog's own window colour makes the logo's ground match the dialog.
    logo->setAutoFillBackground(true);
    QPalette logoPalette = logo->palette();
    logoPalette.setColor(QPalette::Window, palette().color(QPalette::Window));
    logo->setPalette(logoPalette);

    auto *legal = new QGroupBox(u"法律声明"_s, this);
    // The blank lines in the text separate its three paragraphs; the box's layout stretches the
    // editor to fill it.
    auto *notice = new QPlainTextEdit(LegalNotice, legal);
    notice->setObjectName(u"legalNotice"_s);
    notice->setReadOnly(true);
    notice->setAccessibleName(u"法律声明"_s);
    auto *legalLayout = new QVBoxLayout(legal);
    legalLayout->addWidget(notice);

    auto *ok = new QPushButton(u"确定(&O)"_s, this);
    ok->setObjectName(u"okButton"_s);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(versionLabel);
    texts->addWidget(author);
    texts->addWidget(site);
    texts->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(texts, 1);
    top->addWidget(logo, 0, Qt::AlignTop | Qt::AlignRight);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Stretch factor 1 gives the legal box all the extra height when the dialog grows.
    layout->addWidget(legal, 1);
    layout->addLayout(buttons);
}

AboutWindow::~AboutWindow() = default;

SponsorWindow::SponsorWindow(QWidget *parent)
    : QDialog(parent)
{
    InitFenestrixResources();
    setObjectName(u"SponsorWindow"_s);
    setWindowTitle(u"赞助作者"_s);
    resize(400, 420);

    auto *notice = new QLabel(u"温馨提示：\r\n    您的赞助将会帮助作者更积极的更新和优化软件以提升软件的使用体验，赞助纯属个人意愿行为。"_s, this);
    notice->setObjectName(u"noticeLabel"_s);
    notice->setWordWrap(true);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(u"paymentTabs"_s);
    // Each entry pairs a tab title with the resource path of its picture; one tab is added per
    // entry.
    const struct { const char16_t *title; const char16_t *picture; } services[] = {
        {u"微信支付", u":/background/sponsor-wechat.png"},
        {u"支付宝", u":/background/sponsor-alipay.png"},
        {u"QQ钱包", u":/background/sponsor-qqwallet.png"},
    };
    for (const auto &service : services) {
        auto *code = new QLabel(tabs);
        code->setPixmap(QPixmap(QString::fromUtf16(service.picture)));
        code->setAlignment(Qt::AlignCenter);
        // The label shows only a picture, so screen readers get the tab title plus "收款码".
        code->setAccessibleName(QString::fromUtf16(service.title) + u"收款码"_s);
        tabs->addTab(code, QString::fromUtf16(service.title));
    }

    auto *close = new QPushButton(u"关闭(&C)"_s, this);
    close->setObjectName(u"closeButton"_s);
    // Closing ends the dialog with QDialog::Rejected.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
}

SponsorWindow::~SponsorWindow() = default;
