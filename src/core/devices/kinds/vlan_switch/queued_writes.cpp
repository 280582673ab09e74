#include "core/devices/kinds/vlan_switch/queued_writes.h"

#include "core/common/signal_latch.h"

namespace kelzo::vlanswitch {

struct QueuedWrites::Write
{
    SignalLatch done;
    bool failed = false;
};

namespace {

// Held by every copy of a watched action: when the last goes, the write has
// run or will never run.
struct Settle
{
    explicit Settle(std::shared_ptr<QueuedWrites::Write> w) : write(std::move(w)) {}
    Settle(const Settle &) = delete;
    Settle &operator=(const Settle &) = delete;
    ~Settle() { write->done.release(); }
    std::shared_ptr<QueuedWrites::Write> write;
};

QCoro::Task<bool> runWatched(CommandQueue::Action write, std::shared_ptr<Settle> settle)
{
    bool taken = false;
    try {
        taken = co_await write();
    } catch (...) {
        settle->write->failed = true;
        settle->write->done.release();
        throw;
    }
    settle->write->failed = !taken;
    settle->write->done.release();
    co_return taken;
}

} // namespace

QueuedWrites::QueuedWrites() = default;

QueuedWrites::~QueuedWrites() = default;

CommandQueue::Action QueuedWrites::watch(CommandQueue::Action write)
{
    auto watched = std::make_shared<Write>();
    m_writes.push_back(watched);
    auto settle = std::make_shared<Settle>(watched);
    return [write = std::move(write), settle] { return runWatched(write, settle); };
}

QCoro::Task<int> QueuedWrites::failures()
{
    // The writes stay alive here, whatever happens to the queue meanwhile.
    const std::vector<std::shared_ptr<Write>> writes = m_writes;
    int failed = 0;
    for (const std::shared_ptr<Write> &write : writes) {
        if (!write->done.isReleased())
            co_await qCoro(&write->done, &SignalLatch::released);
        failed += write->failed ? 1 : 0;
    }
    co_return failed;
}

void queueWrite(CommandQueue &queue, QueuedWrites *writes, const QString &key, CommandQueue::Action write)
{
    queue.queueCommand(key, writes ? writes->watch(std::move(write)) : std::move(write));
}

} // namespace kelzo::vlanswitch
