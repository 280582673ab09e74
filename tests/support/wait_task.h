#pragma once

// Runs a task to its end on the event loop, for tests. A task that throws hands
// its exception to the caller at once (QCoro 0.8's own waitFor never returns
// then), and a task that does not end within the time-out throws WaitTimeout
// instead of hanging until the test runner's time-out.
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace kelzo::test {

inline constexpr std::chrono::milliseconds kWaitTaskTimeout{60000};

// How long a test gives an exchange with a fake peer (QTRY_*_WITH_TIMEOUT, an
// idle wait): plenty, so that a loaded two-core machine passes.
inline constexpr int kPeerWait_ms = 15000;

class WaitTimeout : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <typename T>
struct WaitState {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    bool done = false;
    std::exception_ptr error;
    std::optional<Value> value;
    QEventLoop loop;
};

// Kept alive by the state it shares with the waiter, so a task that outlives
// its time-out finishes without touching freed memory.
template <typename T>
QCoro::Task<> runGuarded(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = true;
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

} // namespace detail

template <typename T>
T waitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = kWaitTaskTimeout)
{
    auto state = std::make_shared<detail::WaitState<T>>();
    QCoro::Task<> runner = detail::runGuarded<T>(std::move(task), state);
    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state->loop, [loop = &state->loop] { loop->quit(); });
        timer.start(timeout);
        state->loop.exec();
    }
    if (!state->done) {
        throw WaitTimeout("The awaited task did not end within " + std::to_string(timeout.count()) + " ms");
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace kelzo::test
