/*
 * Runs report work on the runner's worker thread and its closing step back on the runner's thread.
 * Progress texts are queued to the runner and re-emitted as progress only if the runner still
 * exists.
 */
#include "reportrunner.h"

#include <QPointer>

ReportRunner::ReportRunner(QObject *parent)
    : QObject(parent)
{
}

ReportRunner::~ReportRunner() = default;

bool ReportRunner::run(std::function<void(const std::function<void(const QString &)> &)> work,
                       std::function<void()> done)
{
    // Progress texts are posted to this object; once it is gone Qt drops them.
    auto report = [self = QPointer<ReportRunner>(this)](const QString &text) {
        QMetaObject::invokeMethod(self.data(), [self, text] {
            if (self)
                emit self->progress(text);
        }, Qt::QueuedConnection);
    };
    // After the caller's closing step, if any, finished is emitted.
    return m_thread.start([work = std::move(work), report] { work(report); },
                          [this, done = std::move(done)] {
                              if (done)
                                  done();
                              emit finished();
                          });
}
