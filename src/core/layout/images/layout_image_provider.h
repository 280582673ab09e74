#pragma once

// Where the picture of an image component is read from: an application asset
// in the shipped data folder, or a file of the layout image store (a local
// image, or an online image downloaded once). And the natural size of such a
// picture, for the editor's aspect lock.
#include "core/layout/model/image_component.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

namespace kelzo::layout {

class LayoutImageStore;

class LayoutImageError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// What the picture of a layout needs from its application instance.
struct LayoutImageSources
{
    QPointer<LayoutImageStore> store;
    // The shipped data folder that asset names are relative to.
    QString assetRoot;
};

struct LayoutImageProvider
{
    enum class Kind { asset, file };
    Kind kind = Kind::file;
    QString filePath;
};

struct ImageIntrinsicSize
{
    int width = 0;
    int height = 0;
    bool operator==(const ImageIntrinsicSize &) const = default;
};

inline constexpr std::chrono::milliseconds kImageProbeTimeout{8000};

// The file of an asset name below the asset root; none for a name that is
// empty, absolute or climbs out of the root (asset names arrive with layouts
// from kits and other instances, and must not reach other files).
std::optional<QString> layoutAssetFilePath(const QString &assetRoot, const QString &name);

// The provider of a path of that source. Throws LayoutImageError: "invalid
// network path", "invalid local image ref", or "Layout image not cached: "
// and the path when the store has nothing and the download gave nothing.
QCoro::Task<LayoutImageProvider> layoutImageProvider(LayoutImageSources sources, QString path, ImageSource source);

// The picture's pixel size, or none for any failure and when nothing has
// come within the time-out (the download included).
QCoro::Task<std::optional<ImageIntrinsicSize>> probeImageIntrinsicSize(LayoutImageSources sources, QString path,
                                                                       ImageSource source,
                                                                       std::chrono::milliseconds timeout = kImageProbeTimeout);

} // namespace kelzo::layout
