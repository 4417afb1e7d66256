#include "headerfield.h"

#include <limits>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

QComboBox *MakeHeaderPicker(const QString &objectName, const QString &label, int minimumContentsLength,
                            QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setAccessibleName(QString(label).remove(u':').remove(u'：'));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(minimumContentsLength);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (auto *list = qobject_cast<QListView *>(combo->view()))
        list->setUniformItemSizes(true);
    return combo;
}

QComboBox *MakeHeaderField(const QString &objectName, const QString &label, int minimumContentsLength,
                           QWidget *parent)
{
    QComboBox *combo = MakeHeaderPicker(objectName, label, minimumContentsLength, parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // A partial number searched with Enter, or a new number, is never turned into a listed one.
    combo->setCompleter(nullptr);
    // Texts are stored and shown back whole, however long.
    combo->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    return combo;
}

HeaderFieldWatcher::HeaderFieldWatcher(QComboBox *field)
    : QObject(field)
    , m_field(field)
    , m_listWindow(field->view()->window())
{
    field->installEventFilter(this);
    m_listWindow->installEventFilter(this);
    connect(field, &QComboBox::activated, this, [this](int index) {
        if (m_listOpen && index >= 0)
            emit chosen(index);
    });
}

bool HeaderFieldWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listWindow) {
        if (event->type() == QEvent::Show) {
            m_listOpen = true;
        } else if (event->type() == QEvent::Hide) {
            // The choice is reported right after the list closes, in the same call.
            QTimer::singleShot(0, this, [this] { m_listOpen = false; });
        }
    } else if (watched == m_field && event->type() == QEvent::Wheel) {
        // Scrolling the page over a picker must not choose an entry (and run its operation).
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
