#pragma once

#include <QList>
#include <QString>

/// The processes of this user that run the given executable file (compared by its resolved
/// path), this process excluded.
QList<qint64> FindProgramInstances(const QString &executablePath);

/// Ends the other instances of this program run by this user (SIGTERM), looking again up to
/// 20 times for ones that appear meanwhile. Returns how many were told to end. No other
/// process is touched: not another user's, not another program's of the same name.
int EndOtherProgramInstances();
