#pragma once

#include <QDialog>

struct AppContext;
class QLineEdit;

/// "解除软件锁定": keeps the program locked until the password typed at the last login is
/// typed again. Accepted when unlocked; closing it asks whether the program should end.
class UnlockWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnlockWindow)

public:
    UnlockWindow(AppContext &context, QWidget *owner);
    ~UnlockWindow() override;

    /// True when the user chose to end the program instead of unlocking.
    bool exitRequested() const { return m_exitRequested; }

    /// "解锁(&U)" and Enter in the password field.
    void unlockClicked();
    /// The close box and Escape (QDialog turns both into reject()): asks before ending the
    /// program; No keeps the window open.
    void reject() override;

private:
    bool confirmExit();

    AppContext &m_context;
    QLineEdit *m_password = nullptr;
    bool m_exitRequested = false;
};
