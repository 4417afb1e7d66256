#pragma once

#include <QWidget>

struct AppContext;

/// Page 4 of the main window, "留言板": posting a message and the message-board page.
class MessageBoardPage final : public QWidget
{
    Q_OBJECT

public:
    explicit MessageBoardPage(AppContext &context, QWidget *parent = nullptr);
    ~MessageBoardPage() override;

private:
    AppContext &m_context;
};
