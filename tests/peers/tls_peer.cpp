/*
 * Drives the openssl command-line tool in a temporary folder: one run writes the key and
 * certificate there, a second serves that folder over TLS. start() takes these steps in order and
 * stops at the first failure, leaving the reason in m_error. What the server prints gathers in
 * m_output, which the start-up check reads as well as the tests.
 */
#include "peers/tls_peer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

namespace kelzo::test {

TlsPeer::TlsPeer() = default;

TlsPeer::~TlsPeer()
{
    stop();
}

QString TlsPeer::opensslPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("openssl"));
}

bool TlsPeer::addFile(const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(m_dir.path()).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString TlsPeer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QByteArray TlsPeer::output()
{
    // Reading empties the process's channels, so the text is kept in m_output; otherwise the
    // polling in start() would swallow it. Standard output goes before standard error within a
    // call, whatever order they were printed in.
    m_output += m_process.readAllStandardOutput();
    m_output += m_process.readAllStandardError();
    return m_output;
}

bool TlsPeer::start()
{
    const QString openssl = opensslPath();
    if (openssl.isEmpty()) {
        m_error = QStringLiteral("openssl is not installed");
        return false;
    }
    const QDir root(m_dir.path());
    QProcess req;
    req.setWorkingDirectory(root.path());
    // "-nodes" leaves the key unencrypted, so that no passphrase is asked for. The address goes
    // into subjectAltName because clients match an IP address there.
    req.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                        QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                        QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        m_subject, QStringLiteral("-addext"),
                        QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!req.waitForFinished(30000) || req.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make a certificate: ") + QString::fromUtf8(req.readAllStandardError());
        return false;
    }
    {
        // Lets the system choose a free port; the probe has to be gone at the end of the block
        // before openssl can bind it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    m_process.setWorkingDirectory(root.path());
    m_process.start(openssl, {QStringLiteral("s_server"), QStringLiteral("-accept"),
                              QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-cert"),
                              QStringLiteral("cert.pem"), QStringLiteral("-key"), QStringLiteral("key.pem"),
                              QStringLiteral("-WWW")});
    // Tells only that the program runs, not that it listens, hence the wait for its output below.
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("openssl s_server did not start");
        return false;
    }
    // It prints ACCEPT once it listens.
    if (!QTest::qWaitFor([this] { return output().contains("ACCEPT") || m_process.state() != QProcess::Running; }, 10000)
        || m_process.state() != QProcess::Running) {
        // Reached after 10 seconds without ACCEPT, or at once when the process has ended.
        m_error = QStringLiteral("openssl s_server did not come up: ") + QString::fromUtf8(output());
        return false;
    }
    return true;
}

void TlsPeer::stop()
{
    // Makes a second stop(), or one without a start(), do nothing.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace kelzo::test
