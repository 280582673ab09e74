#include "core/common/command_queue.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

namespace kelzo {

CommandQueue::CommandQueue(QObject *parent) : QObject(parent) {}

CommandQueue::~CommandQueue() = default;

bool CommandQueue::queueCommand(const QString &key, Action action)
{
    if (m_disposed)
        return false;
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const QueuedCommand &command) { return command.key == key; });
    if (it == m_pending.end()) {
        m_pending.append({key, std::move(action)});
        qInfo().noquote() << QStringLiteral("Queued command %1 (queue size: %2)").arg(key).arg(m_pending.size());
    } else {
        it->action = std::move(action);
        qInfo().noquote() << QStringLiteral("Replaced queued command ") + key;
    }
    startProcessing();
    return true;
}

void CommandQueue::clear()
{
    m_pending.clear();
    qInfo().noquote() << QStringLiteral("Command queue cleared");
}

void CommandQueue::dispose()
{
    m_disposed = true;
    m_pending.clear();
    qInfo().noquote() << QStringLiteral("Command queue disposed");
}

void CommandQueue::startProcessing()
{
    if (m_processing || m_disposed)
        return;
    m_processing = true;
    Q_EMIT processingChanged(true);
    qInfo().noquote() << QStringLiteral("Started command queue processing");
    detach(drain(), QStringLiteral("Running the command queue")); // it holds a guard on this queue
}

QCoro::Task<> CommandQueue::drain()
{
    QPointer<CommandQueue> self(this);
    while (!m_disposed && !m_pending.isEmpty()) {
        const QueuedCommand command = m_pending.takeFirst();
        qInfo().noquote() << QStringLiteral("Processing command %1 (%2 remaining)").arg(command.key).arg(m_pending.size());
        try {
            const bool ok = co_await command.action();
            if (!ok)
                qInfo().noquote() << QStringLiteral("Command %1 failed").arg(command.key);
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("Error executing command %1: %2").arg(command.key, errorText(e));
        } catch (...) {
            qInfo().noquote() << QStringLiteral("Error executing command %1: unknown error").arg(command.key);
        }
        if (!self)
            co_return;
        if (!m_disposed && !m_pending.isEmpty()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(kGapMs));
            if (!self)
                co_return;
        }
    }
    m_processing = false;
    Q_EMIT processingChanged(false);
    if (!m_disposed) {
        qInfo().noquote() << QStringLiteral("Command queue empty, stopped processing");
        if (!m_pending.isEmpty())
            startProcessing();
    }
}

} // namespace kelzo
