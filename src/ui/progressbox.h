#pragma once

#include <QString>

class QWidget;

inline const QString DefaultProgressText = QStringLiteral("正在处理中...");

/// Opens the small modeless box shown during long operations, owned by the main window: lets
/// pending events run, pauses 10 to 200 ms while events keep running, then disables the main
/// window. A second call while the box is open only changes its text. `mainWindow` may be
/// null (tests): the box then has no owner and nothing is disabled.
void ShowProgressBox(QWidget *mainWindow, const QString &text = DefaultProgressText);
/// Start-up form: opens the box and disables the main window without the pause.
void OpenProgressBoxAtStart(QWidget *mainWindow, const QString &text);
/// Changes the label of the open box; does nothing when none is open.
void SetProgressBoxText(const QString &text);
/// Closes the box when it is open and enables the main window.
void HideProgressBox(QWidget *mainWindow);

/// The box while it is open, else null (for tests and screenshots).
QWidget *CurrentProgressBox();

/// Shows the box for one operation when `show` is set and closes it on every way out; hide()
/// closes it early (before a message box) and only once.
class ProgressBoxScope final
{
public:
    ProgressBoxScope(QWidget *mainWindow, bool show)
        : m_mainWindow(mainWindow)
        , m_open(show)
    {
        if (m_open)
            ShowProgressBox(m_mainWindow);
    }
    ~ProgressBoxScope() { hide(); }
    ProgressBoxScope(const ProgressBoxScope &) = delete;
    ProgressBoxScope &operator=(const ProgressBoxScope &) = delete;

    void hide()
    {
        if (m_open)
            HideProgressBox(m_mainWindow);
        m_open = false;
    }

private:
    QWidget *m_mainWindow;
    bool m_open;
};
