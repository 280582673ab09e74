/*
 * Resolves an image path to a file through the image store and announces each change of state with
 * changed(). Listeners then read whether it is loading, has a file or has failed. Each new attempt
 * raises a generation number, and a run that finishes under an older number is dropped.
 */
#include "ui/layout/runtime/layout_online_image.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/layout/images/layout_image_store.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::layout {

LayoutOnlineImage::LayoutOnlineImage(LayoutImageSources sources, QString path, QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_path(std::move(path))
{
    resolve();
}

// An unchanged path does nothing, even after a failure. A new one gets its own single refetch.
void LayoutOnlineImage::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    m_errorRetries = 0;
    resolve();
}

QString LayoutOnlineImage::failureMessage() const
{
    return isLocalLayoutImageRef(m_path) ? QStringLiteral("Failed to load local image")
                                         : QStringLiteral("Failed to load image");
}

void LayoutOnlineImage::resolve()
{
    const int generation = ++m_generation;
    m_loading = true;
    m_failed = false;
    m_filePath.reset();
    // Announced before the run starts, so listeners hear of the loading state ahead of any result.
    Q_EMIT changed();
    detach(run(generation, false), QStringLiteral("LayoutImage: resolving an image"));
}

void LayoutOnlineImage::reportDecodeError()
{
    if (m_loading || m_failed)
        return;
    // A store file that does not decode is removed and fetched once more. A local picture, or a
    // second failure, ends as failed.
    if (m_errorRetries == 0 && !isLocalLayoutImageRef(m_path)) {
        m_errorRetries = 1;
        const int generation = ++m_generation;
        m_loading = true;
        m_filePath.reset();
        Q_EMIT changed();
        detach(run(generation, true), QStringLiteral("LayoutImage: fetching an image again"));
        return;
    }
    m_failed = true;
    m_filePath.reset();
    Q_EMIT changed();
}

QCoro::Task<> LayoutOnlineImage::run(int generation, bool removeFirst)
{
    const QPointer<LayoutOnlineImage> self(this);
    const QPointer<LayoutImageStore> store = m_sources.store;
    const QString path = m_path.trimmed();
    std::optional<QString> file;
    bool fetch = false;
    try {
        if (store) {
            // Without the removal the lookup below could return the same broken file.
            if (removeFirst)
                store->remove(path);
            file = store->getCachedFilePath(path);
            fetch = !file && !isLocalLayoutImageRef(path);
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LayoutImage: image store failed: ") + errorText(e);
    }
    if (fetch)
        file = co_await store->fetchAndCache(path);
    // The object may have been deleted or given another path during the fetch, so self is tested
    // before any member is read.
    if (!self || generation != m_generation)
        co_return;
    m_filePath = file;
    // No store, a store exception and an absent file all end here as a failure.
    m_failed = !file;
    m_loading = false;
    Q_EMIT changed();
}

} // namespace kelzo::layout
