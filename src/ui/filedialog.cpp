/*
 * Routes save and open dialogs through optional responders. Each kind keeps its own function-local
 * static, and while that holds a callable, the callable answers in place of QFileDialog and no
 * dialog is shown.
 */
#include "filedialog.h"

#include <QFileDialog>

namespace {
SaveFileResponder &responder()
{
    static SaveFileResponder instance;
    return instance;
}
} // namespace

QString AskSaveFileName(QWidget *owner, const QString &caption, const QString &suggestedName, const QString &filter)
{
    // The responder gets only caption and suggested name; owner and filter are not passed to it.
    if (responder())
        return responder()(caption, suggestedName);
    return QFileDialog::getSaveFileName(owner, caption, suggestedName, filter);
}

void SetSaveFileResponder(SaveFileResponder r)
{
    responder() = std::move(r);
}

namespace {
OpenFileResponder &openResponder()
{
    static OpenFileResponder instance;
    return instance;
}
} // namespace

QString AskOpenFileName(QWidget *owner, const QString &caption, const QString &filter)
{
    if (openResponder())
        return openResponder()(caption);
    return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
}

void SetOpenFileResponder(OpenFileResponder r)
{
    openResponder() = std::move(r);
}
