/*
 * Counts rows of the kernel's TCP tables, picked by socket inode for this process's own
 * connections or by local port for anyone's.
 */
#include "support/tcp_connections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <functional>

namespace kelzo::test {

namespace {

// Calls `take` with the fields of every established connection.
int countEstablished(const std::function<bool(const QList<QByteArray> &fields)> &take)
{
    int count = 0;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QString::fromLatin1(table)};
        // A table that cannot be opened adds nothing; the other still counts.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The size check covers fields[9], the inode the callers read, and drops the empty
            // last line.
            if (fields.size() > 9 && fields[3] == "01" && take(fields))
                ++count;
        }
    }
    return count;
}

} // namespace

int establishedTcpSockets()
{
    QSet<QByteArray> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // The links point at no real file, so QDir lists them only with the System filter.
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        const qsizetype at = target.indexOf(QLatin1String("socket:["));
        // "socket:[4711]" gives "4711": 8 skips the prefix, chopped(1) the bracket.
        if (at >= 0)
            inodes.insert(target.mid(at + 8).chopped(1).toLatin1());
    }
    return countEstablished([&inodes](const QList<QByteArray> &fields) { return inodes.contains(fields[9]); });
}

int connectionsServedOn(int port)
{
    // The port is hexadecimal: "0100007F:1F90" gives 8080.
    return countEstablished([port](const QList<QByteArray> &fields) { return fields[1].split(':').value(1).toInt(nullptr, 16) == port; });
}

} // namespace kelzo::test
