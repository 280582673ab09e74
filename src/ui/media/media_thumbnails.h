#pragma once

// Pictures of stored layout images, decoded on worker threads at the size
// they are shown, so a long list never holds up the event loop. Thumbnails
// are cached (the most recently used ones, up to a limit); one load per image
// is under way at a time and is shared by everyone who asks.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace kelzo::layout {
class LayoutImageStore;
}

namespace kelzo::media {

// Decodes the file at most `bound` large: scaled to fill and cut to it
// (`cover`), or scaled to fit inside it. A null image for a file that is
// missing, over the store's size limit or not a readable image.
QImage decodeMediaImage(const QString &path, QSize bound, bool cover);

class MediaThumbnails : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCacheLimit = 48;

    MediaThumbnails(layout::LayoutImageStore &store, QSize side, QObject *parent = nullptr);
    // Loads not started yet are dropped; the ones running are waited for.
    ~MediaThumbnails() override;

    // The decoded thumbnail: an image (null when there is none to show), or
    // nothing yet, in which case it is being loaded and `ready` follows.
    std::optional<QImage> thumbnail(const QString &sha, const std::optional<QString> &localRef);
    bool isPending(const QString &sha) const { return m_pending.contains(sha); }
    int cachedCount() const { return int(m_cache.size()); }
    // Loads started since creation; a test reads it to see the cache at work.
    int loadsStarted() const { return m_loadsStarted; }

Q_SIGNALS:
    void ready(const QString &sha);

private:
    layout::LayoutImageStore &m_store;
    QSize m_side;
    QCache<QString, QImage> m_cache;
    QHash<QString, bool> m_pending;
    // Two decoders at most, so a long list leaves the rest of the machine
    // (and the event loop's thread) its share.
    QThreadPool m_pool;
    int m_loadsStarted = 0;
};

// Runs `decode` on a worker of the pool (the global one when none is given)
// and hands its image to `done` on the event loop, unless `context` is gone by then.
void decodeMediaImageLater(QObject *context, std::function<QImage()> decode, std::function<void(QImage)> done,
                           QThreadPool *pool = nullptr);

} // namespace kelzo::media
