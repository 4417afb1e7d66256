#include "orderpage.h"

#include "app/appcontext.h"

OrderPage::OrderPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("orderPage"));
}

OrderPage::~OrderPage() = default;

void OrderPage::showAfterLogin()
{
}
