/*
 * Shows one cached stream as a picture, a loading view or an error view. The view holds one
 * reference on a cache entry; take() attaches an entry and its player, and rebuild() turns
 * m_loading and m_hasError into visible widgets. Signals from the cache and the player change
 * these flags and m_reconnecting. Because take() neither counts references nor shows widgets, its
 * callers settle the reference first and call rebuild() afterwards.
 */
#include "ui/devices/kv719/stream_cached_view.h"

#include "core/streams/stream_url.h"
#include "ui/streams/stream_video_view.h"

#include "ui/base/theme.h"
#include "ui/devices/kv719/stream_modal.h"
#include "ui/widgets/device_text.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {
// After this time the first loading view goes away even if the player has not reported that it
// plays.
constexpr int kLoadingAtMost_ms = 3000;
QString flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// Black at 87 % with a small busy indicator above "Loading <label>...".
class LoadingView : public QWidget
{
public:
    LoadingView(const QString &label, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addStretch();
        auto *spinner = new QProgressBar(this);
        // An empty range makes the bar a busy indicator.
        spinner->setRange(0, 0);
        spinner->setFixedSize(20, 20);
        spinner->setTextVisible(false);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        auto *text = plainLabel(new QLabel(QStringLiteral("Loading ") + label + QStringLiteral("..."), this));
        QFont font = text->font();
        font.setPixelSize(10);
        text->setFont(font);
        setTextRole(text, TextRole::onMedia);
        layout->addWidget(text, 0, Qt::AlignHCenter);
        layout->addStretch();
    }

protected:
    // 255 * 0.87 is 221.85, cut to an alpha of 221.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, int(255 * 0.87))); }
};
} // namespace

CachedStreamWidget::CachedStreamWidget(const QString &address, const QString &protocol, StreamCache &cache,
                                       streams::BoxFit fit, ErrorViewFactory errorView, QWidget *parent)
    : QWidget(parent), m_address(address), m_protocol(protocol), m_cache(&cache), m_fit(fit),
      m_errorViewFactory(std::move(errorView))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Made before take() and rebuild(), since rebuild() uses it without a null check.
    m_loadingView = new LoadingView(protocol, this);
    take(cache.getOrCreateStream(address, protocol));
    log(QStringLiteral("Stream ") + address + QStringLiteral(" - isReused: ") + flag(m_entry->refCount() > 1)
        + QStringLiteral(", isReal: ") + flag(!m_entry->isPlaceholder()) + QStringLiteral(", isPlaceholder: ")
        + flag(m_entry->isPlaceholder()) + QStringLiteral(", isLoading: ") + flag(m_loading));

    connect(&cache, &StreamCache::streamCreated, this, [this](const QString &announced) {
        if (announced != m_address || !m_entry || !m_entry->isPlaceholder() || !m_cache)
            return;
        // The creation run carried this view's reference over to the real entry.
        if (StreamCacheEntry *real = m_cache->entry(m_address)) {
            take(real);
            m_loading = false;
            rebuild();
        }
    });
    connect(&cache, &StreamCache::streamRefreshed, this, [this](const QString &announced) {
        if (announced != QLatin1String("*") && announced != m_address)
            return;
        // Read before the error flag is cleared below, as the reconnecting state depends on it.
        const bool wasDown = m_hasError || m_reconnecting;
        if (announced == QLatin1String("*") && (!m_entry || m_entry->isDisposed()) && m_cache) {
            // The reference on a disposed entry is given back before a new entry is fetched under
            // the same address.
            if (m_entry)
                m_cache->releaseStream(m_address);
            take(m_cache->getOrCreateStream(m_address, m_protocol));
        }
        m_loading = m_entry && m_entry->isPlaceholder();
        // A restart of every stream skips the players that failed too often:
        // those stay failed until their own reopening is announced.
        if (!entryHasFailed()) {
            m_hasError = false;
            m_errorText.clear();
        }
        const bool playing = m_entry && m_entry->player()->state().playing;
        // Example: a failed view hears "*" while its player counts no failures but does not play
        // yet. The error is cleared and wasDown is true, so the view waits as reconnecting. A view
        // that was fine and merely not playing does not enter that state unless its own address is
        // announced.
        m_reconnecting = !m_hasError && !m_loading && !playing && (wasDown || announced == m_address);
        rebuild();
    });
    if (m_loading)
        QTimer::singleShot(kLoadingAtMost_ms, this, [this] {
            m_loading = false;
            rebuild();
        });
    rebuild();
}

CachedStreamWidget::~CachedStreamWidget()
{
    if (m_cache) {
        // Cuts the signals first, so nothing announced during the release reaches a view being
        // destroyed.
        disconnect(m_cache, nullptr, this, nullptr);
        if (m_entry)
            m_cache->releaseStream(m_address);
    }
}

void CachedStreamWidget::log(const QString &line) const
{
    // Lines carry the stream address, so each passes through redactStreamUrl() before it is
    // printed.
    qDebug().noquote() << QStringLiteral("CachedStreamWidget: ") + streams::redactStreamUrl(line);
}

// The entry's player failed and has not played since: a view that starts on
// it, after the failure was reported, shows the failure too.
bool CachedStreamWidget::entryHasFailed() const
{
    // Placeholder and disposed entries are ruled out before the player is asked.
    return m_entry && !m_entry->isPlaceholder() && !m_entry->isDisposed() && m_entry->failedAttempts() > 0
           && !m_entry->player()->state().playing;
}

