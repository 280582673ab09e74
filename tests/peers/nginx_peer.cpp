/*
 * Runs a real nginx on a free loopback port, with its config, documents and scratch folders in one
 * temporary folder. start() prepares the folders, picks the port, writes a config that names both,
 * and then hands the program to the listener process. Documents go into the docs folder, which
 * both addFile() and start() create, so files may be put in before the start. A failed start
 * leaves its reason in m_error.
 */
#include "peers/nginx_peer.h"

#include "support/loopback.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace kelzo::test {

namespace {

// Run by root, nginx's workers take another user, who must reach the documents.
constexpr QFileDevice::Permissions kOpenFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool written = file.write(content) == content.size();
    // The workers may run as another user than the one who wrote the file, so group and others get
    // read access as well.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return written;
}

} // namespace

QString NginxPeer::nginxPath()
{
    return ListenerProcess::find(QStringLiteral("nginx"));
}

QString NginxPeer::url(const QString &path) const
{
    return QStringLiteral("http://%1:%2%3").arg(m_address).arg(m_port).arg(path);
}

bool NginxPeer::addFile(const QString &name, const QByteArray &bytes)
{
    const QDir root(m_dir.path());
    return root.mkpath(QStringLiteral("docs")) && writeFile(root.filePath(QStringLiteral("docs/") + name), bytes);
}

bool NginxPeer::start(const QString &address)
{
    if (nginxPath().isEmpty()) {
        m_error = QStringLiteral("nginx is not installed");
        return false;
    }
    const QDir root(m_dir.path());
    root.mkpath(QStringLiteral("docs"));
    // nginx makes the last folder of each temp path itself but not its parent, so temp has to
    // exist before the launch.
    root.mkpath(QStringLiteral("temp"));
    // Both levels are opened, since a worker has to pass through the temporary folder to reach
    // docs.
    for (const QString &folder : {QString(), QStringLiteral("docs")})
        QFile::setPermissions(root.filePath(folder), kOpenFolder);
    m_address = address;
    m_port = freePort();
    // Every path nginx writes to lies in the temporary folder, so it runs
    // without the system's folders and as any user.
    QString config = QStringLiteral("daemon off;\nmaster_process on;\nworker_processes 1;\npid %1/nginx.pid;\n"
                                    "error_log stderr warn;\nevents { worker_connections 64; }\nhttp {\n"
                                    "  access_log off;\n  default_type text/html;\n")
                         .arg(root.path());
    // For "proxy" this adds "proxy_temp_path <root>/temp/proxy;". Both values go in with one arg()
    // call, so a percent sign in the folder's path is not taken for a placeholder.
    for (const QString &temp : {QStringLiteral("client_body"), QStringLiteral("proxy"), QStringLiteral("fastcgi"),
                                QStringLiteral("uwsgi"), QStringLiteral("scgi")})
        config += QStringLiteral("  %1_temp_path %2/temp/%1;\n").arg(temp, root.path());
    config += QStringLiteral("  server {\n    listen %1:%2;\n    root %3/docs;\n  }\n}\n").arg(address).arg(m_port).arg(root.path());
    // The user directive belongs to the top level, outside the http block, hence prepend. It
    // matters just for a master started by root.
    if (::geteuid() == 0)
        config.prepend(QStringLiteral("user nobody nogroup;\n"));
    const QString configPath = root.filePath(QStringLiteral("nginx.conf"));
    if (!writeFile(configPath, config.toUtf8())) {
        m_error = QStringLiteral("could not write the nginx config");
        return false;
    }
    // The -e option sends messages from before the config is read to stderr too, and -p makes the
    // temporary folder the base for relative paths.
    if (!m_server.start(nginxPath(), {QStringLiteral("-e"), QStringLiteral("stderr"), QStringLiteral("-p"), root.path(),
                                      QStringLiteral("-c"), configPath},
                        address, m_port)) {
        m_error = m_server.error();
        return false;
    }
    return true;
}

} // namespace kelzo::test
