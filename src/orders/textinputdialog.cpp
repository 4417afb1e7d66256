/*
 * Edits text in a multi-line box and converts line breaks at the edges: setText turns CR LF and
 * lone CR into LF, and text() turns every LF back into CR LF. ask returns the text only on accept.
 * editField reads a field through ReadPickerTarget, places the dialog on it and writes back
 * through WritePickerTarget.
 */
#include "textinputdialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/modal.h"
#include "orders/pickertarget.h"

using namespace Qt::StringLiterals;

TextInputDialog::TextInputDialog(const QString &text, QWidget *owner)
    : QDialog(owner)
    , m_edit(new QPlainTextEdit(this))
    , m_ok(new QPushButton(u"确定(&O)"_s, this))
    , m_cancel(new QPushButton(u"取消(&Q)"_s, this))
{
    setObjectName(u"TextInputDialog"_s);
    setWindowTitle(u"编辑文本"_s);
    m_edit->setObjectName(u"编辑框"_s);
    m_edit->setAccessibleName(u"文本"_s);
    // Tab then moves focus on to the buttons instead of typing a tab character.
    m_edit->setTabChangesFocus(true);
    m_ok->setObjectName(u"确定"_s);
    m_cancel->setObjectName(u"取消"_s);
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    // The box takes the client area but 10 pixels around it and a 45-pixel strip for the buttons.
    auto *strip = new QWidget(this);
    strip->setFixedHeight(45);
    auto *buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(strip);
    // 441 by 195 less 10-pixel margins and the 45-pixel strip leaves the box about 421 by 140.
    resize(441, 195);

    setText(text);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TextInputDialog::~TextInputDialog() = default;

QString TextInputDialog::text() const
{
    QString result = m_edit->toPlainText();
    result.replace(u'\n', u"\r\n"_s);
    return result;
}

void TextInputDialog::setText(const QString &text)
{
    QString shown = text;
    // CR LF is replaced first so each pair becomes a single LF: "a", CR, LF, "b" gives "a", LF,
    // "b" rather than two breaks.
    shown.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    m_edit->setPlainText(shown);
    // Puts the caret at the end, ready for appending.
    m_edit->moveCursor(QTextCursor::End);
}

std::optional<QString> TextInputDialog::ask(QWidget *owner, const QString &initial)
{
    TextInputDialog dialog(initial, owner);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

bool TextInputDialog::editField(QWidget *field)
{
    if (!field)
        return false;
    // The field's top-level window owns the dialog; offset 0 puts the dialog's top-left corner on
    // the field's top-left corner.
    TextInputDialog dialog(ReadPickerTarget(field), field->window());
    PlaceNearTarget(&dialog, field, 0);
    // Cancel or close leaves the field as it was.
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    WritePickerTarget(field, dialog.text());
    return true;
}
