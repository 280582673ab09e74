#include "core/streams/global_image_cache_service.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/services/http/http_service.h"

#include <QDebug>
#include <QTimer>

namespace kelzo::streams {

namespace {

void log(const QString &line)
{
    qInfo().noquote() << QStringLiteral("GlobalImageCacheService: ") + line;
}

// The demo device's pictures are its own asset; nothing is fetched for it.
bool isDemoAddress(const QString &address)
{
    return address.startsWith(QLatin1String("http://999.999.999.999"));
}

} // namespace

GlobalImageCacheService::GlobalImageCacheService(HttpService &http, QObject *parent) : QObject(parent), m_http(http)
{
}

GlobalImageCacheService::~GlobalImageCacheService() = default;

StillPicture GlobalImageCacheService::picture(const QString &address) const
{
    return m_pictures.value(address);
}

void GlobalImageCacheService::startPolling(const QString &address, int period_ms)
{
    ++m_subscribers[address];
    QTimer *running = m_timers.value(address);
    if (running && running->isActive() && m_periods_ms.value(address) == period_ms) {
        if (!m_pictures.value(address).holdsPicture())
            fetchNow(address);
        return;
    }
    delete running;
    auto *timer = new QTimer(this);
    timer->setInterval(period_ms);
    connect(timer, &QTimer::timeout, this, [this, address] { fetchNow(address); });
    m_timers.insert(address, timer);
    m_periods_ms.insert(address, period_ms);
    fetchNow(address);
    timer->start();
    log(QStringLiteral("(Re)started polling for %1 every %2 ms").arg(address).arg(period_ms));
}

void GlobalImageCacheService::stopPolling(const QString &address)
{
    const int left = m_subscribers.value(address, 1) - 1;
    m_subscribers.insert(address, left);
    if (left >= 1)
        return;
    delete m_timers.take(address);
    m_periods_ms.remove(address);
    m_subscribers.remove(address);
    log(QStringLiteral("Stopped polling for ") + address);
}

void GlobalImageCacheService::fetchNow(const QString &address)
{
    if (address.isEmpty() || m_fetching.contains(address))
        return;
    if (isDemoAddress(address)) {
        log(QStringLiteral("Skipping fetch for ") + address);
        return;
    }
    m_fetching.insert(address);
    detach(fetch(address), QStringLiteral("Fetching the still picture ") + address);
}

QCoro::Task<> GlobalImageCacheService::fetch(QString address)
{
    QPointer<GlobalImageCacheService> self(this);
    // The changing query keeps every cache on the way from answering.
    const QString url = address + QStringLiteral("cacheBust=") + QString::number(QDateTime::currentMSecsSinceEpoch());
    HttpOptions options;
    options.totalTimeout_ms = kStillFetchTimeout_ms;
    QByteArray bytes;
    QString failure;
    try {
        QCoro::Task<HttpResponse> request = m_http.getBinary(url, options);
        const HttpResponse response = co_await std::move(request);
        if (response.statusCode == 200) {
            bytes = response.body;
            if (bytes.isEmpty())
                failure = QStringLiteral("The answer held no picture");
        } else {
            failure = QStringLiteral("Status: ") + QString::number(response.statusCode);
            log(QStringLiteral("Error fetching %1 - %2").arg(url, failure));
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
        log(QStringLiteral("Exception fetching %1 - %2").arg(url, failure));
    }
    if (!self)
        co_return;
    answer(address, std::move(bytes), std::move(failure));
}

void GlobalImageCacheService::answer(const QString &address, QByteArray bytes, QString failure)
{
    m_fetching.remove(address);
    StillPicture &picture = m_pictures[address];
    picture.bytes = std::move(bytes);
    picture.failure = std::move(failure);
    picture.answeredAt = QDateTime::currentDateTimeUtc();
    Q_EMIT pictureChanged(address);
}

} // namespace kelzo::streams
