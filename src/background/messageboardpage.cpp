#include "messageboardpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "ui/appcontext.h"

MessageBoardPage::MessageBoardPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("messageBoardPage"));
    auto *layout = new QVBoxLayout(this);
    auto *box0 = new QGroupBox(QStringLiteral("发布留言"), this);
    layout->addWidget(box0, 1);
    auto *box1 = new QGroupBox(QStringLiteral("留言列表"), this);
    layout->addWidget(box1, 4);
}

MessageBoardPage::~MessageBoardPage() = default;
