#include "platform/file_replace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <optional>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelzo {

namespace {

FileReplaceResult failedWith(int error)
{
    return FileReplaceResult{false, fileErrorReason(error)};
}

bool writeAll(int fd, const QByteArray &bytes, int &error)
{
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (written == 0) {
            error = ENOSPC;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// A rename is durable once the folder that holds the name is flushed too.
void flushFolderOf(const QByteArray &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

// A fresh name beside the target; created with the mode given, less the umask.
int openTemporaryBeside(const QByteArray &target, mode_t mode, QByteArray &temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target + ".tmp." + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The file a name finally stands for: a symbolic link is followed (its
// target may not exist yet), so that the link stays and what it points to
// gets the bytes. A chain that never ends (a loop) is none: replaced by a
// plain file, the links would be lost.
std::optional<QByteArray> finalTarget(const QByteArray &path)
{
    QByteArray at = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(at.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return at;
        QByteArray link(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX), Qt::Uninitialized);
        const ssize_t length = ::readlink(at.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length > link.size())
            return path;
        link.truncate(qsizetype(length));
        if (!link.startsWith('/')) {
            const qsizetype slash = at.lastIndexOf('/');
            link.prepend(slash < 0 ? QByteArray() : at.left(slash + 1));
        }
        at = link;
    }
    return std::nullopt;
}

// True when the file cannot be written where it is: its mode, a read-only
// mount of it (a file bound read-only over another answers EROFS, or EBUSY
// to a rename over it), or a read-only disk.
bool isReadOnlyFile(const QByteArray &target, const struct stat &info)
{
    if ((info.st_mode & 0222) == 0)
        return true;
    if (::access(target.constData(), W_OK) != 0)
        return errno == EACCES || errno == EPERM || errno == EROFS;
    return false;
}

} // namespace

QString fileErrorReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EFBIG:
        return QStringLiteral("the file is larger than this system lets it grow");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case ENOENT:
        return QStringLiteral("its folder does not exist");
    case ELOOP:
        return QStringLiteral("too many levels of symbolic links");
    default: {
        QString text = QString::fromLocal8Bit(std::strerror(error));
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return text;
    }
    }
}

FileReplaceResult replaceFileWhole(const QString &path, const QByteArray &bytes, FileAccess access)
{
    const std::optional<QByteArray> followed = finalTarget(QFile::encodeName(path));
    if (!followed)
        return failedWith(ELOOP);
    const QByteArray &target = *followed;
    std::optional<mode_t> keptMode;
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    // A file made read-only is not replaced behind its owner's back, not
    // even by the superuser, whom the system lets write anything.
    const FileReplaceResult readOnly{false, QStringLiteral("the file is read-only")};
    if (exists && isReadOnlyFile(target, old))
        return readOnly;
    if (exists && access == FileAccess::keep)
        keptMode = old.st_mode & 07777;
    QByteArray temporary;
    // Owner-only until the content is complete; a kept mode is set after.
    const int fd = openTemporaryBeside(target, access == FileAccess::keep && !keptMode ? 0666 : 0600, temporary);
    if (fd < 0)
        return failedWith(errno);
    int error = 0;
    bool ok = writeAll(fd, bytes, error);
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && keptMode && ::fchmod(fd, *keptMode) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        // A rename refused over a file that cannot be written (bound over
        // read-only) is that file's doing, whatever the number says.
        struct stat now {};
        if (exists && error != ENOSPC && error != EDQUOT && ::stat(target.constData(), &now) == 0
            && isReadOnlyFile(target, now))
            return readOnly;
        return failedWith(error);
    }
    flushFolderOf(target);
    return {};
}

std::optional<FileVersion> fileVersionOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileVersion{quint64(info.st_ino), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

FileChangeLock::FileChangeLock(const QString &path)
{
    const QByteArray lockPath = QFile::encodeName(path) + ".lock";
    m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_reason = fileErrorReason(errno);
        return;
    }
    // Held only for one read and one write of a small file.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        m_reason = fileErrorReason(errno);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
}

FileChangeLock::~FileChangeLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace kelzo
