#include "core/tools/network_scanner/host_enrichment_probes.h"

#include "core/crypto/certificate_subject.h"
#include "core/tools/network_scanner/scan_abort.h"
#include "core/tools/network_scanner/socket_deadline.h"

#include <QCoro/QCoroSignal>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>

namespace kelzo::scanner {

namespace {

class NameLookup : public QObject
{
    Q_OBJECT
public:
    NameLookup(const QString &ip, const ScanAbort *abort)
    {
        if (abort && abort->fired()) {
            m_info.setError(QHostInfo::UnknownError);
            m_done = true;
            return;
        }
        m_id = QHostInfo::lookupHost(ip, this, [this](const QHostInfo &info) { settle(info); });
        if (abort)
            connect(abort, &ScanAbort::aborted, this, [this] {
                QHostInfo::abortHostLookup(m_id);
                QHostInfo failed(m_id);
                failed.setError(QHostInfo::UnknownError);
                settle(failed);
            });
    }
    QCoro::Task<QHostInfo> result()
    {
        if (!m_done)
            co_await qCoro(this, &NameLookup::found);
        co_return m_info;
    }

Q_SIGNALS:
    void found();

private:
    void settle(const QHostInfo &info)
    {
        if (m_done)
            return;
        m_info = info;
        m_done = true;
        Q_EMIT found();
    }

    QHostInfo m_info{-1};
    int m_id = -1;
    bool m_done = false;
};

} // namespace

QCoro::Task<bool> HostEnrichmentProbes::isPortOpen(QString host, quint16 port, int timeout_ms, const ScanAbort *abort)
{
    QTcpSocket socket;
    const bool open = co_await SocketDeadline::connect(socket, host, port, timeout_ms, abort);
    socket.abort();
    co_return open;
}

QCoro::Task<std::optional<QString>> HostEnrichmentProbes::certificateSubject(QString host, quint16 port, int timeout_ms,
                                                                              const ScanAbort *abort)
{
    QSslSocket socket;
    std::optional<QString> subject;
    if (co_await SocketDeadline::connectEncrypted(socket, host, port, timeout_ms, abort)) {
        const QSslCertificate cert = socket.peerCertificate();
        if (!cert.isNull())
            subject = shorten(crypto::certificateSubjectLine(cert.toDer()));
    }
    socket.abort();
    co_return subject;
}

QCoro::Task<std::optional<QString>> HostEnrichmentProbes::serviceBanner(QString host, quint16 port,
                                                                         int connectTimeout_ms, int readTimeout_ms,
                                                                         const ScanAbort *abort)
{
    QTcpSocket socket;
    std::optional<QString> banner;
    if (co_await SocketDeadline::connect(socket, host, port, connectTimeout_ms, abort)) {
        if (co_await SocketDeadline::readable(socket, readTimeout_ms, abort))
            banner = firstBannerLine(socket.read(64 * 1024));
    }
    socket.abort();
    co_return banner;
}

QCoro::Task<std::optional<QString>> HostEnrichmentProbes::reverseName(QString ip, const ScanAbort *abort)
{
    NameLookup lookup(ip, abort);
    const QHostInfo info = co_await lookup.result();
    if (info.error() != QHostInfo::NoError)
        co_return std::nullopt;
    const QString name = info.hostName().trimmed();
    if (name.isEmpty() || name == ip)
        co_return std::nullopt;
    co_return name;
}

std::optional<QString> HostEnrichmentProbes::shorten(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.size() > kShortLength)
        return trimmed.left(kShortLength) + QStringLiteral("…");
    return trimmed;
}

std::optional<QString> HostEnrichmentProbes::firstBannerLine(const QByteArray &bytes)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r?\\n"));
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return shorten(text.split(lineEnd).first().trimmed());
}

} // namespace kelzo::scanner

#include "host_enrichment_probes.moc"
