#pragma once

// A KV-719 input's preview drawn from the shared stream cache: a loading view
// while the stream is set up, the caller's error view when it fails, and the
// cached player's picture otherwise. Holds one cache reference while it lives.
#include "core/devices/kv719/stream_cache.h"
#include "ui/streams/box_fit.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace kelzo::streams {
class StreamVideoView;
}

namespace kelzo::kv719 {

class CachedStreamWidget : public QWidget
{
    Q_OBJECT
public:
    using ErrorViewFactory = std::function<QWidget *(QWidget *parent)>;

    CachedStreamWidget(const QString &address, const QString &protocol, StreamCache &cache, streams::BoxFit fit,
                       ErrorViewFactory errorView, QWidget *parent = nullptr);
    ~CachedStreamWidget() override;

    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_hasError; }
    QString errorText() const { return m_errorText; }
    StreamCacheEntry *entry() const { return m_entry; }
    // The cache is opening the player again after it failed or stalled.
    bool isReconnecting() const { return m_reconnecting; }
    // The player is playing and its picture is what the view shows.
    bool showsPicture() const;
    // Opens the stream again after it failed; the view shows it loading.
    void retry();

Q_SIGNALS:
    // After every change of what the view shows.
    void shownChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void take(StreamCacheEntry *entry);
    bool entryHasFailed() const;
    void listenToPlayer();
    void rebuild();
    void log(const QString &line) const;

    QString m_address;
    QString m_protocol;
    QPointer<StreamCache> m_cache;
    streams::BoxFit m_fit;
    ErrorViewFactory m_errorViewFactory;
    QPointer<StreamCacheEntry> m_entry;
    QList<QMetaObject::Connection> m_playerConnections;
    bool m_hasError = false;
    QString m_errorText;
    bool m_loading = true;
    bool m_reconnecting = false;

    QWidget *m_loadingView;
    QWidget *m_errorView = nullptr;
    streams::StreamVideoView *m_video = nullptr;
};

} // namespace kelzo::kv719
