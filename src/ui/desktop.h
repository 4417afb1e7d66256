#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QUrl>

/// Opens an address in the user's web browser.
bool OpenUrlInBrowser(const QUrl &url);

/// Starts a program with an argument list (never through a shell) and does not wait for it.
/// False when it could not be started (missing, not executable).
bool StartProgram(const QString &program, const QStringList &arguments);

/// Tests install responders that record instead of acting; empty ones restore the real calls.
using UrlResponder = std::function<void(const QUrl &url)>;
void SetUrlResponder(UrlResponder responder);
