/*
 * Answers icon requests from a hash and starts a detached download on the first ask for an
 * address. The caller gets nothing at first, then hears iconReady and asks again, when the stored
 * pixmap is returned. The entry for an address goes from empty to a pixmap, which is null when the
 * download or the decoding failed.
 */
#include "ui/remotes/roku/roku_icon_cache.h"

#include "core/common/detach.h"
#include "core/services/http/http_client.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kelzo::roku {

namespace {

// The arguments are taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> fetch(QPointer<RokuIconCache> cache, std::shared_ptr<HttpClient> http, QString url,
                    std::function<void(const QPixmap &)> done)
{
    QPixmap pixmap;
    const QByteArray method("GET");
    const QByteArray body;
    HttpOptions options;
    options.responseType = HttpResponseType::bytes;
    const QUrl address(url);
    try {
        const HttpResponse response = co_await HttpClient::send(http, method, address, body, options);
        if (response.statusCode >= 200 && response.statusCode <= 299)
            pixmap.loadFromData(response.body);
    } catch (const std::exception &) {
        // The generic icon stands in; nothing to report.
    }
    // The callback uses the cache without checking it, so it may run only while the cache still
    // exists.
    if (cache)
        done(pixmap);
}

} // namespace

RokuIconCache::RokuIconCache(std::shared_ptr<HttpClient> http, QObject *parent) : QObject(parent), m_http(std::move(http))
{
}

std::optional<QPixmap> RokuIconCache::icon(const QString &url)
{
    const auto it = m_icons.constFind(url);
    if (it != m_icons.constEnd())
        return *it;
    // The empty entry marks a download under way. It goes in before the fetch starts, so a repaint
    // that asks again finds it and starts no second one.
    m_icons.insert(url, std::nullopt);
    QPointer<RokuIconCache> self(this);
    detach(fetch(self, m_http, url,
                 [self, url](const QPixmap &pixmap) {
                     self->m_icons.insert(url, pixmap);
                     Q_EMIT self->iconReady(url);
                 }),
           QStringLiteral("Loading a Roku channel icon"));
    return std::nullopt;
}

QPixmap roundedIcon(const QPixmap &source, int size, int radius, qreal devicePixelRatio)
{
    // A size of 44 at ratio 2 needs 88 pixels a side; with the ratio set, the drawing below still
    // counts in 44.
    QPixmap out(QSize(size, size) * devicePixelRatio);
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, size, size), source);
    return out;
}

} // namespace kelzo::roku
