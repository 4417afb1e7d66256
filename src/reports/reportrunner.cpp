#include "reportrunner.h"

#include <QPointer>
#include <QThread>

ReportRunner::ReportRunner(QObject *parent)
    : QObject(parent)
{
}

ReportRunner::~ReportRunner()
{
    if (m_thread) {
        disconnect(m_thread.get(), nullptr, this, nullptr);
        m_thread->wait();
    }
}

bool ReportRunner::run(std::function<void(const std::function<void(const QString &)> &)> work,
                       std::function<void()> done)
{
    if (m_thread)
        return false;
    m_done = std::move(done);
    // Progress texts are posted to this object; once it is gone Qt drops them.
    auto report = [self = QPointer<ReportRunner>(this)](const QString &text) {
        QMetaObject::invokeMethod(self.data(), [self, text] {
            if (self)
                emit self->progress(text);
        }, Qt::QueuedConnection);
    };
    m_thread.reset(QThread::create([work = std::move(work), report] { work(report); }));
    m_thread->setObjectName(QStringLiteral("report"));
    connect(m_thread.get(), &QThread::finished, this, &ReportRunner::onWorkerFinished, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void ReportRunner::onWorkerFinished()
{
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread.reset();
    std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done();
    emit finished();
}
