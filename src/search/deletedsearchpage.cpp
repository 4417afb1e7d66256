#include "deletedsearchpage.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "ui/appcontext.h"

DeletedSearchPage::DeletedSearchPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("deletedSearchPage"));
    auto *layout = new QVBoxLayout(this);
    auto *box0 = new QGroupBox(QStringLiteral("检索条件"), this);
    layout->addWidget(box0, 1);
    layout->addStretch(6);
}

DeletedSearchPage::~DeletedSearchPage() = default;
