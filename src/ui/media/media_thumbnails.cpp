/*
 * Decodes image files on a thread pool and brings the results back to the thread of the object
 * that asked. A request is answered from the cache, or with nothing while a load runs; the
 * finished load fills the cache and then emits ready, so asking again finds the picture. The cache
 * and the pending table are touched only on the owner's thread, never by the workers, and
 * therefore need no lock.
 */
#include "ui/media/media_thumbnails.h"

#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"

#include <QDebug>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace kelzo::media {

QImage decodeMediaImage(const QString &path, QSize bound, bool cover)
{
    const QFileInfo info(path);
    // The file size is tested before the reader opens the file, so an oversized file costs no
    // decoding.
    if (!info.exists() || info.size() < 1 || info.size() > layout::kMaxLayoutImageBytes || bound.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // With a 44×44 bound, a 400×200 picture is scaled to 88×44 for cover and to 44×22
        // otherwise. A very flat picture can round down to a height of 0, which the raise to 1×1
        // below prevents.
        const QSize scaled = full.scaled(bound, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // Never scaled up: a small picture is drawn as it is.
        if (scaled.width() < full.width())
            reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (cover && (image.width() > bound.width() || image.height() > bound.height())) {
        // Cuts the middle part: 88×44 becomes 44×44 starting at x 22. A side shorter than the
        // bound stays as it is, so 30×100 becomes 30×44 from y 28.
        const QSize cut = image.size().boundedTo(bound);
        image = image.copy((image.width() - cut.width()) / 2, (image.height() - cut.height()) / 2, cut.width(), cut.height());
    }
    return image;
}

void decodeMediaImageLater(QObject *context, std::function<QImage()> decode, std::function<void(QImage)> done,
                           QThreadPool *pool)
{
    // The watcher belongs to the context: when the context goes first, the
    // worker still finishes but nobody hears of it.
    auto *watcher = new QFutureWatcher<QImage>(context);
    QObject::connect(watcher, &QFutureWatcher<QImage>::finished, context, [watcher, done = std::move(done)] {
        // Scheduled before the callback runs, so the watcher is released even if done throws.
        // result() rethrows what the worker threw, so the catch below covers decoding too.
        watcher->deleteLater();
        try {
            done(watcher->future().result());
        } catch (const std::exception &error) {
            qWarning().noquote() << "Media: showing a decoded image failed:" << error.what();
        }
    });
    // The future is set after the connection is made, so a very quick decode cannot finish
    // unheard.
    watcher->setFuture(QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), std::move(decode)));
}

MediaThumbnails::MediaThumbnails(layout::LayoutImageStore &store, QSize side, QObject *parent)
    : QObject(parent), m_store(store), m_side(side), m_cache(kCacheLimit)
{
    m_pool.setMaxThreadCount(2);
}

MediaThumbnails::~MediaThumbnails()
{
    // Drops the queued loads; the wait for the running ones happens when m_pool itself is
    // destroyed.
    m_pool.clear();
}

std::optional<QImage> MediaThumbnails::thumbnail(const QString &sha, const std::optional<QString> &localRef)
{
    if (const QImage *cached = m_cache.object(sha))
        return *cached;
    if (m_pending.contains(sha))
        return std::nullopt;
    std::optional<QString> path;
    if (localRef && !localRef->isEmpty()) {
        try {
            path = m_store.getCachedFilePath(*localRef);
        } catch (const std::exception &error) {
            qWarning().noquote() << "Media: reading the image store failed:" << error.what();
        }
    }
    if (!path) {
        // The missing picture is cached as a null image, so repaints do not ask the store again
        // each time. A store that threw ends up here too.
        m_cache.insert(sha, new QImage);
        return QImage();
    }
    m_pending.insert(sha, true);
    ++m_loadsStarted;
    decodeMediaImageLater(
        this, [file = *path, side = m_side] { return decodeMediaImage(file, side, true); },
        [this, sha](QImage image) {
            // Pending is cleared and the cache filled before ready is emitted, because listeners
            // may call thumbnail() at once. A failed decode is cached as a null image as well, so
            // it is not retried at each repaint.
            m_pending.remove(sha);
            m_cache.insert(sha, new QImage(std::move(image)));
            Q_EMIT ready(sha);
        },
        &m_pool);
    return std::nullopt;
}

} // namespace kelzo::media
