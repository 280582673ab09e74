#pragma once

// The KV-719 pages' shared preview players: one player per stream address,
// however many views show it. Players are made one after another, watched
// for health, reopened when they stall or fail, stopped in the background.
#include "core/streams/stream_video_player.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTimer;

namespace kelzo::streams {
class StreamEngineRegistry;
}

namespace kelzo::kv719 {

class StreamCacheEntry : public QObject
{
    Q_OBJECT
public:
    // A real entry opens its player at once; a placeholder only holds one.
    StreamCacheEntry(streams::StreamEngineRegistry &engines, const QString &address, const QString &protocol,
                     bool placeholder, QObject *parent = nullptr);
    ~StreamCacheEntry() override;

    QString address() const { return m_address; }
    QString protocol() const { return m_protocol; }
    streams::StreamVideoPlayer *player() const { return m_player.get(); }
    bool isPlaceholder() const { return m_placeholder; }
    bool isDisposed() const { return m_disposed; }
    int refCount() const { return m_refCount; }
    int failedAttempts() const { return m_failedAttempts; }

    void refresh(std::function<void(const QString &)> onRefreshed = {});
    bool isHealthy();
    void dispose();

    static streams::StreamVideoOptions playbackOptions();

private:
    friend class StreamCache;
    void onError(const QString &error);
    void noteFailure();

    QString m_address;
    QString m_protocol;
    std::unique_ptr<streams::StreamVideoPlayer> m_player;
    int m_refCount = 1;
    bool m_disposed = false;
    bool m_placeholder = false;
    QDateTime m_lastPositionUpdate;
    int m_failedAttempts = 0;
    QDateTime m_lastFailure;
};

class StreamCache : public QObject
{
    Q_OBJECT
public:
    explicit StreamCache(streams::StreamEngineRegistry &engines);
    ~StreamCache() override;

    StreamCacheEntry *getOrCreateStream(const QString &address, const QString &protocol);
    void releaseStream(const QString &address);
    StreamCacheEntry *entry(const QString &address) const;
    int size() const { return int(m_entries.size()); }

    // One health-check schedule per cache: a later call starts it over.
    void startHealthChecks();
    void checkStreamHealth();
    void restartAllStreams();
    void stopAllStreams();
    bool healthChecksScheduled() const;

Q_SIGNALS:
    void streamCreated(const QString &address);
    void streamRefreshed(const QString &address);

private:
    void processCreationQueue();
    void createNextStream();
    void remove(const QString &address);

    streams::StreamEngineRegistry &m_engines;
    QList<QPair<QString, QPointer<StreamCacheEntry>>> m_entries;
    QStringList m_queue;
    bool m_creationRun = false;
    QTimer *m_healthStart;
    QTimer *m_healthPeriod;
};

} // namespace kelzo::kv719
