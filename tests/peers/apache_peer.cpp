#include "peers/apache_peer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <unistd.h>

namespace kelzo::test {

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    return true;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

ApachePeer::ApachePeer() = default;

ApachePeer::~ApachePeer()
{
    stop();
}

QString ApachePeer::httpdPath()
{
    for (const QString &candidate : {QStringLiteral("/usr/sbin/apache2"), QStringLiteral("/usr/sbin/httpd")})
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    return QStandardPaths::findExecutable(QStringLiteral("apache2"));
}

QString ApachePeer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

bool ApachePeer::start(const QString &user, const QString &password)
{
    const QString httpd = httpdPath();
    if (httpd.isEmpty()) {
        m_error = QStringLiteral("apache2 is not installed");
        return false;
    }
    const QString modules = QStringLiteral("/usr/lib/apache2/modules");
    if (!QDir(modules).exists()) {
        m_error = QStringLiteral("no Apache module folder at ") + modules;
        return false;
    }
    const QDir root(m_dir.path());
    root.mkpath(QStringLiteral("docs/open"));
    root.mkpath(QStringLiteral("docs/secure"));
    // The server's children run as "daemon" when the test runs as root.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                          | QFileDevice::ExeOther;
    for (const QString &folder : {QString(), QStringLiteral("docs"), QStringLiteral("docs/open"),
                                  QStringLiteral("docs/secure")})
        QFile::setPermissions(root.filePath(folder), readable);
    writeFile(root.filePath(QStringLiteral("docs/open/hello.txt")), "hello");
    writeFile(root.filePath(QStringLiteral("docs/secure/status.txt")), "secure ok");
    const QByteArray sha = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toBase64();
    writeFile(root.filePath(QStringLiteral("htpasswd")), user.toUtf8() + ":{SHA}" + sha + "\n");

    m_port = freePort();
    QString config;
    for (const char *module : {"mpm_event", "authn_core", "authz_core", "auth_basic", "authn_file", "authz_user",
                               "mime"})
        config += QStringLiteral("LoadModule %1_module %2/mod_%1.so\n").arg(QLatin1String(module), modules);
    config += QStringLiteral("ServerName 127.0.0.1\nListen 127.0.0.1:%1\n").arg(m_port);
    config += QStringLiteral("PidFile %1\nErrorLog %2\nLogLevel warn\n")
                  .arg(root.filePath(QStringLiteral("httpd.pid")), root.filePath(QStringLiteral("error.log")));
    if (::geteuid() == 0)
        config += QStringLiteral("User daemon\nGroup daemon\n");
    config += QStringLiteral("TypesConfig /dev/null\nAddType text/plain .txt\nDocumentRoot %1\n")
                  .arg(root.filePath(QStringLiteral("docs")));
    config += QStringLiteral("<Directory %1>\n  Require all granted\n</Directory>\n")
                  .arg(root.filePath(QStringLiteral("docs")));
    config += QStringLiteral("<Location /secure>\n  AuthType Basic\n  AuthName \"device\"\n  AuthBasicProvider file\n"
                             "  AuthUserFile %1\n  Require valid-user\n</Location>\n")
                  .arg(root.filePath(QStringLiteral("htpasswd")));
    const QString configPath = root.filePath(QStringLiteral("httpd.conf"));
    writeFile(configPath, config.toUtf8());

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(httpd, {QStringLiteral("-f"), configPath, QStringLiteral("-DFOREGROUND")});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("apache2 did not start: ") + m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning) {
            QFile log(root.filePath(QStringLiteral("error.log")));
            log.open(QIODevice::ReadOnly);
            m_error = QStringLiteral("apache2 stopped: ") + QString::fromUtf8(m_process.readAll() + log.readAll());
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        QTest::qWait(50);
    }
    m_error = QStringLiteral("apache2 did not listen on port %1").arg(m_port);
    return false;
}

void ApachePeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

} // namespace kelzo::test
