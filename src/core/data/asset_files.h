#pragma once

// Shipped data files handed to the user: copies into the documents folder,
// the web configuration page's template, and picking an image from disk.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo {

class AppPaths;
class PlatformServices;

// Copies the shipped file into the documents folder under the file name,
// replacing an older copy. The written path, or nothing after logging
// "fromAsset error: " and the cause.
std::optional<QString> fromAsset(const AppPaths &paths, const QString &assetPath, const QString &fileName);

// The UTF-8 text of a shipped data file by its name; throws KelzoException
// naming the file when it cannot be read.
QString readTextAsset(const AppPaths &paths, const QString &assetPath);

// The text of "source/html/config/defaultConfigPage.html"; empty when missing.
QString loadHtmlAsset(const AppPaths &paths);

// Whether a catalog identifier may name a shipped manual: decimal digits only.
bool isManualId(const QString &kvId);
// Whether the manual of a model ships ("source/pdf/<kvId>.pdf" among the data files).
bool manualShips(const AppPaths &paths, const QString &kvId);

struct LocalImagePickResult {
    QByteArray bytes;
    QString extension; // lower case with a leading "."; may be empty
    QString fileName;
};

class LocalImagePick
{
public:
    // Asks the file picker for one image; nothing when cancelled, empty or unreadable.
    static std::optional<LocalImagePickResult> pickImage(PlatformServices &platform);
    static std::optional<QByteArray> pickImageBytes(PlatformServices &platform);
    // The result for a chosen file path, as pickImage gives it.
    static std::optional<LocalImagePickResult> readPicked(const QString &path);
};

} // namespace kelzo
