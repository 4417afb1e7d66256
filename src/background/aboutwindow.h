#pragma once

#include <QDialog>

#include "background/versionfile.h"

/// "关于信息": program name, version and author from the version record, the maker's site,
/// the logo and the legal notice.
class AboutWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutWindow)

public:
    /// An empty FileVersion (no version record) leaves the version and author labels at
    /// their plain texts.
    explicit AboutWindow(const VersionRecord &version, QWidget *parent = nullptr);
    ~AboutWindow() override;
};

/// The maker's web site, named by the about window's link.
inline const QString MakerSiteAddr = QStringLiteral("https://www.corvana.invalid/");

/// "赞助作者": a notice and one payment QR code per tab.
class SponsorWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SponsorWindow)

public:
    explicit SponsorWindow(QWidget *parent = nullptr);
    ~SponsorWindow() override;
};
