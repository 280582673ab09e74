#pragma once

// Reads the start of a device's web page for its title and server header.
// It accepts whatever certificate the device presents, which is safe only
// because it sends nothing but a plain GET: no login, no cookie, no secret.
// That trust stays inside this fetcher.
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kelzo::scanner {

class ScanAbort;

struct HttpMeta {
    std::optional<QString> title;
    std::optional<QString> server;
    bool operator==(const HttpMeta &) const = default;
};

class ScannerPageFetcher
{
public:
    static inline const QByteArray kUserAgent = QByteArrayLiteral("Kelzo-Control-Scanner/1.0");
    // Reading stops once this much has come; the title is looked for in this much only.
    static constexpr qsizetype kBodyLimit = 8192;
    // The whole fetch ends after this many time-outs, however steadily the
    // host keeps sending: a byte every half second would hold it for an hour.
    static constexpr int kWholeFetchTimeouts = 4;

    ScannerPageFetcher();
    ~ScannerPageFetcher();
    ScannerPageFetcher(const ScannerPageFetcher &) = delete;
    ScannerPageFetcher &operator=(const ScannerPageFetcher &) = delete;

    // GET of the URL. timeout_ms bounds the wait for the response head and
    // each wait between two chunks of the body, kWholeFetchTimeouts of it the
    // whole fetch. Any error or time-out, or the abort firing, gives the empty
    // result; the status code is not looked at.
    QCoro::Task<HttpMeta> fetch(QUrl url, int timeout_ms, const ScanAbort *abort = nullptr);

private:
    struct Client;
    std::shared_ptr<Client> m_client;
};

} // namespace kelzo::scanner
