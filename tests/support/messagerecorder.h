#pragma once

#include <QList>
#include <QString>

#include "ui/messagebox.h"

/// Answers every message box during its lifetime and records it. Answers are taken from the
/// queue given with answer(); when the queue is empty a box gets Yes (Yes/No styles) or OK.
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

private:
    QList<MessageBoxRequest> m_boxes;
    QList<int> m_answers;
};
