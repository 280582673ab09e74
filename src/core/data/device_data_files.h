#pragma once

// Moving a store file aside with the files SQLite keeps beside it, shared by
// the device store's source files; not for other users.
#include <QDateTime>
#include <QFile>
#include <QString>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kelzo::device_store {

inline QString quarantineStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).replace(u':', u'-');
}

// The files SQLite keeps beside a store file: they belong to it alone.
inline constexpr std::array<const char *, 3> kSideFileSuffixes{"-wal", "-shm", "-journal"};

// Moves a store file in one rename, over a file of the new name, and
// SQLite's side files of it with it so the copy stays readable; side files
// of the file it replaces go, so none is read as the moved file's. False
// (with why) when the file stays.
inline bool moveDataFile(const QString &from, const QString &to, QString *why)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    for (const char *suffix : kSideFileSuffixes) {
        QFile::remove(to + QLatin1String(suffix));
        if (QFile::exists(from + QLatin1String(suffix)))
            QFile::rename(from + QLatin1String(suffix), to + QLatin1String(suffix));
    }
    return true;
}

// A store file, its side files and its lock file gone.
inline void removeDataFile(const QString &path)
{
    QFile::remove(path);
    for (const char *suffix : kSideFileSuffixes)
        QFile::remove(path + QLatin1String(suffix));
    QFile::remove(path + QStringLiteral(".lock"));
}

} // namespace kelzo::device_store
