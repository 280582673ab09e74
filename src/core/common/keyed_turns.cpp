/*
 * A key present in the table is a held turn and its deque holds the gates of those waiting;
 * dropping a Turn opens the front gate or, with none waiting, erases the key.
 */
#include "core/common/keyed_turns.h"

#include <QCoro/QCoroSignal>

namespace kelzo {

KeyedTurns::Turn::~Turn()
{
    // A moved-from Turn has no table and so passes nothing on.
    if (!m_table)
        return;
    auto it = m_table->find(m_key);
    if (it == m_table->end())
        return;
    if (it->empty()) {
        m_table->erase(it);
        return;
    }
    const std::shared_ptr<TurnGate> next = it->front();
    it->pop_front();
    Q_EMIT next->opened();
}

QCoro::Task<KeyedTurns::Turn> KeyedTurns::acquire(quint64 key)
{
    const std::shared_ptr<Table> table = m_table;
    if (!table->contains(key)) {
        table->insert(key, Waiters{});
        co_return Turn(table, key);
    }
    const auto gate = std::make_shared<TurnGate>();
    (*table)[key].push_back(gate);
    co_await qCoro(gate.get(), &TurnGate::opened);
    co_return Turn(table, key);
}

} // namespace kelzo
