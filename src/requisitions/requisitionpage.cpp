#include "requisitionpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "ui/appcontext.h"

RequisitionPage::RequisitionPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("requisitionPage"));
    auto *layout = new QVBoxLayout(this);
    auto *box0 = new QGroupBox(QStringLiteral("领料单录入"), this);
    layout->addWidget(box0, 2);
    auto *box1 = new QGroupBox(QStringLiteral("单据明细"), this);
    layout->addWidget(box1, 5);
}

RequisitionPage::~RequisitionPage() = default;
