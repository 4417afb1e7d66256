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
    if (responder())
        return responder()(caption, suggestedName);
    return QFileDialog::getSaveFileName(owner, caption, suggestedName, filter);
}

void SetSaveFileResponder(SaveFileResponder r)
{
    responder() = std::move(r);
}
