#pragma once

// A folder that refuses new, renamed and deleted files for as long as the object lives.
// Folder permissions do not bind the superuser, so when the suite runs as root the test
// process also takes an ordinary user and group id for that time (its saved ids stay root, so
// it can take root back) and the folders above are opened for that user to walk through.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace kelzo::test {

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(QFileInfo(folder).absoluteFilePath())
    {
        m_ok = keepMode(m_folder) && ::chmod(QFile::encodeName(m_folder).constData(), 0555) == 0;
        if (!m_ok || ::geteuid() != 0)
            return;
        for (QString above = QFileInfo(m_folder).absolutePath(); m_ok; above = QFileInfo(above).absolutePath()) {
            struct stat info {};
            m_ok = ::stat(QFile::encodeName(above).constData(), &info) == 0;
            if (m_ok && (info.st_mode & S_IXOTH) == 0) {
                m_ok = keepMode(above) && ::chmod(QFile::encodeName(above).constData(), (info.st_mode & 07777) | S_IXOTH) == 0;
            }
            if (above == QDir::rootPath())
                break;
        }
        m_ok = m_ok && ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() != 0 && ::getuid() == 0)
            (void)::seteuid(0);
        if (::getegid() != 0 && ::getgid() == 0)
            (void)::setegid(0);
        for (auto it = m_modes.crbegin(); it != m_modes.crend(); ++it)
            (void)::chmod(QFile::encodeName(it->first).constData(), it->second);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when the folder could not be made read-only; the test cannot go on then.
    bool ok() const { return m_ok; }

private:
    static constexpr uid_t kNobody = 65534;

    bool keepMode(const QString &path)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return false;
        m_modes.append({path, info.st_mode & 07777});
        return true;
    }

    QString m_folder;
    QList<QPair<QString, mode_t>> m_modes;
    bool m_ok = false;
};

} // namespace kelzo::test
