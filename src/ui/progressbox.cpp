#include "progressbox.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

/// The 32 × 32 picture at the top of the box: a turning arc.
class Spinner final : public QWidget
{
public:
    explicit Spinner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(32, 32);
        auto *timer = new QTimer(this);
        timer->setInterval(60);
        connect(timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen track(palette().color(QPalette::Mid), 4);
        painter.setPen(track);
        const QRectF r(4, 4, 24, 24);
        painter.drawEllipse(r);
        QPen arc(palette().color(QPalette::Highlight), 4, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        painter.drawArc(r, -m_angle * 16, 100 * 16);
    }

private:
    int m_angle = 0;
};

class ProgressBox final : public QWidget
{
public:
    // Owned through the window system, not as a child widget: disabling the main window must
    // not grey the box out.
    explicit ProgressBox(QWidget *owner)
        : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("ProgressBox"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(423, 117);
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 16, 0, 16);
        auto *spinner = new Spinner(this);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("progressText"));
        m_label->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_label, 1);
        if (owner) {
            const QRect area = owner->isVisible() ? owner->frameGeometry() : owner->screen()->availableGeometry();
            move(area.center() - rect().center());
            if (QWidget *ownerWindow = owner->window(); ownerWindow->windowHandle()) {
                winId();
                windowHandle()->setTransientParent(ownerWindow->windowHandle());
            }
            // An owner that goes away takes its box with it.
            connect(owner, &QObject::destroyed, this, &QWidget::close);
        }
    }

    void setText(const QString &text) { m_label->setText(text); }
    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QLabel *m_label = nullptr;
};

QPointer<ProgressBox> &currentBox()
{
    static QPointer<ProgressBox> box;
    return box;
}

void openBox(QWidget *mainWindow, const QString &text)
{
    QPointer<ProgressBox> &box = currentBox();
    if (!box)
        box = new ProgressBox(mainWindow);
    box->setText(text);
    box->show();
    box->raise();
    box->activateWindow();
}

/// Swallows the user's input to every window but the box while the pause before disabling the
/// main window runs: the window keeps its look while the box paints, yet a click, a key or the
/// close box cannot start a second operation or end the program.
class PauseInputBlocker final : public QObject
{
public:
    explicit PauseInputBlocker(QWidget *box)
        : m_box(box)
    {
        qApp->installEventFilter(this);
    }
    ~PauseInputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (isOnBox(watched))
            return false;
        // A close event arrives accepted: only an ignored one keeps the window open.
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }

    bool isOnBox(QObject *watched) const
    {
        if (!m_box)
            return false;
        // Input reaches windows first as QWindow events, then their widgets.
        if (auto *window = qobject_cast<QWindow *>(watched))
            return m_box->windowHandle() == window;
        auto *widget = qobject_cast<QWidget *>(watched);
        return widget && (widget == m_box || m_box->isAncestorOf(widget));
    }

private:
    QPointer<QWidget> m_box;
};

void pauseWithEvents(int milliseconds)
{
    const PauseInputBlocker blocker(currentBox());
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void ShowProgressBox(QWidget *mainWindow, const QString &text)
{
    openBox(mainWindow, text);
    QApplication::processEvents();
    // A short pause lets the box paint before the main window greys out.
    pauseWithEvents(QRandomGenerator::global()->bounded(10, 201));
    if (mainWindow)
        mainWindow->setEnabled(false);
}

void OpenProgressBoxAtStart(QWidget *mainWindow, const QString &text)
{
    openBox(mainWindow, text);
    if (mainWindow)
        mainWindow->setEnabled(false);
    QApplication::processEvents();
}

void SetProgressBoxText(const QString &text)
{
    if (ProgressBox *box = currentBox())
        box->setText(text);
}

void HideProgressBox(QWidget *mainWindow)
{
    if (ProgressBox *box = currentBox()) {
        box->close();
        currentBox() = nullptr;
    }
    if (mainWindow)
        mainWindow->setEnabled(true);
}

QWidget *CurrentProgressBox()
{
    return currentBox();
}
