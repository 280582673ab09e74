/*
 * Writes an Apache configuration and its content into a temporary folder, runs httpd on it and
 * reads its logs back. start() and startDecoder() take the same path: prepare() checks the
 * installation and picks a port, the files and passwords are written, commonConfig() is extended
 * with the site's own directives, and launch() starts the server and waits until it accepts
 * connections. A failure of prepare() or launch() leaves its reason in m_error. stop() ends the
 * server and also runs from the destructor.
 */
#include "peers/apache_peer.h"
#include "support/loopback.h"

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
    // Sets mode 0644 whatever the umask is, because the server may run as another user and must
    // still read the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    return true;
}

constexpr const char *kModules = "/usr/lib/apache2/modules";
// The server's children run as "daemon" when the test runs as root.
constexpr QFileDevice::Permissions kOpenFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                 | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                 | QFileDevice::ExeOther;

} // namespace

ApachePeer::ApachePeer() = default;

ApachePeer::~ApachePeer()
{
    // Stops the server before the members go, since m_dir removes the folder that httpd still
    // writes its logs to.
    stop();
}

QString ApachePeer::httpdPath()
{
    // The usual places come first because /usr/sbin is often not in the search path of an ordinary
    // user.
    for (const QString &candidate : {QStringLiteral("/usr/sbin/apache2"), QStringLiteral("/usr/sbin/httpd")})
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    return QStandardPaths::findExecutable(QStringLiteral("apache2"));
}

QString ApachePeer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

bool ApachePeer::prepare()
{
    if (httpdPath().isEmpty()) {
        m_error = QStringLiteral("apache2 is not installed");
        return false;
    }
    if (!QDir(QString::fromLatin1(kModules)).exists()) {
        m_error = QStringLiteral("no Apache module folder at ") + QString::fromLatin1(kModules);
        return false;
    }
    // The port is chosen once per start: commonConfig() writes it into the Listen line, launch()
    // probes it and url() hands it out.
    m_port = freePort();
    return true;
}

QString ApachePeer::commonConfig(const QStringList &modules) const
{
    const QDir root(m_dir.path());
    QString config;
    // Modules come first, as httpd reads the file from the top and refuses directives of modules
    // it has not loaded. For example "mime" gives "LoadModule mime_module
    // /usr/lib/apache2/modules/mod_mime.so".
    for (const QString &module : modules)
        config += QStringLiteral("LoadModule %1_module %2/mod_%1.so\n").arg(module, QString::fromLatin1(kModules));
    config += QStringLiteral("ServerName 127.0.0.1\nListen 127.0.0.1:%1\n").arg(m_port);
    config += QStringLiteral("PidFile %1\nErrorLog %2\nLogLevel warn\n")
                  .arg(root.filePath(QStringLiteral("httpd.pid")), root.filePath(QStringLiteral("error.log")));
    // httpd can change its user only when started as root, so the two lines are left out
    // otherwise.
    if (::geteuid() == 0)
        config += QStringLiteral("User daemon\nGroup daemon\n");
    return config;
}

bool ApachePeer::start(const QString &user, const QString &password)
{
    if (!prepare())
        return false;
    const QDir root(m_dir.path());
    root.mkpath(QStringLiteral("docs/open"));
    root.mkpath(QStringLiteral("docs/secure"));
    // The empty name stands for the temporary folder itself. QTemporaryDir creates it for its
    // owner alone, and a server child running as "daemon" could not pass through it to the files
    // below.
    for (const QString &folder : {QString(), QStringLiteral("docs"), QStringLiteral("docs/open"),
                                  QStringLiteral("docs/secure")})
        QFile::setPermissions(root.filePath(folder), kOpenFolder);
    writeFile(root.filePath(QStringLiteral("docs/open/hello.txt")), "hello");
    writeFile(root.filePath(QStringLiteral("docs/secure/status.txt")), "secure ok");
    // The password file takes "{SHA}" followed by the Base64 text of the raw SHA-1 digest, not of
    // its hex form.
    const QByteArray sha = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toBase64();
    writeFile(root.filePath(QStringLiteral("htpasswd")), user.toUtf8() + ":{SHA}" + sha + "\n");

    QString config = commonConfig({QStringLiteral("mpm_event"), QStringLiteral("authn_core"),
                                   QStringLiteral("authz_core"), QStringLiteral("auth_basic"),
                                   QStringLiteral("authn_file"), QStringLiteral("authz_user"), QStringLiteral("mime")});
    // mod_mime would otherwise look for its default types file under the server root, which this
    // folder does not have. The one type needed is added by hand.
    config += QStringLiteral("TypesConfig /dev/null\nAddType text/plain .txt\nDocumentRoot %1\n")
                  .arg(root.filePath(QStringLiteral("docs")));
    config += QStringLiteral("<Directory %1>\n  Require all granted\n</Directory>\n")
                  .arg(root.filePath(QStringLiteral("docs")));
    // Location sections are applied after Directory sections, so "Require valid-user" replaces
    // "Require all granted" for /secure while /open stays without a login.
    config += QStringLiteral("<Location /secure>\n  AuthType Basic\n  AuthName \"device\"\n  AuthBasicProvider file\n"
                             "  AuthUserFile %1\n  Require valid-user\n</Location>\n")
                  .arg(root.filePath(QStringLiteral("htpasswd")));
    return launch(config);
}

