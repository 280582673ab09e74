/*
 * Keeps a cookie jar in step with a text file that holds cookies in raw Set-Cookie form, separated
 * by line breaks. The constructor fills the jar from the file, and a change made through
 * setCookiesFromUrl() drops expired cookies and then rewrites the file as a whole.
 * storeFromReply() parses header values and hands them to setCookiesFromUrl(), so both ways in end
 * in the same save. cookieHeaderFor() reads back out and leaves the matching of domain and path to
 * the base class.
 */
#include "core/layout/exec/http/http_cookie_store.h"

#include "platform/file_replace.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

namespace kelzo::layout {

namespace {

const char kCookieFileName[] = "cookies.txt";

} // namespace

HttpCookieStore::HttpCookieStore(QString folder, QObject *parent) : QNetworkCookieJar(parent), m_folder(std::move(folder))
{
    load();
}

void HttpCookieStore::load()
{
    if (m_folder.isEmpty())
        return;
    QFile file(QDir(m_folder).filePath(QLatin1String(kCookieFileName)));
    // A file that cannot be opened, as on a first run, leaves the jar empty without a message.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QList<QNetworkCookie> cookies;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            cookies += QNetworkCookie::parseCookies(line);
    }
    // This fills the jar directly and not through setCookiesFromUrl(), so loading does not write
    // the file.
    setAllCookies(cookies);
    dropExpired();
}

void HttpCookieStore::dropExpired()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> kept;
    // A session cookie has no expiration date, so the date test alone could not keep it.
    for (const QNetworkCookie &cookie : allCookies())
        if (cookie.isSessionCookie() || cookie.expirationDate() > now)
            kept.append(cookie);
    setAllCookies(kept);
}

void HttpCookieStore::save() const
{
    if (m_folder.isEmpty())
        return;
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray text;
    for (const QNetworkCookie &cookie : allCookies()) {
        // The domain is written only when the server gave one; a host-only
        // cookie would otherwise come back valid for sub-domains.
        text += cookie.toRawForm(QNetworkCookie::Full);
        text += '\n';
    }
    // A write that fails keeps the cookies saved before.
    const FileReplaceResult written =
        replaceFileWhole(QDir(m_folder).filePath(QLatin1String(kCookieFileName)), text, FileAccess::ownerOnly);
    if (!written)
        qInfo().noquote() << QStringLiteral("HttpConnectionManager: Failed to save cookies in %1: %2").arg(m_folder, written.reason);
}

QList<QNetworkCookie> HttpCookieStore::cookiesForUrl(const QUrl &url) const
{
    return QNetworkCookieJar::cookiesForUrl(url);
}

bool HttpCookieStore::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    const bool changed = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    // The base class returns false when a reply merely deletes cookies by sending them already
    // expired. The jar has changed all the same, so a non-empty list is enough to save.
    if (changed || !cookies.isEmpty()) {
        dropExpired();
        save();
    }
    return changed;
}

QByteArray HttpCookieStore::cookieHeaderFor(const QUrl &url) const
{
    // Cookies a=1 and b=2 give "a=1; b=2".
    QList<QByteArray> pairs;
    for (const QNetworkCookie &cookie : cookiesForUrl(url))
        pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    return pairs.join("; ");
}

void HttpCookieStore::storeFromReply(const QUrl &url, const QList<QByteArray> &setCookieValues)
{
    QList<QNetworkCookie> cookies;
    for (const QByteArray &value : setCookieValues)
        cookies += QNetworkCookie::parseCookies(value);
    if (!cookies.isEmpty())
        setCookiesFromUrl(cookies, url);
}

void HttpCookieStore::clear()
{
    setAllCookies({});
    if (!m_folder.isEmpty())
        QFile::remove(QDir(m_folder).filePath(QLatin1String(kCookieFileName)));
}

} // namespace kelzo::layout
