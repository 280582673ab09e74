#pragma once

// The lock of one box: the system's exclusive lock (flock) on the lock file.
// It is taken on the file before anything is written into it and ends with the
// process that holds it, so what the file says never decides who holds it.
// The owner lines (process id, program, host) are written in the form of
// QLockFile's files for people and for older readers. They are not flushed to
// the disk: the lock itself ends with its process, so lines that a system
// going down loses name nobody who still holds it, while the flush held up
// every start for several milliseconds per box.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kelzo {

class KvBoxLock
{
public:
    enum class Outcome { held, heldElsewhere, failed };

    explicit KvBoxLock(QString path) : m_path(std::move(path)) {}
    ~KvBoxLock() { unlock(); }
    KvBoxLock(const KvBoxLock &) = delete;
    KvBoxLock &operator=(const KvBoxLock &) = delete;

    // On failure `reason` says why in the system's words, and `error` is its errno.
    Outcome tryLock(QString *reason, int *error);
    void unlock();

    // True when a process holds the system's lock on the file at that path.
    static bool isHeld(const QString &path);
    // The process id the file names, or 0 when it names none.
    static qint64 ownerPid(const QString &path);

private:
    static bool lockExclusive(int fd);
    static bool namesSameFile(int fd, const QByteArray &native);
    static bool writeAll(int fd, const QByteArray &bytes);
    static QByteArray ownerLines();
    static QString systemError(int error);

    QString m_path;
    int m_fd = -1;
};

} // namespace kelzo
