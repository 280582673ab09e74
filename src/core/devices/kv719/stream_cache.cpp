/*
 * Keeps one player per stream address and counts its users: getOrCreateStream takes a reference,
 * releaseStream gives one back, and the last release disposes of the entry. The first address
 * opens at once; while other entries exist, a new address gets a placeholder and a place in a
 * queue. createNextStream works through that queue with a pause between streams and announces each
 * real entry with streamCreated. Player errors raise an entry's failure count, by which the
 * periodic health check decides whether to refresh the entry or remove it.
 */
#include "core/devices/kv719/stream_cache.h"

#include "core/streams/stream_engine_registry.h"
#include "core/streams/stream_url.h"

#include <QDebug>
#include <QTimer>

namespace kelzo::kv719 {

namespace {
constexpr int kCreationStep_ms = 500;
constexpr int kReopenDelay_ms = 500;
constexpr int kHealthStart_ms = 5000;
constexpr int kHealthPeriod_ms = 10000;
// Failures add up until a refresh reopens the stream. From 3 on, a refresh is refused for five
// minutes after the latest one; from 5 on, the health check removes the entry.
constexpr int kDeadAfterFailures = 5;
constexpr int kSkipRefreshFailures = 3;
constexpr qint64 kSkipRefreshWindow_s = 5 * 60;
constexpr qint64 kStuckAfter_s = 30;

// Messages carry stream addresses, so the whole line goes through redactStreamUrl before it is
// written.
void log(const QString &line)
{
    qDebug().noquote() << QStringLiteral("StreamCache: ") + streams::redactStreamUrl(line);
}
QString flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

streams::StreamVideoOptions StreamCacheEntry::playbackOptions()
{
    streams::StreamVideoOptions options;
    options.userAgent = QStringLiteral("KV-719-Controller/1.0");
    return options;
}

StreamCacheEntry::StreamCacheEntry(streams::StreamEngineRegistry &engines, const QString &address,
                                   const QString &protocol, bool placeholder, QObject *parent)
    : QObject(parent), m_address(address), m_protocol(protocol), m_placeholder(placeholder),
      m_lastPositionUpdate(QDateTime::currentDateTime()), m_lastFailure(QDateTime::currentDateTime())
{
    // A placeholder's player is neither connected nor opened, so its failure count stays 0.
    m_player = engines.createPlayer();
    if (placeholder)
        return;
    log(QStringLiteral("Creating entry for ") + address + QStringLiteral(" (") + protocol + QLatin1Char(')'));
    auto *p = m_player.get();
    connect(p, &streams::StreamVideoPlayer::errorOccurred, this, &StreamCacheEntry::onError);
    connect(p, &streams::StreamVideoPlayer::playingChanged, this, [this](bool v) {
        log(QStringLiteral("Stream ") + m_address + QStringLiteral(" playing state: ") + flag(v));
    });
    connect(p, &streams::StreamVideoPlayer::bufferingChanged, this, [this](bool v) {
        log(QStringLiteral("Stream ") + m_address + QStringLiteral(" buffering state: ") + flag(v));
    });
    connect(p, &streams::StreamVideoPlayer::completedChanged, this, [this](bool v) {
        log(QStringLiteral("Stream ") + m_address + QStringLiteral(" completed state: ") + flag(v));
    });
    // isHealthy() tells a stuck stream by the age of this time. The constructor sets it too, so a
    // stream that has only just started does not count as stuck.
    connect(p, &streams::StreamVideoPlayer::positionChanged, this,
            [this] { m_lastPositionUpdate = QDateTime::currentDateTime(); });
    log(QStringLiteral("Opening ") + address);
    p->open(address, playbackOptions());
}

StreamCacheEntry::~StreamCacheEntry()
{
    dispose();
}

// The explanations only add log lines, and the first needle found in the text wins. Whatever the
// text, the error counts as one failure; reopening is left to the next health check or restart.
void StreamCacheEntry::onError(const QString &error)
{
    log(m_protocol + QStringLiteral(" Stream error for ") + m_address + QStringLiteral(": ") + error);
    static const QList<QPair<const char *, QStringList>> explanations = {
        {"Failed to recognize file format",
         {"RTSP format error - this usually means:", "1. Stream source is not active/streaming",
          "2. RTSP URL path is incorrect", "3. Stream format not supported by the video engine",
          "4. Authentication required but not provided", "5. RTSP server is running but returning invalid data",
          "6. Network device responding but RTSP service down"}},
        {"No route to host", {"Network error - host unreachable (server completely down)"}},
        {"Connection refused", {"Connection error - RTSP server not responding (port closed)"}},
        {"timeout", {"Timeout error - server not responding in time"}},
        {"Connection reset", {"Connection reset - server closed connection"}},
    };
    for (const auto &[needle, lines] : explanations)
        if (error.contains(QLatin1String(needle))) {
            for (const QString &line : lines)
                log(line);
            break;
        }
    noteFailure();
    log(QStringLiteral("Stream error detected for ") + m_address + QStringLiteral(" - failed attempts: ")
        + QString::number(m_failedAttempts));
}

void StreamCacheEntry::noteFailure()
{
    ++m_failedAttempts;
    m_lastFailure = QDateTime::currentDateTime();
}

// Disposed entries, placeholders and entries with 5 or more failures are unhealthy outright.
// Otherwise the player has to be playing or buffering. The position is judged only while playing,
// so buffering passes however long it lasts.
bool StreamCacheEntry::isHealthy()
{
    if (m_disposed || m_placeholder || m_failedAttempts >= kDeadAfterFailures)
        return false;
    const auto &state = m_player->state();
    log(QStringLiteral("Health check for ") + m_address + QStringLiteral(" - playing: ") + flag(state.playing)
        + QStringLiteral(", buffering: ") + flag(state.buffering) + QStringLiteral(", completed: ") + flag(state.completed));
    bool positionHealthy = true;
    if (state.playing) {
        const qint64 age_s = m_lastPositionUpdate.secsTo(QDateTime::currentDateTime());
        // In whole seconds: an update 30 s old still passes, one 31 s old means stuck.
        positionHealthy = age_s <= kStuckAfter_s;
        if (!positionHealthy)
            log(QStringLiteral("Stream ") + m_address + QStringLiteral(" position hasn't updated for ")
                + QString::number(age_s) + QStringLiteral("s - may be stuck"));
    }
    const bool healthy = (state.playing || state.buffering) && positionHealthy;
    if (!healthy)
        log(QStringLiteral("Stream ") + m_address + QStringLiteral(" is unhealthy - playing: ") + flag(state.playing)
            + QStringLiteral(", buffering: ") + flag(state.buffering) + QStringLiteral(", completed: ")
            + flag(state.completed) + QStringLiteral(", positionHealthy: ") + flag(positionHealthy));
    return healthy;
}

// Stops the player and opens the same address again half a second later. onRefreshed runs once the
// open has been requested, not when pictures arrive, and does not run if the refresh is refused or
// the entry is disposed of meanwhile.
void StreamCacheEntry::refresh(std::function<void(const QString &)> onRefreshed)
{
    if (m_disposed || m_placeholder)
        return;
    // Three failures with the last one 4 minutes ago are refused; after 5 minutes the same entry
    // may try again.
    if (m_failedAttempts >= kSkipRefreshFailures
        && m_lastFailure.secsTo(QDateTime::currentDateTime()) < kSkipRefreshWindow_s) {
        log(QStringLiteral("Skipping refresh for ") + m_address + QStringLiteral(" - too many recent failures (")
            + QString::number(m_failedAttempts) + QStringLiteral(" attempts)"));
        return;
    }
    log(QStringLiteral("Refreshing stream for ") + m_address + QStringLiteral(" (attempt ")
        + QString::number(m_failedAttempts + 1) + QLatin1Char(')'));
    m_player->stop();
    // Deleting the entry cancels this timer. The m_disposed test covers the time between dispose()
    // and the deferred deletion, when the player must not be opened again.
    QTimer::singleShot(kReopenDelay_ms, this, [this, onRefreshed] {
        if (m_disposed)
            return;
        m_player->open(m_address, playbackOptions());
        // Reopening clears the count, so it takes five new failures before the health check gives
        // the stream up.
        m_failedAttempts = 0;
        if (onRefreshed)
            onRefreshed(m_address);
    });
}

// Runs twice for a removed entry, once before the deferred deletion and again from the destructor,
// so the second call has to do nothing.
void StreamCacheEntry::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_player->dispose();
    log(QStringLiteral("Disposed stream for ") + m_address);
}

StreamCache::StreamCache(streams::StreamEngineRegistry &engines) : m_engines(engines)
{
    m_healthStart = new QTimer(this);
    m_healthStart->setSingleShot(true);
    m_healthPeriod = new QTimer(this);
    m_healthPeriod->setInterval(kHealthPeriod_ms);
    // The first check comes about 15 s after startHealthChecks(): the 5 s start delay, then one
    // full 10 s period.
    connect(m_healthStart, &QTimer::timeout, this, [this] { m_healthPeriod->start(); });
    connect(m_healthPeriod, &QTimer::timeout, this, [this] {
        // An empty cache ends the schedule. Adding a stream later does not resume it; that takes
        // another startHealthChecks().
        if (m_entries.isEmpty())
            m_healthPeriod->stop();
        else
            checkStreamHealth();
    });
}

StreamCache::~StreamCache()
{
    // Entries already off the list and waiting for deleteLater() are children of the cache, so the
    // QObject destructor deletes them.
    for (auto &[address, entry] : m_entries)
        delete entry;
}

StreamCacheEntry *StreamCache::entry(const QString &address) const
{
    // Addresses have to match exactly. An entry whose object is gone reads as null, the same as an
    // unknown address.
    for (const auto &[a, e] : m_entries)
        if (a == address)
            return e;
    return nullptr;
}

// Each call takes one reference, to be given back with releaseStream(). The result may be a
// placeholder, which is deleted after the real entry replaces it, so its holder has to look the
// address up again on streamCreated.
StreamCacheEntry *StreamCache::getOrCreateStream(const QString &address, const QString &protocol)
{
    // An existing entry keeps the protocol of its first request; the one passed now is ignored.
    if (StreamCacheEntry *existing = entry(address)) {
        ++existing->m_refCount;
        log(QStringLiteral("Reusing existing stream for ") + address + QStringLiteral(" (refCount: ")
            + QString::number(existing->m_refCount) + QStringLiteral(", isPlaceholder: ") + flag(existing->m_placeholder)
            + QLatin1Char(')'));
        return existing;
    }
    // The list can be empty while a creation run is still going, so the run is tested as well;
    // otherwise a stream could open in the middle of the pause between two others.
    if (!m_entries.isEmpty() || m_creationRun) {
        // An address released while waiting is still in the queue. If it is requested again, that
        // old place serves the new placeholder.
        if (!m_queue.contains(address)) {
            m_queue.append(address);
            log(QStringLiteral("Queued stream creation for ") + address + QStringLiteral(" (queue length: ")
                + QString::number(m_queue.size()) + QLatin1Char(')'));
        }
        auto *placeholder = new StreamCacheEntry(m_engines, address, protocol, true, this);
        m_entries.append({address, placeholder});
        processCreationQueue();
        return placeholder;
    }
    log(QStringLiteral("Creating first stream immediately for ") + address);
    auto *real = new StreamCacheEntry(m_engines, address, protocol, false, this);
    m_entries.append({address, real});
    // Emitted before the return, so a directly connected listener runs before the caller has the
    // pointer.
    Q_EMIT streamCreated(address);
    return real;
}

void StreamCache::processCreationQueue()
{
    // A run in progress picks up newly queued addresses by itself.
    if (m_creationRun || m_queue.isEmpty())
        return;
    m_creationRun = true;
    // Start on the next turn of the loop: the caller has to hold the placeholder and listen for its replacement
    // before the real entry is announced.
    QTimer::singleShot(0, this, [this] { createNextStream(); });
}

// Turns the longest-waiting placeholder into a real entry, then schedules itself again. With three
// addresses waiting, the streams open at about 0, 500 and 1000 ms, and the call at 1500 ms finds
// the queue empty and ends the run.
void StreamCache::createNextStream()
{
    if (m_queue.isEmpty()) {
        m_creationRun = false;
        return;
    }
    const QString address = m_queue.takeFirst();
    StreamCacheEntry *placeholder = entry(address);
    // Releasing a placeholder leaves its address in the queue; such an address is skipped without
    // a pause.
    if (!placeholder || !placeholder->m_placeholder) {
        createNextStream();
        return;
    }
    log(QStringLiteral("Creating stream for ") + address + QStringLiteral(" (") + QString::number(m_queue.size())
        + QStringLiteral(" remaining)"));
    // The real entry takes over the count, so that two views which shared the placeholder still
    // need two releases.
    const int refCount = placeholder->m_refCount;
    const QString protocol = placeholder->m_protocol;
    placeholder->dispose();
    placeholder->deleteLater();
    auto *real = new StreamCacheEntry(m_engines, address, protocol, false, this);
    real->m_refCount = refCount;
    // The list has to hold the real entry before streamCreated goes out, so that a listener
    // looking up the address gets it and not the placeholder.
    for (auto &item : m_entries)
        if (item.first == address)
            item.second = real;
    Q_EMIT streamCreated(address);
    log(QStringLiteral("Created real stream for ") + address + QStringLiteral(" with refCount: ") + QString::number(refCount));
    QTimer::singleShot(kCreationStep_ms, this, [this] { createNextStream(); });
}

// An unknown address is ignored, which also covers a holder whose stream the health check has
// already removed.
void StreamCache::releaseStream(const QString &address)
{
    StreamCacheEntry *e = entry(address);
    if (!e)
        return;
    if (--e->m_refCount > 0)
        return;
    log(QStringLiteral("Disposing stream for ") + address);
    remove(address);
}

void StreamCache::remove(const QString &address)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == address) {
            StreamCacheEntry *e = m_entries[i].second;
            // Off the list first, so lookups no longer find the entry while it is disposed of. The
            // object itself lasts until control is back in the event loop.
            m_entries.removeAt(i);
            if (e) {
                e->dispose();
                e->deleteLater();
            }
            return;
        }
}

