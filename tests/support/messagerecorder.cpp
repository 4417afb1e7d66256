#include "messagerecorder.h"

MessageRecorder::MessageRecorder()
{
    SetMessageBoxResponder([this](const MessageBoxRequest &request) {
        m_boxes << request;
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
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
