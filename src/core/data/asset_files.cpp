/*
 * Reads shipped data files by their name under the data folder and images from paths the user
 * picks, each whole into memory. How a failure shows depends on the function: fromAsset logs it
 * and returns nothing, readTextAsset throws, and loadHtmlAsset returns an empty text. The image
 * functions build on one another, from the picker through readPicked to the bare bytes, and an
 * absent result covers cancelling as well as failing.
 */
#include "core/data/asset_files.h"

#include "platform/app_paths.h"
#include "platform/file_replace.h"
#include "platform/kelzo_exception.h"
#include "platform/platform_services.h"
#include "platform/services.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace kelzo {

// The source is opened before the target is touched, so a missing data file leaves an older copy
// in place.
std::optional<QString> fromAsset(const AppPaths &paths, const QString &assetPath, const QString &fileName)
{
    QFile source(paths.dataFile(assetPath));
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "fromAsset error: cannot read " + assetPath + ": " + source.errorString();
        return std::nullopt;
    }
    const QString target = paths.documents() + u'/' + fileName;
    // A copy that cannot be written whole leaves the older copy as it was.
    const FileReplaceResult written = replaceFileWhole(target, source.readAll());
    if (!written) {
        qWarning().noquote() << "fromAsset error: cannot write " + target + ": " + written.reason;
        return std::nullopt;
    }
    return target;
}

QString readTextAsset(const AppPaths &paths, const QString &assetPath)
{
    QFile file(paths.dataFile(assetPath));
    if (!file.open(QIODevice::ReadOnly))
        throw KelzoException(QStringLiteral("Cannot read data file %1: %2").arg(assetPath, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

QString loadHtmlAsset(const AppPaths &paths)
{
    QFile file(paths.dataFile(QStringLiteral("source/html/config/defaultConfigPage.html")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Digits alone can bring no separator or dot into the path that manualShips builds. "120" passes;
// an empty text, "12a" and "../1" do not.
bool isManualId(const QString &kvId)
{
    if (kvId.isEmpty())
        return false;
    for (const QChar c : kvId)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool manualShips(const AppPaths &paths, const QString &kvId)
{
    // The identifier is checked first, so the disk is asked only about names made of digits.
    return isManualId(kvId) && QFileInfo::exists(paths.dataFile(QStringLiteral("source/pdf/") + kvId + QStringLiteral(".pdf")));
}

std::optional<LocalImagePickResult> LocalImagePick::readPicked(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    LocalImagePickResult result;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        result.bytes = file.readAll();
    // A file that cannot be opened and one without content end the same way here.
    if (result.bytes.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    result.fileName = info.fileName();
    // The suffix is what follows the last dot, so "Photo.PNG" gives ".png" and "a.tar.GZ" gives
    // ".gz". A name without a dot leaves the extension empty.
    const QString suffix = info.suffix().trimmed().toLower();
    if (!suffix.isEmpty())
        result.extension = u'.' + suffix;
    else if (const qsizetype dot = result.fileName.lastIndexOf(u'.'); dot >= 0)
        result.extension = result.fileName.mid(dot).toLower();
    return result;
}

std::optional<LocalImagePickResult> LocalImagePick::pickImage(PlatformServices &platform)
{
    // A platform without a picker gives the same result as a cancelled choice.
    auto *picker = platform.get<FilePicker>();
    if (!picker)
        return std::nullopt;
    return readPicked(picker->pickFile(QStringLiteral("Choose an image"),
                                       QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)")));
}

std::optional<QByteArray> LocalImagePick::pickImageBytes(PlatformServices &platform)
{
    if (auto picked = pickImage(platform))
        return picked->bytes;
    return std::nullopt;
}

} // namespace kelzo
