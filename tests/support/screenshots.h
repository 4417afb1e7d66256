#pragma once

#include <QDir>
#include <QString>

/// Where tst_screenshots saves its pictures: the folder FENESTRIX_SCREENSHOT_DIR names (created
/// when missing), outside the program directory. Empty when the variable is unset: the program
/// then skips every picture.
inline QString ScreenshotDir()
{
    const QString dir = qEnvironmentVariable("FENESTRIX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}
