#pragma once

// QCoro::waitFor of QCoro 0.8 never returns when the awaited task throws (the
// exception ends its helper coroutine before the loop is told to quit). This
// form catches inside, waits, and throws the error again in the test.
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

namespace kelzo::test {

template <typename T>
T waitForOrThrow(QCoro::Task<T> task)
{
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        co_return std::nullopt;
    };
    std::optional<T> result = QCoro::waitFor(run());
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void waitForOrThrow(QCoro::Task<> task)
{
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    if (error)
        std::rethrow_exception(error);
}

} // namespace kelzo::test
