/*
 * Chains actions through latches: a run waits for the latch of the run before it and releases its
 * own once its action has ended.
 */
#include "core/remotes/remote_send_queue.h"

#include "core/common/signal_latch.h"

#include <QCoro/QCoroSignal>
#include <exception>

namespace kelzo {

RemoteSendQueue::RemoteSendQueue() : m_tail(std::make_shared<SignalLatch>())
{
    // An empty queue looks like one whose last action has finished, so the first run does not
    // wait.
    m_tail->release();
}

QCoro::Task<> RemoteSendQueue::run(Action action)
{
    const std::shared_ptr<SignalLatch> previous = m_tail;
    const auto mine = std::make_shared<SignalLatch>();
    // Installed before waiting, so an action queued meanwhile runs after this one.
    m_tail = mine;
    if (!previous->isReleased())
        co_await qCoro(previous.get(), &SignalLatch::released);
    // Kept until the latch is released: a throw that skipped the release would leave later actions
    // waiting.
    std::exception_ptr failure;
    try {
        QCoro::Task<> running = action();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    mine->release();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> RemoteSendQueue::drain()
{
    const std::shared_ptr<SignalLatch> tail = m_tail;
    if (!tail->isReleased())
        co_await qCoro(tail.get(), &SignalLatch::released);
}

} // namespace kelzo
