/*
 * Makes certificates with the openssl command line and serves TLS with them on loopback, through
 * either openssl s_server or a QWebSocketServer. TlsCertificateMaker writes keys and certificates
 * into its directory and returns TlsIdentity values that hold only paths. The servers read those
 * files when they start, so the directory must still exist then. A failure shows as an empty
 * identity or a false return, which a test has to check before it goes on.
 */
#include "peers/remote_tls_peer.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

namespace kelzo::test {

namespace {

QByteArray readTlsFile(const QString &path)
{
    // A file that cannot be opened gives empty bytes, and the certificate or key built from them
    // is null; no error is raised here.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint16 freeLoopbackPort()
{
    // Port 0 lets the system pick a free port. The probe closes on return, which leaves the number
    // for s_server to bind, as that has to be told its port in advance.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Shared by all the requests that create a key. "-nodes" leaves the key unencrypted, so openssl
// asks for no passphrase and QSslKey can read the file without one.
const QStringList kEcKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

} // namespace

QSslCertificate TlsIdentity::certificate() const
{
    return QSslCertificate(readTlsFile(certPath), QSsl::Pem);
}

QSslKey TlsIdentity::key() const
{
    // QSslKey has to be told the algorithm. Ec matches kEcKey; with another key type there, this
    // would give a null key.
    return QSslKey(readTlsFile(keyPath), QSsl::Ec, QSsl::Pem);
}

QString TlsCertificateMaker::path(const QString &file) const
{
    return QDir(m_dir.path()).filePath(file);
}

bool TlsCertificateMaker::runOpenssl(const QStringList &arguments)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_error = QStringLiteral("openssl is not installed (package openssl)");
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(openssl, arguments);
    // waitForFinished is also false when the program could not start or runs longer than 30
    // seconds. A crash and a non-zero exit code are told apart from success by the other two
    // checks.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The first argument is the subcommand, so the text reads like "openssl req failed: ..."
        // followed by what openssl printed.
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(arguments.value(0), QString::fromUtf8(process.readAllStandardError()));
        return false;
    }
    return true;
}

TlsIdentity TlsCertificateMaker::selfSigned(const QString &name)
{
    // The name is used for both the files and the subject: "tv" gives tv.crt, tv.key and CN=tv. A
    // second call with the same name overwrites the files. chainPath stays empty, as no issuer has
    // to be sent along.
    TlsIdentity identity{path(name + QStringLiteral(".crt")), path(name + QStringLiteral(".key")), QString()};
    QStringList arguments{QStringLiteral("req"), QStringLiteral("-x509")};
    arguments << kEcKey
              << QStringList{QStringLiteral("-keyout"), identity.keyPath, QStringLiteral("-out"), identity.certPath,
                             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
                             QStringLiteral("subjectAltName=IP:127.0.0.1")};
    return runOpenssl(arguments) ? identity : TlsIdentity{};
}

TlsIdentity TlsCertificateMaker::authority()
{
    // The authority is made once and reused. A second one would overwrite the key and certificate
    // files that earlier issued identities point to through chainPath. After a failure m_authority
    // is still empty, so the next call tries again.
    if (!m_authority.certPath.isEmpty())
        return m_authority;
    TlsIdentity identity{path(QStringLiteral("authority.crt")), path(QStringLiteral("authority.key")), QString()};
    QStringList arguments{QStringLiteral("req"), QStringLiteral("-x509")};
    // Verifiers accept a certificate as an issuer only with CA:TRUE, and a key usage that is
    // present must include keyCertSign.
    arguments << kEcKey
              << QStringList{QStringLiteral("-keyout"), identity.keyPath, QStringLiteral("-out"), identity.certPath,
                             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=Test Authority"), QStringLiteral("-addext"),
                             QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
    if (runOpenssl(arguments))
        m_authority = identity;
    return m_authority;
}

TlsIdentity TlsCertificateMaker::issuedByAuthority(const QString &name)
{
    const TlsIdentity ca = authority();
    if (ca.certPath.isEmpty())
        return {};
    TlsIdentity identity{path(name + QStringLiteral(".crt")), path(name + QStringLiteral(".key")), QString()};
    const QString request = path(name + QStringLiteral(".csr"));
    QStringList makeRequest{QStringLiteral("req"), QStringLiteral("-new")};
    makeRequest << kEcKey
                << QStringList{QStringLiteral("-keyout"), identity.keyPath, QStringLiteral("-out"), request,
                               QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")};
    const QString extensions = path(name + QStringLiteral(".ext"));
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n") < 0)
        return {};
    // Closing flushes the buffered text, so openssl reads the whole file.
    ext.close();
    const QStringList sign{QStringLiteral("x509"),      QStringLiteral("-req"),     QStringLiteral("-in"),
                           request,                     QStringLiteral("-CA"),      ca.certPath,
                           QStringLiteral("-CAkey"),    ca.keyPath,                 QStringLiteral("-CAcreateserial"),
                           QStringLiteral("-out"),      identity.certPath,          QStringLiteral("-days"),
                           QStringLiteral("2"),         QStringLiteral("-extfile"), extensions};
    // The servers send this authority certificate after the identity's own one.
    identity.chainPath = ca.certPath;
    // The request must exist before it can be signed; if making it fails, the signing is not
    // tried.
    return runOpenssl(makeRequest) && runOpenssl(sign) ? identity : TlsIdentity{};
}

QString TlsCertificateMaker::opensslSha1Fingerprint(const TlsIdentity &identity)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QProcess process;
    process.start(openssl, {QStringLiteral("x509"), QStringLiteral("-in"), identity.certPath, QStringLiteral("-noout"),
                            QStringLiteral("-fingerprint"), QStringLiteral("-sha1")});
    if (!process.waitForFinished(30000))
        return QString();
    // "SHA1 Fingerprint=AB:CD:..."
    const QString line = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // "SHA1 Fingerprint=AB:CD" becomes "abcd". Output without "=" gives an empty string, the same
    // answer as after a timeout.
    return line.section(QLatin1Char('='), 1).remove(QLatin1Char(':')).toLower();
}

OpensslTlsServer::~OpensslTlsServer()
{
    stop();
}

bool OpensslTlsServer::start(const TlsIdentity &identity)
{
    // One QProcess serves every start, and it can't be started again while the earlier server is
    // running.
    stop();
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_error = QStringLiteral("openssl is not installed (package openssl)");
        return false;
    }
    m_port = freeLoopbackPort();
    m_output.clear();
    // Both channels go into m_output, so the wait below sees ACCEPT on either, and the error text
    // includes what openssl complained about.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("s_server"), QStringLiteral("-accept"),
                          QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-cert"), identity.certPath,
                          QStringLiteral("-key"), identity.keyPath, QStringLiteral("-www")};
    if (!identity.chainPath.isEmpty())
        arguments << QStringLiteral("-cert_chain") << identity.chainPath;
    m_process.start(openssl, arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("openssl s_server did not start");
        return false;
    }
    // It prints ACCEPT once it listens.
    const bool up = QTest::qWaitFor(
        [this] {
            // Output is collected over the polls, since ACCEPT may arrive in pieces. The wait also
            // ends when the process does, so a rejected certificate fails at once instead of after
            // 30 seconds.
            m_output += m_process.readAll();
            return m_output.contains("ACCEPT") || m_process.state() != QProcess::Running;
        },
        30000);
    // The wait succeeds for an ended process too, so the state is asked once more.
    if (!up || m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("openssl s_server did not come up: ") + QString::fromUtf8(m_output);
        return false;
    }
    return true;
}

void OpensslTlsServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

TlsWebSocketServer::TlsWebSocketServer() = default;

TlsWebSocketServer::~TlsWebSocketServer()
{
    stop();
}

bool TlsWebSocketServer::start(const TlsIdentity &identity)
{
    stop();
    m_accepted = 0;
    m_server = std::make_unique<QWebSocketServer>(QStringLiteral("tv"), QWebSocketServer::SecureMode);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The server's own certificate must come first in the chain, followed by its issuer.
    QList<QSslCertificate> chain{identity.certificate()};
    if (!identity.chainPath.isEmpty())
        chain << QSslCertificate(readTlsFile(identity.chainPath), QSsl::Pem);
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(identity.key());
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    QObject::connect(m_server.get(), &QWebSocketServer::newConnection, m_server.get(), [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QWebSocket *socket = m_server->nextPendingConnection()) {
            ++m_accepted;
            m_sockets << socket;
        }
    });
    // The system picks the port; port() tells which one after a successful start.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void TlsWebSocketServer::stop()
{
    // The sockets are children of the server, so they are deleted before it; the other way round,
    // the list would hold pointers to objects already gone.
    for (QWebSocket *socket : std::as_const(m_sockets)) {
        socket->abort();
        delete socket;
    }
    m_sockets.clear();
    if (m_server)
        m_server->close();
    m_server.reset();
}

quint16 TlsWebSocketServer::port() const
{
    // Gives 0 before the first start and after stop, when there is no server object.
    return m_server ? m_server->serverPort() : 0;
}

} // namespace kelzo::test
