/*
 * Takes, releases and probes an exclusive flock on a box's lock file. tryLock opens and locks the
 * file, checks that the path still names it, and only then writes the owner lines. The descriptor
 * kept in m_fd holds the lock until unlock. isHeld and ownerPid need only a path.
 */
#include "core/data/kv_box_lock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelzo {

KvBoxLock::Outcome KvBoxLock::tryLock(QString *reason, int *error)
{
    const QByteArray native = QFile::encodeName(m_path);
    const auto failed = [&](int number) {
        *error = number;
        *reason = systemError(number);
        return Outcome::failed;
    };
    // A holder removes the file as it lets go; a file that went between our
    // open and our lock is opened again.
    for (int round = 0; round < 16; ++round) {
        // Not truncated here, since the file may still carry the lines of a holder. O_CLOEXEC
        // keeps a program started from this one from inheriting the descriptor and with it the
        // lock.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return failed(errno);
        if (!lockExclusive(fd)) {
            // Saved first, as close may overwrite errno.
            const int number = errno;
            ::close(fd);
            if (number == EWOULDBLOCK || number == EAGAIN)
                return Outcome::heldElsewhere;
            return failed(number);
        }
        // The lock belongs to the opened file, not to its name. If the file was removed in
        // between, another process could create and lock a new one at the same path, and both
        // would believe they hold the box.
        if (!namesSameFile(fd, native)) {
            ::close(fd);
            continue;
        }
        const QByteArray owner = ownerLines();
        if (::ftruncate(fd, 0) != 0 || !writeAll(fd, owner)) {
            const int number = errno;
            ::unlink(native.constData());
            ::close(fd);
            return failed(number);
        }
        m_fd = fd;
        return Outcome::held;
    }
    *error = 0;
    *reason = QStringLiteral("the file kept being replaced");
    return Outcome::failed;
}

void KvBoxLock::unlock()
{
    // Without this, an object that never got the lock would remove the holder's file when
    // destroyed.
    if (m_fd < 0)
        return;
    // Removed while still held, so nobody locks a file that is about to go.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool KvBoxLock::isHeld(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // flock treats each open separately, so a lock held by this same process is reported too.
    bool held = false;
    if (lockExclusive(fd))
        ::flock(fd, LOCK_UN);
    else
        held = errno == EWOULDBLOCK || errno == EAGAIN;
    ::close(fd);
    return held;
}

qint64 KvBoxLock::ownerPid(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Text that is no number converts to 0.
    return file.readLine(32).trimmed().toLongLong();
}

bool KvBoxLock::lockExclusive(int fd)
{
    int result = 0;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool KvBoxLock::namesSameFile(int fd, const QByteArray &native)
{
    struct stat held {};
    struct stat named {};
    // Inode numbers repeat across file systems, so the device is compared as well. A path that is
    // gone counts as a different file.
    return ::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

bool KvBoxLock::writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write may take only part of the bytes; the next round goes on from there.
        done += n;
    }
    return true;
}

QByteArray KvBoxLock::ownerLines()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n'
           + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n';
}

QString KvBoxLock::systemError(int error)
{
    return error == 0 ? QStringLiteral("the system gave no reason") : QString::fromLocal8Bit(std::strerror(error));
}

} // namespace kelzo
