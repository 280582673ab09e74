#pragma once

// A remote controller whose state the test sets: it records the keys it is
// sent, counts the calls of its life cycle and fails a send on request.
#include "core/remotes/remote_controller_lifecycle.h"
#include "core/remotes/remote_error.h"

#include <QList>
#include <memory>

namespace kelzo::test {

class FakeRemoteController : public RemoteControllerLifecycle
{
    Q_OBJECT
public:
    // Survives the controller, which its owner deletes after disposal.
    struct Calls {
        int ensureReady = 0;
        int rePair = 0;
        int dispose = 0;
        QList<RemoteKey> sent;
    };

    explicit FakeRemoteController(QObject *parent = nullptr)
        : RemoteControllerLifecycle(parent), m_calls(std::make_shared<Calls>())
    {
    }

    std::shared_ptr<Calls> calls() const { return m_calls; }
    // `unreached`: a failure before the set answered at all.
    void set(RemoteConnectionState state, const QString &status = QString(), bool unreached = false)
    {
        setTvUnreached(unreached);
        setConnectionState(state);
        setStatusText(status);
    }
    // The next sends throw this error.
    std::optional<RemoteError> failSends;

    QCoro::Task<> ensureReady() override
    {
        ++m_calls->ensureReady;
        co_return;
    }
    QCoro::Task<> send(RemoteKey key) override
    {
        m_calls->sent << key;
        if (failSends)
            throw *failSends;
        co_return;
    }
    QCoro::Task<> rePair() override
    {
        ++m_calls->rePair;
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        ++m_calls->dispose;
        co_await markDisposed([]() -> QCoro::Task<> { co_return; });
    }

private:
    std::shared_ptr<Calls> m_calls;
};

} // namespace kelzo::test
