#pragma once

// Whether the switches took the writes that one change queued. A write that
// a newer change replaced in the queue before it ran, or that a closing page
// dropped, is not this change's to report and counts as taken.
#include "core/common/command_queue.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

namespace kelzo::vlanswitch {

class QueuedWrites
{
public:
    QueuedWrites();
    ~QueuedWrites();
    QueuedWrites(const QueuedWrites &) = delete;
    QueuedWrites &operator=(const QueuedWrites &) = delete;

    // `write` as the queue is to run it, its result counted here.
    CommandQueue::Action watch(CommandQueue::Action write);
    // Once every watched write has run or was dropped: how many the switch
    // did not take (a write that threw counts as not taken).
    QCoro::Task<int> failures();

    struct Write;

private:
    std::vector<std::shared_ptr<Write>> m_writes;
};

// Queues `write` under `key`, counted in `writes` when that is given.
void queueWrite(CommandQueue &queue, QueuedWrites *writes, const QString &key, CommandQueue::Action write);

} // namespace kelzo::vlanswitch
