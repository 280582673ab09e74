#pragma once

// What a task that fails leaves as text, for tests that check what the user
// or the caller is told.
#include "core/remotes/remote_error.h"
#include "platform/kelzo_exception.h"
#include "support/wait_task.h"

#include <QString>
#include <chrono>
#include <exception>
#include <utility>

namespace kelzo::test {

// A remote's failure as the user reads it; empty when the task ends well.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception &e) {
        return remoteErrorTextForm(e);
    }
    return QString();
}

// The message of the KelzoException the task ends with; "<no error>" when it
// ends well.
template <typename T>
QString readError(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const KelzoException &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// "ok: " and the response of a command that succeeds, otherwise its error
// message.
inline QString outcome(QCoro::Task<QString> task)
{
    try {
        return QStringLiteral("ok: ") + waitTask(std::move(task), std::chrono::milliseconds(20000));
    } catch (const KelzoException &e) {
        return e.message();
    }
}

} // namespace kelzo::test
