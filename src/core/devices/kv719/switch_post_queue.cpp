#include "core/devices/kv719/switch_post_queue.h"

#include "core/common/detach.h"

#include <QPointer>
#include <QCoro/QCoroSignal>

namespace kelzo::kv719 {

namespace {
constexpr int kKeptResults = 64;
}

SwitchPostQueue::SwitchPostQueue(Sender sender, QObject *parent)
    : QObject(parent), m_sender(std::move(sender))
{
}

QCoro::Task<bool> SwitchPostQueue::submit(QString url, QByteArray body)
{
    const quint64 ticket = ++m_lastTicket;
    m_pending = {ticket, std::move(url), std::move(body)};
    m_hasPending = true;
    if (!m_sending)
        detach(drain(), QStringLiteral("KV719: posting to the switch"));

    QPointer<SwitchPostQueue> self(this);
    while (self && m_doneThrough < ticket) {
        co_await qCoro(this, &SwitchPostQueue::posted);
    }
    if (!self)
        co_return false;
    co_return resultFor(ticket);
}

QCoro::Task<void> SwitchPostQueue::drain()
{
    QPointer<SwitchPostQueue> self(this);
    m_sending = true;
    while (m_hasPending) {
        const Pending job = m_pending;
        m_hasPending = false;
        const bool ok = co_await m_sender(job.url, job.body);
        if (!self)
            co_return;
        m_results.insert(job.ticket, ok);
        while (m_results.size() > kKeptResults)
            m_results.erase(m_results.begin());
        m_doneThrough = job.ticket;
        // A waiter woken below may submit again: with nothing left to send
        // this drain ends and the new post starts a drain of its own; with a
        // post waiting, the new one just replaces it.
        const bool more = m_hasPending;
        if (!more)
            m_sending = false;
        Q_EMIT posted(job.ticket, ok);
        if (!self || !more)
            co_return;
    }
    m_sending = false;
}

bool SwitchPostQueue::resultFor(quint64 ticket) const
{
    // The first post at or after the ticket carried its state.
    const auto it = m_results.lowerBound(ticket);
    return it != m_results.end() ? it.value() : false;
}

} // namespace kelzo::kv719
