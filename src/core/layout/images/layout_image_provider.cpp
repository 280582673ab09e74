/*
 * Turns an image path and its source into a file to read, and measures that file's picture in
 * pixels. Assets are resolved by text alone below the asset root, while local and online images go
 * through the image store. The size probe runs this same lookup as a detached coroutine, and the
 * waiter and the probe share a latch that whichever of them ends first releases.
 */
#include "core/layout/images/layout_image_provider.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/layout/images/layout_image_store.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <memory>

namespace kelzo::layout {

namespace {

// Shared ownership lets the detached probe outlive a waiter that has timed out.
struct ProbeState
{
    SignalLatch done;
    std::optional<ImageIntrinsicSize> result;
};

std::optional<ImageIntrinsicSize> readSize(const LayoutImageProvider &provider)
{
    QImageReader reader(provider.filePath);
    QSize size = reader.size();
    // The reader may be unable to tell the size without decoding, so the whole picture is read as
    // a second try.
    if (!size.isValid()) {
        const QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        size = image.size();
    }
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return ImageIntrinsicSize{size.width(), size.height()};
}

QCoro::Task<> runProbe(LayoutImageSources sources, QString path, ImageSource source, std::shared_ptr<ProbeState> state)
{
    try {
        const LayoutImageProvider provider = co_await layoutImageProvider(sources, path, source);
        // A released latch here means that the waiter has given up, so the file is not opened for
        // nothing.
        if (!state->done.isReleased())
            state->result = readSize(provider);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("LayoutImage: size probe failed: ") + errorText(e);
    }
    // Reached after a caught failure too, so the waiter gets its empty result at once instead of
    // sitting out the time-out.
    state->done.release();
}

} // namespace

std::optional<QString> layoutAssetFilePath(const QString &assetRoot, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || assetRoot.isEmpty() || QDir::isAbsolutePath(trimmed) || trimmed.startsWith(QLatin1Char(':')))
        return std::nullopt;
    // Cleaning first folds inner steps: "a/../b" becomes "b" and is accepted, while "a/../../b"
    // becomes "../b" and is refused below.
    const QString cleaned = QDir::cleanPath(trimmed);
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")))
        return std::nullopt;
    return QDir::cleanPath(assetRoot) + QLatin1Char('/') + cleaned;
}

QCoro::Task<LayoutImageProvider> layoutImageProvider(LayoutImageSources sources, QString path, ImageSource source)
{
    const QString trimmed = path.trimmed();
    if (source == ImageSource::asset) {
        // A refused name reads as a missing file, as a missing asset does.
        co_return LayoutImageProvider{LayoutImageProvider::Kind::asset,
                                      layoutAssetFilePath(sources.assetRoot, trimmed).value_or(QString())};
    }
    if (source == ImageSource::online && !isNetworkImagePath(trimmed))
        throw LayoutImageError(QStringLiteral("invalid network path"));
    if (source == ImageSource::local && !isLocalLayoutImageRef(trimmed))
        throw LayoutImageError(QStringLiteral("invalid local image ref"));
    std::optional<QString> file;
    if (sources.store)
        file = sources.store->getCachedFilePath(trimmed);
    // A local image has no address to download from, so a miss in the store is final for it.
    if (!file && source == ImageSource::online && sources.store)
        file = co_await sources.store->fetchAndCache(trimmed);
    if (!file)
        throw LayoutImageError(QStringLiteral("Layout image not cached: ") + trimmed);
    co_return LayoutImageProvider{LayoutImageProvider::Kind::file, *file};
}

QCoro::Task<std::optional<ImageIntrinsicSize>> probeImageIntrinsicSize(LayoutImageSources sources, QString path,
                                                                       ImageSource source,
                                                                       std::chrono::milliseconds timeout)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || (source == ImageSource::online && !isNetworkImagePath(trimmed))
        || (source == ImageSource::local && !isLocalLayoutImageRef(trimmed)))
        co_return std::nullopt;
    // The probe runs on its own; the wait for it ends at the time-out, and a
    // late result lands in a state nobody reads any more.
    const auto state = std::make_shared<ProbeState>();
    detach(runProbe(sources, trimmed, source, state), QStringLiteral("LayoutImage: probing an image size"));
    // The probe starts running when it is called and may have finished already; its signal would
    // not come a second time.
    if (!state->done.isReleased())
        co_await qCoro(&state->done, &SignalLatch::released, timeout);
    if (!state->done.isReleased()) {
        // Tells the probe, should it still be waiting for a download, that its result is no longer
        // wanted.
        state->done.release();
        co_return std::nullopt;
    }
    co_return state->result;
}

} // namespace kelzo::layout