bool ApachePeer::startDecoder(const QString &user, const QString &password, const DecoderOptions &options)
{
    if (!prepare())
        return false;
    const QDir root(m_dir.path());
    root.mkpath(QStringLiteral("cgi"));
    root.mkpath(QStringLiteral("log"));
    QFile::setPermissions(root.path(), kOpenFolder);
    QFile::setPermissions(root.filePath(QStringLiteral("cgi")), kOpenFolder);
    // The CGI program runs as the server's user, which may not be the test's.
    QFile::setPermissions(root.filePath(QStringLiteral("log")), kOpenFolder | QFileDevice::WriteGroup
                                                                    | QFileDevice::WriteOther);
    writeFile(root.filePath(QStringLiteral("cgi/get_status.xml")),
              "<?xml version=\"1.0\"?>\n<status><version>1.2</version><devicename>Lobby</devicename>"
              "<wndnum>2</wndnum></status>");
    writeFile(root.filePath(QStringLiteral("cgi/get_vopos.xml")),
              "<?xml version=\"1.0\"?>\n<vopos><mode>2</mode></vopos>");
    writeFile(root.filePath(QStringLiteral("cgi/get_playlist.xml")),
              "<?xml version=\"1.0\"?>\n<playlist wnd=\"4\"><uri0 cache=\"300\" audio=\"1\" pindex=\"0\">"
              "rtsp://10.0.0.5/live</uri0></playlist>");
    // The script finds its answer by name: a request for /get_vopos has SCRIPT_NAME "/get_vopos",
    // so "%2$SCRIPT_NAME.xml" becomes get_vopos.xml in this folder. Names that do not begin with
    // "/get_" get the fixed "ok" result, and each request first adds its line to the log.
    const QString cgiDir = root.filePath(QStringLiteral("cgi"));
    const QString logPath = root.filePath(QStringLiteral("log/cgi.log"));
    // Paths and queries reach the program as environment values, never as
    // shell text.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "printf '%s %s\\n' \"$SCRIPT_NAME\" \"$QUERY_STRING\" >> '%1'\n"
                                          "printf 'Content-Type: text/xml\\r\\n\\r\\n'\n"
                                          "case \"$SCRIPT_NAME\" in\n"
                                          "  /get_*) cat \"%2$SCRIPT_NAME.xml\" ;;\n"
                                          "  *) printf '<result>ok</result>' ;;\n"
                                          "esac\n")
                               .arg(logPath, cgiDir);
    const QString scriptPath = root.filePath(QStringLiteral("cgi/decoder.cgi"));
    writeFile(scriptPath, script.toUtf8());
    // writeFile() leaves the file without execute permission, and httpd runs a CGI program
    // directly.
    QFile::setPermissions(scriptPath, kOpenFolder);
    const bool digest = options.auth == DecoderOptions::Auth::Digest;
    const QString passwords = root.filePath(QStringLiteral("passwords"));
    if (digest) {
        // The Digest file stores MD5 of "user:realm:password". The realm is part of the hash, so
        // it must be the same text as AuthName below, or no password would match.
        const QByteArray ha1 = QCryptographicHash::hash((user + u':' + options.realm + u':' + password).toUtf8(),
                                                        QCryptographicHash::Md5)
                                   .toHex();
        writeFile(passwords, (user + u':' + options.realm + u':').toUtf8() + ha1 + "\n");
    } else {
        // The Basic file has no realm field, only the user and the hash.
        const QByteArray sha = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toBase64();
        writeFile(passwords, user.toUtf8() + ":{SHA}" + sha + "\n");
    }

    // mod_cgi belongs with the prefork model; the threaded ones use another CGI module. Both login
    // modules are loaded in either case, and AuthType further down picks one.
    QString config = commonConfig({QStringLiteral("mpm_prefork"), QStringLiteral("authn_core"),
                                   QStringLiteral("authz_core"), QStringLiteral("auth_digest"),
                                   QStringLiteral("auth_basic"), QStringLiteral("authn_file"),
                                   QStringLiteral("authz_user"), QStringLiteral("alias"), QStringLiteral("cgi"),
                                   QStringLiteral("headers")});
    // "%>s" is the final status. A client that waits for the challenge leaves two lines for one
    // read: "401 -" and then "200 Digest ...".
    config += QStringLiteral("LogFormat \"%>s %{Authorization}i\" decoder\nCustomLog %1 decoder\n")
                  .arg(root.filePath(QStringLiteral("log/access.log")));
    config += QStringLiteral("DocumentRoot %1\n").arg(cgiDir);
    // The pattern is anchored at both ends, so only these five exact paths reach the script. The
    // query is not part of the match.
    config += QStringLiteral("ScriptAliasMatch \"^/(get_status|get_vopos|get_playlist|set_vopos|set_playlist)$\" "
                             "\"%1\"\n")
                  .arg(scriptPath);
    config += QStringLiteral("<Location />\n  AuthName \"%1\"\n  AuthUserFile %2\n  Require valid-user\n")
                  .arg(options.realm, passwords);
    // AuthUserFile above serves both login types, but the format of the file differs, so this
    // choice must agree with the branch that wrote it.
    if (digest) {
        config += QStringLiteral("  AuthType Digest\n  AuthDigestProvider file\n  AuthDigestQop auth\n");
    } else {
        config += QStringLiteral("  AuthType Basic\n  AuthBasicProvider file\n");
    }
    // "always" makes the header apply to error answers such as a 401, and "add" keeps the server's
    // own challenge beside it. The expression keeps it off all other answers.
    if (options.alsoBasic)
        config += QStringLiteral("  Header always add WWW-Authenticate \"Basic realm=\\\"%1\\\"\" "
                                 "\"expr=%{REQUEST_STATUS} == 401\"\n")
                      .arg(options.realm);
    config += QStringLiteral("</Location>\n");
    return launch(config);
}

