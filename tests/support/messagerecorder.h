#pragma once

#include <QList>
#include <QString>

#include "ui/messagebox.h"

/// Answers every message box during its lifetime and records it. Answers are taken from the
/// queue given with answer(). A box that asks a question (Yes/No, OK/Cancel, …) while the queue
/// is empty fails the test, and so do answers still queued when the recorder goes: a test plans
/// every decision it lets the program take. A box with only an OK button needs no planned
/// answer (it gets OK); assert on its text.
class MessageRecorder final
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    /// Queues the answers for the next boxes (MsgAnswer::Yes, MsgAnswer::No, …).
    void answer(std::initializer_list<int> answers);

    const QList<MessageBoxRequest> &boxes() const { return m_boxes; }
    QStringList texts() const;
    QString lastText() const { return m_boxes.isEmpty() ? QString() : m_boxes.last().text; }
    int lastStyle() const { return m_boxes.isEmpty() ? -1 : m_boxes.last().style; }
    void clear() { m_boxes.clear(); }
    /// Answers queued and not used yet.
    qsizetype pendingAnswers() const { return m_answers.size(); }

private:
    QList<MessageBoxRequest> m_boxes;
    QList<int> m_answers;
    QStringList m_unplanned;
};
