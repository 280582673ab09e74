#pragma once

// Still pictures fetched over HTTP for the tiles that show them. Each picture
// address is polled once however many viewers show it: viewers subscribe and
// unsubscribe, and the last one to leave stops the polling. The last picture
// of an address stays, so a viewer that comes back shows it at once.
#include "core/streams/still_picture.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>

class QTimer;

namespace kelzo {
class HttpService;
}

namespace kelzo::streams {

// How often a shown still is fetched again, and how long one fetch may take.
inline constexpr int kStillPollPeriod_ms = 5000;
inline constexpr int kStillFetchTimeout_ms = 4000;

class GlobalImageCacheService : public QObject
{
    Q_OBJECT
public:
    explicit GlobalImageCacheService(HttpService &http, QObject *parent = nullptr);
    ~GlobalImageCacheService() override;

    // The latest answer for the address: nothing before the first one.
    StillPicture picture(const QString &address) const;

    // One more viewer: the address is fetched now (unless a picture is held
    // and it already runs at this period) and then every period.
    void startPolling(const QString &address, int period_ms = kStillPollPeriod_ms);
    // One viewer fewer; the last one stops the polling (the picture stays).
    void stopPolling(const QString &address);

    int subscriberCount(const QString &address) const { return m_subscribers.value(address); }
    bool isPolling(const QString &address) const { return m_timers.contains(address); }
    bool isFetching(const QString &address) const { return m_fetching.contains(address); }
    // The addresses polled now.
    QStringList polled() const { return m_timers.keys(); }

Q_SIGNALS:
    // The address's picture or failure changed.
    void pictureChanged(const QString &address);

private:
    void fetchNow(const QString &address);
    QCoro::Task<> fetch(QString address);
    void answer(const QString &address, QByteArray bytes, QString failure);

    HttpService &m_http;
    QHash<QString, StillPicture> m_pictures;
    QHash<QString, QTimer *> m_timers;
    QHash<QString, int> m_subscribers;
    QHash<QString, int> m_periods_ms;
    // One fetch at a time per address: viewers that arrive meanwhile share its answer.
    QSet<QString> m_fetching;
};

} // namespace kelzo::streams
