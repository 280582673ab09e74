#pragma once

// Sends the full-state posts of one switch one at a time. A post submitted
// while another is on the wire waits; a newer one replaces the waiting one, so
// the switch always ends in the newest state and never sees an older state
// arrive after a newer one.
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>

namespace kelzo::kv719 {

class SwitchPostQueue : public QObject
{
    Q_OBJECT
public:
    // Sends one post and answers whether the switch took it; must not throw.
    using Sender = std::function<QCoro::Task<bool>(QString url, QByteArray body)>;

    explicit SwitchPostQueue(Sender sender, QObject *parent = nullptr);

    // Completes with the outcome of the post that carried this state, or of
    // the newer one that replaced it before it was sent.
    QCoro::Task<bool> submit(QString url, QByteArray body);
    bool isBusy() const { return m_sending; }

Q_SIGNALS:
    void posted(quint64 throughTicket, bool ok);

private:
    QCoro::Task<void> drain();
    bool resultFor(quint64 ticket) const;

    struct Pending
    {
        quint64 ticket = 0;
        QString url;
        QByteArray body;
    };

    Sender m_sender;
    bool m_sending = false;
    bool m_hasPending = false;
    Pending m_pending;
    quint64 m_lastTicket = 0;
    quint64 m_doneThrough = 0;
    QMap<quint64, bool> m_results; // ticket of each finished post -> outcome
};

} // namespace kelzo::kv719