QStringList ApachePeer::cgiLog() const
{
    // The script creates this file with its first request; until then the list is empty.
    QFile log(QDir(m_dir.path()).filePath(QStringLiteral("log/cgi.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList ApachePeer::accessLog() const
{
    QFile log(QDir(m_dir.path()).filePath(QStringLiteral("log/access.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // httpd escapes the quotes of logged header values.
    return QString::fromUtf8(log.readAll()).replace(QLatin1String("\\\""), QLatin1String("\"")).split(u'\n', Qt::SkipEmptyParts);
}

bool ApachePeer::launch(const QString &config)
{
    const QDir root(m_dir.path());
    const QString configPath = root.filePath(QStringLiteral("httpd.conf"));
    writeFile(configPath, config.toUtf8());

    // Errors in the configuration are printed before httpd opens its error log, so the merged
    // output is kept for the message below.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own: httpd signals its whole process group when it stops.
    m_process.setChildProcessModifier([] { ::setsid(); });
    // In the foreground httpd does not detach, so m_process stays the real server process: its
    // state tells whether the server lives, and stop() reaches it.
    m_process.start(httpdPath(), {QStringLiteral("-f"), configPath, QStringLiteral("-DFOREGROUND")});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("apache2 did not start: ") + m_process.errorString();
        return false;
    }
    // The wait ends on a connection or on the end of the process; this flag tells which. A probe
    // takes up to 200 ms, the whole wait about 10 s.
    bool listening = false;
    (void)QTest::qWaitFor([this, &listening] {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        listening = probe.waitForConnected(200);
        return listening;
    }, 10000);
    if (listening)
        return true;
    if (m_process.state() == QProcess::NotRunning) {
        // The reason may be in the process output or in the error log, depending on how far httpd
        // came, so both are joined.
        QFile log(root.filePath(QStringLiteral("error.log")));
        const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        m_error = QStringLiteral("apache2 stopped: ") + QString::fromUtf8(m_process.readAll() + logged);
        return false;
    }
    // The process is still running here; stop() ends it, at the latest from the destructor.
    m_error = QStringLiteral("apache2 did not listen on port %1").arg(m_port);
    return false;
}

void ApachePeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The polite signal lets httpd end its own children; a kill reaches just the parent and is the
    // last resort.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

} // namespace kelzo::test
