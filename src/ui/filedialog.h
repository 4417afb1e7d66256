#pragma once

#include <functional>

#include <QString>

class QWidget;

/// Asks where to save a file (the standard save dialog) and returns the chosen path, or an
/// empty text when the user cancelled. Every save dialog of the program goes through here.
QString AskSaveFileName(QWidget *owner, const QString &caption, const QString &suggestedName,
                        const QString &filter);

/// Tests install a responder that answers the dialog; an empty one restores the real dialog.
using SaveFileResponder = std::function<QString(const QString &caption, const QString &suggestedName)>;
void SetSaveFileResponder(SaveFileResponder responder);

/// Asks which file to open (the standard open dialog) and returns its path, or an empty text when
/// the user cancelled. Every open dialog of the program goes through here.
QString AskOpenFileName(QWidget *owner, const QString &caption, const QString &filter);

/// Tests install a responder that answers the open dialog; an empty one restores the real dialog.
using OpenFileResponder = std::function<QString(const QString &caption)>;
void SetOpenFileResponder(OpenFileResponder responder);