bool CachedStreamWidget::showsPicture() const
{
    return m_entry && !m_hasError && !m_loading && !m_reconnecting && m_entry->player()->state().playing;
}

void CachedStreamWidget::take(StreamCacheEntry *entry)
{
    m_entry = entry;
    m_loading = entry && entry->isPlaceholder();
    m_reconnecting = false;
    // Sets the error but never clears it: a caller that wants a fresh start resets the flag
    // before.
    if (entryHasFailed()) {
        m_hasError = true;
        m_errorText = QStringLiteral("The stream failed before this view opened.");
    }
    delete m_video;
    m_video = nullptr;
    if (entry) {
        m_video = new streams::StreamVideoView(entry->player(), m_fit, this);
        m_video->setGeometry(rect());
        // At the bottom of the stack, so the loading and error views cover it.
        m_video->lower();
    }
    listenToPlayer();
}

// Listens to the player of the entry the view now shows: after a placeholder
// is replaced, the placeholder's player is gone and would never report.
void CachedStreamWidget::listenToPlayer()
{
    // Without this the handlers of an earlier player could still change the flags that now
    // describe the new one.
    for (const auto &c : std::as_const(m_playerConnections))
        disconnect(c);
    m_playerConnections.clear();
    if (!m_entry)
        return;
    auto *player = m_entry->player();
    m_playerConnections << connect(player, &streams::StreamVideoPlayer::errorOccurred, this, [this](const QString &error) {
        log(QStringLiteral("Stream ") + m_address + QStringLiteral(" encountered error: ") + error);
        m_hasError = true;
        m_errorText = error;
        m_loading = false;
        m_reconnecting = false;
        rebuild();
    });
    m_playerConnections << connect(player, &streams::StreamVideoPlayer::playingChanged, this, [this](bool playing) {
        log(QStringLiteral("Stream ") + m_address + QStringLiteral(" playing state changed to: ") + flag(playing));
        // A stop alone rebuilds nothing, but showsPicture() may now answer differently, so
        // listeners are told.
        if (!playing) {
            Q_EMIT shownChanged();
            return;
        }
        if (m_reconnecting) {
            m_reconnecting = false;
            m_hasError = false;
            m_errorText.clear();
            m_loading = false;
            rebuild();
            log(QStringLiteral("Stream ") + m_address + QStringLiteral(" reconnected"));
        } else if (m_hasError) {
            m_hasError = false;
            m_errorText.clear();
            m_loading = false;
            rebuild();
            log(QStringLiteral("Stream ") + m_address + QStringLiteral(" recovered from error"));
        } else if (m_loading) {
            m_loading = false;
            rebuild();
            log(QStringLiteral("Stream ") + m_address + QStringLiteral(" started playing, hiding loading"));
        } else {
            Q_EMIT shownChanged();
        }
    });
}

void CachedStreamWidget::rebuild()
{
    delete m_errorView;
    m_errorView = nullptr;
    if (m_hasError) {
        log(QStringLiteral("Building error widget for ") + m_address + QStringLiteral(" - Error: ") + m_errorText);
        m_errorView = m_errorViewFactory ? m_errorViewFactory(this) : new QWidget(this);
        if (auto *explained = qobject_cast<StreamErrorView *>(m_errorView)) {
            explained->setReason(m_errorText);
            // Once control returns to the loop: the pressed button goes with the view.
            connect(explained, &StreamErrorView::retryRequested, this,
                    [this] { QTimer::singleShot(0, this, [this] { retry(); }); });
        }
        m_errorView->setGeometry(rect());
        // A child made after its parent is on screen stays hidden until it is shown explicitly.
        m_errorView->show();
    }
    m_loadingView->setVisible(!m_hasError && m_loading);
    m_loadingView->raise();
    // A reconnecting view keeps the video widget visible; only an error or loading hides it.
    if (m_video)
        m_video->setVisible(!m_hasError && !m_loading);
    Q_EMIT shownChanged();
}

void CachedStreamWidget::retry()
{
    if (!m_cache)
        return;
    log(QStringLiteral("Retrying stream ") + m_address);
    m_hasError = false;
    m_errorText.clear();
    m_reconnecting = false;
    // True when no other view shares the entry. With a count of 1 the release below drops the last
    // reference; with a count of 3 the entry stays and its player is reopened for the other two
    // holders as well.
    const bool own = m_entry && !m_entry->isPlaceholder() && m_entry->refCount() == 1;
    if (!m_entry || m_entry->isDisposed() || own) {
        // A fresh entry starts with no failures counted against it.
        if (m_entry && m_cache->entry(m_address) == m_entry)
            m_cache->releaseStream(m_address);
        take(m_cache->getOrCreateStream(m_address, m_protocol));
    } else if (!m_entry->isPlaceholder()) {
        // Shared with other views: its player opens the address again.
        m_entry->player()->stop();
        m_entry->player()->open(m_address, StreamCacheEntry::playbackOptions());
    }
    // Set after take(), which overwrites the flag. For a placeholder nothing is reopened above,
    // and the view just goes back to loading.
    m_loading = true;
    rebuild();
}

// The three children overlap and no layout places them; the error view and the video can be null.
void CachedStreamWidget::resizeEvent(QResizeEvent *)
{
    m_loadingView->setGeometry(rect());
    if (m_errorView)
        m_errorView->setGeometry(rect());
    if (m_video)
        m_video->setGeometry(rect());
}

} // namespace kelzo::kv719
