#pragma once

// The still pictures of a KV-670's encoders, fetched from each encoder's
// "/capture.jpg" and kept by picture address for as long as the program
// runs. One poller per address, however many previews show it: each preview
// subscribes, and the last one to leave stops the polling. The last picture
// stays, so a preview shown again has one at once.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

class QTimer;

namespace kelzo {
class HttpService;
}

namespace kelzo::kv670 {

class StillCache : public QObject
{
    Q_OBJECT
public:
    explicit StillCache(HttpService &http, QObject *parent = nullptr);
    ~StillCache() override;

    static constexpr int kPeriod_ms = 5000;
    static constexpr int kFetchTimeout_ms = 4000;

    // "http://<ip>/capture.jpg?": what previews of one encoder share; empty for an empty address.
    static QString baseAddress(const QString &ip);

    // The last picture of the address; empty when none, or the last fetch failed.
    QByteArray picture(const QString &base) const { return m_pictures.value(base); }
    // One subscriber more; polls the address every `period_ms` (the latest caller's period wins).
    void subscribe(const QString &base, int period_ms = kPeriod_ms);
    // One subscriber fewer; the last one stops the polling.
    void unsubscribe(const QString &base);
    int subscribers(const QString &base) const;
    // The addresses polled now.
    QStringList polled() const { return m_polls.keys(); }

Q_SIGNALS:
    // A fetch of the address ended: a new picture, or none after a failure.
    void pictureChanged(const QString &base);

private:
    struct Poll
    {
        QTimer *timer = nullptr;
        int subscribers = 0;
        int period_ms = 0;
    };

    void restart(const QString &base, Poll &poll, int period_ms);
    QCoro::Task<void> fetch(QString base);
    void publish(const QString &base, QByteArray picture);

    HttpService &m_http;
    QHash<QString, Poll> m_polls;
    QHash<QString, QByteArray> m_pictures;
};

} // namespace kelzo::kv670
