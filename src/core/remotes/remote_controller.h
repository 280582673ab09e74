#pragma once

// The brand-neutral remote control that pages and the remote hub drive: get
// ready, send logical keys, watch the connection, pair again, dispose.
#include "core/remotes/remote_key.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo {

enum class RemoteConnectionState { idle, connecting, awaitingTvApproval, ready, failed };

class RemoteController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual RemoteConnectionState connectionState() const = 0;
    // A short sentence for the user; empty when there is nothing to say.
    virtual QString statusText() const = 0;
    // Connects and pairs if needed. Overlapping calls share one attempt; a
    // failed attempt does not throw: it shows in the state and status text.
    virtual QCoro::Task<> ensureReady() = 0;
    // Throws a RemoteError when the key cannot be delivered.
    virtual QCoro::Task<> send(RemoteKey key) = 0;
    // True after a send that sent nothing because the TV already was in the wanted power state.
    virtual bool lastSendSkipped() const = 0;
    // Forgets the stored pairing and pairs again.
    virtual QCoro::Task<> rePair() = 0;
    // Called once by the owner; no signal follows it.
    virtual QCoro::Task<> dispose() = 0;
    // In `failed`: the last attempt never reached the set (nothing answered
    // at its address), as opposed to a set that answered and did not pair.
    virtual bool tvUnreached() const { return false; }
    // In `failed` after the set refused the pairing: what it said, where it said anything.
    virtual std::optional<QString> refusal() const { return std::nullopt; }

Q_SIGNALS:
    void connectionStateChanged(kelzo::RemoteConnectionState state);
    void statusTextChanged(const QString &text);
};

} // namespace kelzo
