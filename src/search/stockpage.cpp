#include "stockpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "ui/appcontext.h"

StockPage::StockPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("stockPage"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
}

StockPage::~StockPage() = default;
