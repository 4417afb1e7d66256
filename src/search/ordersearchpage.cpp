#include "ordersearchpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "ui/appcontext.h"

OrderSearchPage::OrderSearchPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("orderSearchPage"));
    auto *layout = new QVBoxLayout(this);
    auto *box0 = new QGroupBox(QStringLiteral("检索条件"), this);
    layout->addWidget(box0, 1);
    layout->addStretch(6);
}

OrderSearchPage::~OrderSearchPage() = default;
