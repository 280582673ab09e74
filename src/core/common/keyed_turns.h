#pragma once

// Turns per key: work on one key (a device record, say) runs one after
// another in the order it asked, work on different keys runs freely. The
// holder of a turn passes it on by dropping it, also when it fails.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <deque>
#include <memory>

namespace kelzo {

// Opened when a key's turn passes to its waiter.
class TurnGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

class KeyedTurns
{
    using Waiters = std::deque<std::shared_ptr<TurnGate>>;
    using Table = QHash<quint64, Waiters>;

public:
    class Turn
    {
    public:
        Turn(std::shared_ptr<Table> table, quint64 key) : m_table(std::move(table)), m_key(key) {}
        Turn(Turn &&other) noexcept : m_table(std::move(other.m_table)), m_key(other.m_key) {}
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn &operator=(Turn &&) = delete;
        ~Turn();

    private:
        std::shared_ptr<Table> m_table;
        quint64 m_key = 0;
    };

    // Completes when every turn asked for earlier on this key has been dropped.
    QCoro::Task<Turn> acquire(quint64 key);
    // True while a turn on the key is held or waited for.
    bool busy(quint64 key) const { return m_table->contains(key); }

private:
    std::shared_ptr<Table> m_table = std::make_shared<Table>();
};

} // namespace kelzo
