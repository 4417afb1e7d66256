/*
 * Installs a message box responder for as long as the recorder lives. Each request is recorded
 * first, then answered from the front of the planned queue, or by default with Yes for the Yes/No
 * styles and OK for the rest. A question answered by default is noted. The destructor removes the
 * responder and turns those notes, or any answers left over, into a test failure.
 */
#include "messagerecorder.h"

#include <QTest>

namespace {

/// True for the styles whose box offers a choice (any button besides OK).
bool AsksQuestion(int style)
{
    switch (style & 0x0F) {
    case 1: // OK/Cancel
    case 2: // Abort/Retry/Ignore
    case 3: // Yes/No/Cancel
    case 4: // Yes/No
    case 5: // Retry/Cancel
        return true;
    default:
        return false;
    }
}

} // namespace

MessageRecorder::MessageRecorder()
{
    SetMessageBoxResponder([this](const MessageBoxRequest &request) {
        // Recorded before answering, so texts() and lastText() include boxes answered from the
        // queue.
        m_boxes << request;
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        if (AsksQuestion(request.style))
            m_unplanned << request.text;
        // Only the low four bits pick the button set; style 0x24 masks to 4 (Yes/No) and gets Yes.
        switch (request.style & 0x0F) {
        case 3:
        case 4: return int(MsgAnswer::Yes);
        default: return int(MsgAnswer::Ok);
        }
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageBoxResponder({});
    // A test that already failed keeps its own message instead of gaining a second.
    if (QTest::currentTestFailed())
        return;
    if (!m_unplanned.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("a question box nobody planned an answer for: ")
                                + m_unplanned.join(QStringLiteral(" | "))),
                     __FILE__, __LINE__);
    } else if (!m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("%1 planned answer(s) left unused").arg(m_answers.size())), __FILE__,
                     __LINE__);
    }
}

void MessageRecorder::answer(std::initializer_list<int> answers)
{
    for (int a : answers)
        m_answers << a;
}

QStringList MessageRecorder::texts() const
{
    QStringList list;
    for (const MessageBoxRequest &b : m_boxes)
        list << b.text;
    return list;
}
