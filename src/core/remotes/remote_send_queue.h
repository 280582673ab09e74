#pragma once

// Runs a client's actions one after another, in the order they were asked
// for; the caller of each gets its outcome, and a failed action lets the next
// one run all the same.
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace kelzo {

class SignalLatch;

class RemoteSendQueue
{
public:
    using Action = std::function<QCoro::Task<>()>;

    RemoteSendQueue();

    QCoro::Task<> run(Action action);
    // Completes when every action queued so far has finished.
    QCoro::Task<> drain();

private:
    // Released when the last action queued so far has finished.
    std::shared_ptr<SignalLatch> m_tail;
};

} // namespace kelzo
