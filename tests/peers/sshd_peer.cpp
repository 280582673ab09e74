/*
 * Makes a host key, writes a config with password, keyboard and key file logins turned off, and
 * runs sshd through ListenerProcess. The order in start() matters: the config names the key and
 * the port, and owners and modes must be right before sshd starts, because by then it may no
 * longer be root. Steps that are checked leave their reason in m_error.
 */
#include "peers/sshd_peer.h"

#include "support/loopback.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <grp.h>
#include <unistd.h>

namespace kelzo::test {

namespace {

// Used as both the user and the group id, so the key's owner matches the user sshd becomes.
constexpr uid_t kNobody = 65534;

} // namespace

QString SshdPeer::sshdPath()
{
    return ListenerProcess::find(QStringLiteral("sshd"));
}

QString SshdPeer::keygenPath()
{
    return ListenerProcess::find(QStringLiteral("ssh-keygen"));
}

bool SshdPeer::start()
{
    if (sshdPath().isEmpty() || keygenPath().isEmpty()) {
        m_error = QStringLiteral("openssh-server is not installed");
        return false;
    }
    const QDir root(m_dir.path());
    const QString hostKey = root.filePath(QStringLiteral("host_key"));
    QProcess keygen;
    // Giving -N keeps ssh-keygen from stopping to ask for a passphrase, which nobody would answer
    // here.
    keygen.start(keygenPath(), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                                QString(), QStringLiteral("-f"), hostKey});
    // The wait also fails when the program could not be started, so the error output may be empty.
    if (!keygen.waitForFinished(30000) || keygen.exitCode() != 0) {
        m_error = QStringLiteral("ssh-keygen could not make a host key: ") + QString::fromUtf8(keygen.readAllStandardError());
        return false;
    }
    const bool root_user = ::geteuid() == 0;
    m_port = freePort();
    // No PAM, no pid file and no mode checks: none of them work for a user
    // that does not own the system's folders.
    const QString config = QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2\nPidFile none\nUsePAM no\n"
                                          "StrictModes no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                          "AuthorizedKeysFile none\n")
                               .arg(m_port)
                               .arg(hostKey);
    const QString configPath = root.filePath(QStringLiteral("sshd_config"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) != config.toUtf8().size()) {
        m_error = QStringLiteral("could not write the sshd config");
        return false;
    }
    // Writes out what QFile still buffers; sshd reads the file from another process.
    file.close();
    if (root_user) {
        // QTemporaryDir opens its folder to the owner alone. Others now get the execute bit only:
        // "nobody" can reach a file by its known path but cannot list the folder.
        QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        QFile::setPermissions(configPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther);
        // The host key must belong to the user sshd runs as.
        if (::chown(hostKey.toLocal8Bit().constData(), kNobody, gid_t(kNobody)) != 0) {
            m_error = QStringLiteral("could not hand the host key to nobody");
            return false;
        }
    }
    // The user id goes last, because after giving it up the process may no longer change its
    // groups. If any step fails it exits with 126 rather than carry on as root.
    const auto dropToNobody = [root_user] {
        if (root_user && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(126);
    };
    // sshd starts itself again for each connection, from its absolute path.
    if (!m_server.start(sshdPath(), {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), configPath},
                        QStringLiteral("127.0.0.1"), m_port, root.path(), dropToNobody)) {
        m_error = m_server.error();
        return false;
    }
    return true;
}

} // namespace kelzo::test
