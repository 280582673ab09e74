#pragma once

// Starts a coroutine that nobody waits for. Its failure never vanishes: it is
// logged as "<what> failed: <reason>" and handed to `tell`, which lets the
// user know (a page passes a function that shows it in its message bar).
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace kelzo {

using FailureNotice = std::function<void(const QString &message)>;

namespace detail {
QCoro::Task<> runDetached(QCoro::Task<> task, QString what, FailureNotice tell);
void reportDetachedFailure(const QString &what, const QString &reason, const FailureNotice &tell);
} // namespace detail

inline void detach(QCoro::Task<> task, QString what, FailureNotice tell = {})
{
    detail::runDetached(std::move(task), std::move(what), std::move(tell));
}

// A task with a result: the result is dropped, a failure is reported.
template <typename T>
void detach(QCoro::Task<T> task, QString what, FailureNotice tell = {})
{
    detach([](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)),
           std::move(what), std::move(tell));
}

} // namespace kelzo