void StreamCache::startHealthChecks()
{
    // Each resume calls this again; the schedule starts over rather than adding a second one.
    m_healthPeriod->stop();
    m_healthStart->start(kHealthStart_ms);
}

bool StreamCache::healthChecksScheduled() const
{
    return m_healthStart->isActive() || m_healthPeriod->isActive();
}

void StreamCache::checkStreamHealth()
{
    log(QStringLiteral("Starting health check for ") + QString::number(m_entries.size()) + QStringLiteral(" streams"));
    QStringList unhealthy;
    // A copy, because remove() changes m_entries during the loop.
    const auto snapshot = m_entries;
    for (const auto &[address, e] : snapshot) {
        if (!e)
            continue;
        if (e->m_failedAttempts < kDeadAfterFailures) {
            // Placeholders land in this list too, but refresh() returns at once for them.
            if (!e->isHealthy()) {
                unhealthy << address;
                log(QStringLiteral("Stream ") + address + QStringLiteral(" is unhealthy - state: ")
                    + (e->m_player->state().playing ? QStringLiteral("playing") : QStringLiteral("not playing"))
                    + QStringLiteral(", buffering: ") + flag(e->m_player->state().buffering));
            }
        } else {
            log(QStringLiteral("Stream ") + address + QStringLiteral(" is dead (") + QString::number(e->m_failedAttempts)
                + QStringLiteral(" failed attempts) - disposing"));
            remove(address);
        }
    }
    if (unhealthy.isEmpty()) {
        log(QStringLiteral("All ") + QString::number(m_entries.size()) + QStringLiteral(" streams are healthy"));
        return;
    }
    log(QStringLiteral("Found ") + QString::number(unhealthy.size()) + QStringLiteral(" unhealthy streams, reconnecting..."));
    log(QStringLiteral("Unhealthy streams: ") + unhealthy.join(QStringLiteral(", ")));
    for (const QString &address : unhealthy) {
        log(QStringLiteral("About to refresh unhealthy stream: ") + address);
        if (StreamCacheEntry *e = entry(address))
            e->refresh([this](const QString &a) { Q_EMIT streamRefreshed(a); });
    }
}

void StreamCache::restartAllStreams()
{
    log(QStringLiteral("Restarting all ") + QString::number(m_entries.size()) + QStringLiteral(" streams"));
    // Each reopened stream reports its own address about half a second later; the "*" below goes
    // out before any of them has reopened.
    for (const auto &[address, e] : m_entries)
        if (e && !e->m_placeholder && !e->m_disposed)
            e->refresh([this](const QString &a) { Q_EMIT streamRefreshed(a); });
    Q_EMIT streamRefreshed(QStringLiteral("*"));
}

void StreamCache::stopAllStreams()
{
    log(QStringLiteral("Stopping all ") + QString::number(m_entries.size()) + QStringLiteral(" streams"));
    // Entries keep their reference and failure counts, so restartAllStreams() can work on the same
    // entries later.
    for (const auto &[address, e] : m_entries)
        if (e && !e->m_placeholder && !e->m_disposed)
            e->m_player->stop();
}

} // namespace kelzo::kv719
