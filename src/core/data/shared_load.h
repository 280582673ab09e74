#pragma once

// One run of an operation that later callers join instead of starting their
// own: they wait for its end and receive its result or its error.
#include <QCoro/QCoroSignal>
#include <QObject>
#include <exception>
#include <optional>

namespace kelzo {

class SharedRunSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

template <typename T>
struct SharedRun {
    SharedRunSignal signal;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr error;

    void finish(T value)
    {
        result = std::move(value);
        done = true;
        Q_EMIT signal.finished();
    }
    void fail(std::exception_ptr e)
    {
        error = e;
        done = true;
        Q_EMIT signal.finished();
    }
    // Waits for the end of the run; rethrows its error.
    QCoro::Task<T> wait()
    {
        if (!done)
            co_await qCoro(&signal, &SharedRunSignal::finished);
        if (error)
            std::rethrow_exception(error);
        co_return *result;
    }
};

} // namespace kelzo
