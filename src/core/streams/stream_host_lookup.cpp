/*
 * Decides whether a stream's host name can be reached, once from the URL alone and once through
 * the system resolver. streamHostResolves settles blank names, address literals and .local names
 * itself, and hands the rest to a HostLookup whose done signal resumes the coroutine. An answer
 * and a time-out race there, and the first one wins.
 */
#include "core/streams/stream_host_lookup.h"

#include "core/streams/stream_url.h"

#include <QCoro/QCoroSignal>
#include <QHostInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace kelzo::streams {

// A null result means no objection, not that the name resolves. The text carries phrases that
// isPermanentStreamHostError looks for.
std::optional<QString> unresolvableStreamHostReason(const QString &url)
{
    const QString host = QUrl(url.trimmed(), QUrl::StrictMode).host().trimmed();
    if (host.isEmpty() || isIpAddressLiteral(host) || !isMdnsLocalStreamUrl(url))
        return std::nullopt;
    return QStringLiteral("Failed to resolve hostname ") + host + QStringLiteral(": The name does not resolve");
}

namespace {
// Carries one look-up's answer; lives until the answer or the time-out.
class HostLookup : public QObject
{
    Q_OBJECT
public:
    void start(const QString &host, int timeout_ms)
    {
        m_id = QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
            finish(info.error() == QHostInfo::NoError && !info.addresses().isEmpty());
        });
        QTimer::singleShot(timeout_ms, this, [this] {
            // Aborting first keeps a late answer from being delivered.
            QHostInfo::abortHostLookup(m_id);
            finish(false);
        });
    }
Q_SIGNALS:
    void done(bool resolved);

private:
    void finish(bool resolved)
    {
        // The timer still fires if the object outlives its answer, so a second call must not emit
        // again.
        if (m_finished)
            return;
        m_finished = true;
        Q_EMIT done(resolved);
    }
    int m_id = -1;
    bool m_finished = false;
};
} // namespace

QCoro::Task<bool> streamHostResolves(QString host, int timeout_ms)
{
    host = host.trimmed();
    if (host.isEmpty())
        co_return false;
    if (isIpAddressLiteral(host))
        co_return true;
    if (host.toLower().endsWith(QLatin1String(".local")))
        co_return false;
    auto lookup = std::make_unique<HostLookup>();
    HostLookup *raw = lookup.get();
    // Starting from the event loop lets the co_await below connect first; a done emitted before
    // that would be lost.
    QTimer::singleShot(0, raw, [raw, host, timeout_ms] { raw->start(host, timeout_ms); });
    const bool resolved = co_await qCoro(raw, &HostLookup::done);
    co_return resolved;
}

} // namespace kelzo::streams

#include "stream_host_lookup.moc"
