#pragma once

// Serialises a device page's slow writes: one operation at a time, 250 ms
// apart, and an operation queued under a key that is still waiting replaces
// the waiting one, so a burst of changes to one target sends only the last.
#include <QList>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>

namespace kelzo {

class CommandQueue : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<bool>()>;

    explicit CommandQueue(QObject *parent = nullptr);
    ~CommandQueue() override;

    // False once disposed; otherwise queues and returns at once.
    bool queueCommand(const QString &key, Action action);
    bool isProcessing() const { return m_processing; }
    int waitingCount() const { return int(m_pending.size()); }
    // Drops the waiting commands; a running one finishes.
    void clear();
    // Final: drops the waiting commands and runs nothing after the current one.
    void dispose();

    static constexpr int kGapMs = 250;

Q_SIGNALS:
    void processingChanged(bool processing);

private:
    struct QueuedCommand
    {
        QString key;
        Action action;
    };
    void startProcessing();
    QCoro::Task<> drain();

    QList<QueuedCommand> m_pending;
    bool m_processing = false;
    bool m_disposed = false;
};

} // namespace kelzo
