#pragma once

// The one way this program replaces a file whole. The new bytes go to a
// temporary file beside the old one; every write, the flush to disk and the
// close are checked, and only a complete copy is renamed over the old file.
// On any failure the temporary file goes and the old file stays as it was.
#include <QByteArray>
#include <QString>

#include <optional>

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

// The lock that every process changing one shared file takes around its
// read, change and write, so that none writes over what another just added:
// the system's exclusive lock on "<file>.lock", waited for, and let go when
// the object goes or its process ends.
class FileChangeLock
{
public:
    explicit FileChangeLock(const QString &path);
    ~FileChangeLock();
    FileChangeLock(const FileChangeLock &) = delete;
    FileChangeLock &operator=(const FileChangeLock &) = delete;

    bool held() const { return m_fd >= 0; }
    // Why it is not held, as replaceFileWhole says it.
    QString reason() const { return m_reason; }

private:
    int m_fd = -1;
    QString m_reason;
};

// One version of a file that replaceFileWhole writes: each write renames a
// new file over the old, so a reader that kept this learns whether another
// process wrote the file since. None while the file does not exist.
struct FileVersion {
    quint64 inode = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileVersion &) const = default;
};
std::optional<FileVersion> fileVersionOf(const QString &path);

// The words replaceFileWhole uses for a system error number.
QString fileErrorReason(int error);

} // namespace kelzo
