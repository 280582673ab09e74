#include "core/tools/network_scanner/scanner_page_fetcher.h"

#include "core/tools/network_scanner/http_metadata_parser.h"
#include "core/tools/network_scanner/scan_abort.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace kelzo::scanner {

struct ScannerPageFetcher::Client {
    Client()
    {
        // Device pages on the local network: never through a proxy.
        manager->setProxy(QNetworkProxy::NoProxy);
        manager->setCookieJar(nullptr);
    }
    // Replies may still be in their signal handlers when the last fetch ends:
    // the manager goes on the next turn of the loop.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> manager{
        new QNetworkAccessManager, [](QNetworkAccessManager *m) { m->deleteLater(); }};
};

namespace {

// Collects the start of one reply; settles on the body limit, the end of the
// reply, an error, the gap between two chunks, the whole fetch's deadline or
// the abort.
class PageRead : public QObject
{
    Q_OBJECT
public:
    PageRead(QNetworkReply *reply, int timeout_ms, const ScanAbort *abort)
        : m_reply(reply), m_timeout_ms(std::max(1, timeout_ms))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { settle(false); });
        m_whole.setSingleShot(true);
        connect(&m_whole, &QTimer::timeout, this, [this] { settle(false); });
        m_whole.start(ScannerPageFetcher::kWholeFetchTimeouts * m_timeout_ms);
        connect(reply, &QNetworkReply::sslErrors, this, [reply] { reply->ignoreSslErrors(); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { m_deadline.start(m_timeout_ms); });
        connect(reply, &QNetworkReply::readyRead, this, [this] { take(); });
        connect(reply, &QNetworkReply::finished, this, [this] { finish(); });
        connect(reply, &QObject::destroyed, this, [this] { settle(false); });
        m_deadline.start(m_timeout_ms);
        if (abort)
            connect(abort, &ScanAbort::aborted, this, [this] { settle(false); });
    }

    QCoro::Task<bool> result()
    {
        if (!m_done)
            co_await qCoro(this, &PageRead::settled);
        co_return m_ok;
    }
    const QByteArray &body() const { return m_body; }

Q_SIGNALS:
    void settled();

private:
    void take()
    {
        if (m_done || !m_reply)
            return;
        m_body += m_reply->readAll();
        m_deadline.start(m_timeout_ms);
        if (m_body.size() >= ScannerPageFetcher::kBodyLimit)
            settle(true);
    }
    void finish()
    {
        if (m_done || !m_reply)
            return;
        m_body += m_reply->readAll();
        // An HTTP status of any kind is an answer; a transport error is not.
        settle(m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    }
    void settle(bool ok)
    {
        if (m_done)
            return;
        m_done = true;
        m_ok = ok;
        m_deadline.stop();
        m_whole.stop();
        Q_EMIT settled();
    }

    QPointer<QNetworkReply> m_reply;
    const int m_timeout_ms;
    QTimer m_deadline;
    QTimer m_whole;
    QByteArray m_body;
    bool m_done = false;
    bool m_ok = false;
};

} // namespace

ScannerPageFetcher::ScannerPageFetcher() : m_client(std::make_shared<Client>()) {}

ScannerPageFetcher::~ScannerPageFetcher() = default;

QCoro::Task<HttpMeta> ScannerPageFetcher::fetch(QUrl url, int timeout_ms, const ScanAbort *abort)
{
    if (abort && abort->fired())
        co_return HttpMeta{};
    const std::shared_ptr<Client> client = m_client;
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("User-Agent"), kUserAgent);
    request.setTransferTimeout(0);
    QPointer<QNetworkReply> reply = client->manager->get(request);
    auto read = std::make_unique<PageRead>(reply.data(), timeout_ms, abort);
    const bool ok = co_await read->result();
    HttpMeta meta;
    if (ok && reply) {
        if (reply->hasRawHeader(QByteArrayLiteral("Server"))) {
            const QString server = QString::fromUtf8(reply->rawHeader(QByteArrayLiteral("Server"))).trimmed();
            if (!server.isEmpty())
                meta.server = server;
        }
        // What came after the first 8,192 bytes is not read, however the
        // chunks happened to arrive.
        meta.title = HttpMetadataParser::parseTitle(QString::fromUtf8(read->body().left(kBodyLimit)));
    }
    read.reset();
    if (reply) {
        reply->abort();
        reply->deleteLater();
    }
    co_return meta;
}

} // namespace kelzo::scanner

#include "scanner_page_fetcher.moc"
