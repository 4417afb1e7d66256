#include "linerunner.h"

#include "ui/progressbox.h"

void LineRunReport::linesStarted() const
{
    emit m_runner->linesStarted();
}

void LineRunReport::progress(const QString &text) const
{
    emit m_runner->progress(text);
}

void LineRunReport::status(const QString &text) const
{
    emit m_runner->statusText(text);
}

void LineRunReport::label(const QString &text) const
{
    emit m_runner->labelText(text);
}

void LineRunReport::rowDone(int row, int outcome, qint64 lineNo) const
{
    emit m_runner->rowDone(row, outcome, lineNo);
}

void LineRunReport::rowRemoved(int row) const
{
    emit m_runner->rowRemoved(row);
}

LineRunner::LineRunner(QObject *parent)
    : QObject(parent)
{
}

LineRunner::~LineRunner()
{
    // The work emits this object's signals: it ends while the object is whole.
    m_thread.wait();
}

bool LineRunner::start(QWidget *mainWindow, Work work, std::function<void()> finish)
{
    if (m_thread.isRunning())
        return false;
    m_box = std::make_unique<ProgressBoxScope>(mainWindow, true);
    // The work's signals are emitted on the worker thread and queued to this thread's
    // receivers; the thread's end is queued after them, so `finish` sees every outcome painted.
    return m_thread.start([this, work = std::move(work)] { work(LineRunReport(this)); },
                          [this, finish = std::move(finish)] {
                              m_box.reset();
                              if (finish)
                                  finish();
                              emit runEnded();
                          });
}

void LineRunner::hideProgress()
{
    if (m_box)
        m_box->hide();
}
