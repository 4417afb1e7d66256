#pragma once

#include <functional>

#include <QString>

class QWidget;

/// Windows message box styles used by the program (icon + buttons).
namespace MsgStyle {
enum : int {
    Ok = 0,
    StopOk = 16,
    ExclamationOk = 48,
    InformationOk = 64,
    StopYesNo = 20,
    QuestionYesNo = 36,
    ExclamationYesNo = 52,
    ExclamationOkCancel = 49,
    ExclamationYesNoCancel = 51,
    QuestionYesNoCancel = 35,
};
}

/// The button a message box was closed with, as Windows numbers them.
namespace MsgAnswer {
enum : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
}

inline const QString DefaultMessageCaption = QStringLiteral("信息：");

struct MessageBoxRequest
{
    QWidget *owner = nullptr;
    QString text;
    int style = MsgStyle::Ok;
    QString caption;
};

/// Shows a modal message box (or hands it to the installed responder) and returns the button
/// pressed. Every message box of the program goes through here.
int ShowMessageBox(QWidget *owner, const QString &text, int style = MsgStyle::Ok,
                   const QString &caption = DefaultMessageCaption);

/// Tests install a responder that records each box and answers it; an empty one restores the
/// real boxes.
using MessageBoxResponder = std::function<int(const MessageBoxRequest &)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
