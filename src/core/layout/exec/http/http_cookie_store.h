#pragma once

// The cookies of one HTTP connection, kept across runs in a folder of their
// own: one file readable by the owner only, rewritten on every change. Expired
// cookies are dropped on load and before each save. Without a folder the
// cookies live in memory only.
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QUrl>

namespace kelzo::layout {

class HttpCookieStore : public QNetworkCookieJar
{
public:
    explicit HttpCookieStore(QString folder = QString(), QObject *parent = nullptr);

    // The cookies a request to `url` carries, as one "Cookie" header value;
    // empty when none.
    QByteArray cookieHeaderFor(const QUrl &url) const;
    // Takes the "Set-Cookie" values of a reply to `url`.
    void storeFromReply(const QUrl &url, const QList<QByteArray> &setCookieValues);

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;
    // Forgets every cookie and deletes the file.
    void clear();
    QString folder() const { return m_folder; }

private:
    void load();
    void save() const;
    void dropExpired();
    QString m_folder;
};

} // namespace kelzo::layout
