/*
 * Opens addresses and starts programs through the desktop. While the function-local responder
 * holds a callable, it takes each address in place of the browser.
 */
#include "desktop.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

UrlResponder &urlResponder()
{
    static UrlResponder instance;
    return instance;
}

} // namespace

bool OpenUrlInBrowser(const QUrl &url)
{
    // A set responder always counts as success.
    if (urlResponder()) {
        urlResponder()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

void SetUrlResponder(UrlResponder responder)
{
    urlResponder() = std::move(responder);
}
