#include "core/devices/kv670/still_cache.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/devices/kv670/commands.h"
#include "core/services/http/http_service.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace kelzo::kv670 {

namespace {

const QLatin1String kPrefix("GlobalImageCacheService: ");
const QLatin1String kDemoBase("http://999.999.999.999");

void logLine(const QString &text)
{
    qInfo().noquote() << kPrefix + text;
}

} // namespace

StillCache::StillCache(HttpService &http, QObject *parent) : QObject(parent), m_http(http) {}

StillCache::~StillCache() = default;

QString StillCache::baseAddress(const QString &ip)
{
    const QString address = Commands::previewUrl(ip, PreviewType::jpg) + QLatin1Char('?');
    return address.contains(QLatin1String("///")) ? QString() : address;
}

int StillCache::subscribers(const QString &base) const
{
    return m_polls.value(base).subscribers;
}

void StillCache::subscribe(const QString &base, int period_ms)
{
    if (base.isEmpty())
        return;
    Poll &poll = m_polls[base];
    ++poll.subscribers;
    if (poll.timer && poll.timer->isActive() && poll.period_ms == period_ms) {
        if (m_pictures.value(base).isEmpty())
            detach(fetch(base), QStringLiteral("KV670: a still"));
        return;
    }
    restart(base, poll, period_ms);
}

void StillCache::restart(const QString &base, Poll &poll, int period_ms)
{
    delete poll.timer;
    poll.timer = new QTimer(this);
    poll.period_ms = period_ms;
    connect(poll.timer, &QTimer::timeout, this, [this, base] { detach(fetch(base), QStringLiteral("KV670: a still")); });
    poll.timer->start(period_ms);
    detach(fetch(base), QStringLiteral("KV670: a still"));
    logLine(QStringLiteral("(Re)started polling for %1 every %2 ms").arg(base).arg(period_ms));
}

void StillCache::unsubscribe(const QString &base)
{
    if (base.isEmpty())
        return;
    const auto it = m_polls.find(base);
    if (it == m_polls.end())
        return;
    if (--it->subscribers > 0)
        return;
    delete it->timer;
    m_polls.erase(it);
    logLine(QStringLiteral("Stopped polling for ") + base);
}

QCoro::Task<void> StillCache::fetch(QString base)
{
    QPointer<StillCache> self(this);
    if (base.startsWith(kDemoBase)) {
        logLine(QStringLiteral("Skipping fetch for ") + base);
        co_return;
    }
    // A changing query keeps every cache on the way from answering.
    const QString url = base + QStringLiteral("cacheBust=") + QString::number(QDateTime::currentMSecsSinceEpoch());
    HttpOptions options;
    options.responseType = HttpResponseType::Bytes;
    options.totalTimeout_ms = kFetchTimeout_ms;
    options.receiveTimeout_ms = kFetchTimeout_ms;
    QByteArray picture;
    try {
        const HttpResponse response = co_await m_http.getBinary(url, options);
        if (response.statusCode == 200)
            picture = response.body;
        else
            logLine(QStringLiteral("Error fetching %1 - Status: %2").arg(url).arg(response.statusCode));
    } catch (const std::exception &error) {
        logLine(QStringLiteral("Exception fetching %1 - %2").arg(url, errorText(error)));
    }
    if (self)
        publish(base, std::move(picture));
}

void StillCache::publish(const QString &base, QByteArray picture)
{
    m_pictures.insert(base, std::move(picture));
    Q_EMIT pictureChanged(base);
}

} // namespace kelzo::kv670
