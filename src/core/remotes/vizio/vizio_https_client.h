#pragma once

// HTTPS to a Vizio TV: one request per connection, each connection's
// certificate decided by trust on first use. A certificate met for the first
// time is pinned for the client's later connections and reported. Closing
// the client drops the connections it has open at once.
#include "core/remotes/tls_trust.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace kelzo::vizio {

struct VizioHttpReply
{
    int status = 0;
    QByteArray reason;
    QByteArray body;
};

class VizioHttpsClient : public QObject
{
    Q_OBJECT
public:
    VizioHttpsClient(int connectTimeout_ms, std::optional<QString> pinnedCertFingerprint,
                     std::function<void(const QString &fingerprint)> onCertFingerprintSeen, QObject *parent = nullptr);
    ~VizioHttpsClient() override;

    // Below this many bytes a second an answer that has begun is too slow.
    static constexpr int kLowSpeed_Bps = 100;

    // Throws RemoteError: a refused certificate, a socket failure, no
    // connection within the connect time-out, no answer begun within
    // `response_ms` of the request going out, an answer that then stops for
    // as long or comes too slowly (time-outs), or the client closed.
    QCoro::Task<VizioHttpReply> send(QByteArray method, QString host, quint16 port, QByteArray path,
                                     QList<QPair<QByteArray, QByteArray>> headers, QByteArray body, int response_ms);
    void close();
    bool isClosed() const { return m_closed; }
    const std::optional<QString> &pinnedCertFingerprint() const { return m_pinned; }

Q_SIGNALS:
    void closing();

private:
    int m_connectTimeout_ms;
    std::optional<QString> m_pinned;
    std::function<void(const QString &)> m_onSeen;
    bool m_closed = false;
};

} // namespace kelzo::vizio
