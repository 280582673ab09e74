#pragma once

// The one way this program replaces a file whole. The new bytes go to a
// temporary file beside the old one; every write, the flush to disk and the
// close are checked, and only a complete copy is renamed over the old file.
// On any failure the temporary file goes and the old file stays as it was.
#include <QByteArray>
#include <QString>

namespace kelzo {

enum class FileAccess {
    keep,      // the old file's permissions; a new file the usual ones
    ownerOnly, // read and write for this user only, from before the first byte
};

struct FileReplaceResult {
    bool ok = true;
    // Why it failed, in words that continue a sentence: "the disk is full".
    QString reason;
    explicit operator bool() const { return ok; }
};

[[nodiscard]] FileReplaceResult replaceFileWhole(const QString &path, const QByteArray &bytes,
                                                 FileAccess access = FileAccess::keep);

// The words replaceFileWhole uses for a system error number.
QString fileErrorReason(int error);

} // namespace kelzo
