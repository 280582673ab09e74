// A placeholder renamed in a button's table rewrites the button's own binary
// TCP command byte for byte: sent through the executor to socat on loopback,
// exactly the original bytes arrive with only the placeholder text changed.
#include "core/layout/editor/custom_value_mapping_helpers.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/model/button_component.h"
#include "peers/socat_echo_peer.h"
#include "peers/tcp_peer.h"
#include "support/loopback.h"
#include "support/quick_executor.h"
#include "support/task_failures.h"

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Connects and hangs up without sending a byte, so probing the listener leaves the capture file's
// content unchanged.
bool captureAccepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(test::kLoopbackIp, port);
    const bool connected = probe.waitForConnected(200);
    probe.abort();
    return connected;
}

// A file that cannot be opened reads as empty. That lets the caller poll before socat has created
// it.
QByteArray capturedBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PropertyPanelPlaceholderRenamePeerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void binaryPayloadReachesTheDeviceUnchanged()
    {
        // The test needs the external tool, so a machine without it reports a skip rather than a
        // failure.
        if (test::SocatEchoPeer::socatPath().isEmpty())
            QSKIP("socat is not installed (package socat)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString capture = dir.filePath(QStringLiteral("received.bin"));
        const quint16 port = test::TcpPeer::closedPort();
        // Every connection's bytes appended to one file, in arrival order.
        QProcess socat;
        socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // "-u" copies one way, from the socket to the file. "fork" keeps the listener alive after
        // the first connection, which is needed because captureAccepts() connects before the
        // executor does.
        socat.start(test::SocatEchoPeer::socatPath(),
                    {QStringLiteral("-u"), QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port),
                     QStringLiteral("OPEN:%1,creat,append").arg(capture)});
        QVERIFY(socat.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(captureAccepts(port), 10000);

        // The lengths are explicit because the tail starts with a zero byte, where a plain C
        // string would end. The tail's 6 also takes in the literal's closing zero. Bytes such as
        // FE and FF are not valid UTF-8, so a detour through text would damage them, and "\\n" is
        // a backslash and an "n", not a line break.
        const QByteArray head("\x80\x81\xC3\xA9\xFE\xFF\\n\\r", 10);
        const QByteArray tail("\x00\x7F\xF0\\\\", 6);
        const QByteArray original = head + "{{zone}}" + tail;
        LayoutCommand binary;
        binary.id = QStringLiteral("bin");
        binary.name = QStringLiteral("Binary");
        binary.protocol = Protocol::tcp;
        binary.payloadFormat = PayloadFormat::hex;
        // The payload is stored as upper-case hex pairs with blanks between them, starting "80 81
        // C3".
        binary.payload = QString::fromLatin1(original.toHex(' ').toUpper());
        binary.target = test::kLoopbackIp;
        binary.port = port;
        binary.connectionStrategy = ConnectionStrategy::tcpOneshot;
        // A line ending added on sending would break the byte-for-byte comparison below.
        binary.appendCrlf = false;

        LayoutModel layout = LayoutModel::empty();
        auto button = std::make_shared<ButtonComponent>(QStringLiteral("b"), QStringLiteral("B"), 0, 0, 100, 40);
        button->commandId = binary.id;
        // The table already holds the new key "room" when the rewrite runs; the command still says
        // "zone".
        button->customValueMappings = Json{{"room", "1"}};
        layout.pages.first()->components << button;
        layout.commands << binary;
        const PlaceholderRenameRewrite rewrite = rewriteBoundCommandsOnPlaceholderRename(
            layout, QStringLiteral("zone"), QStringLiteral("room"), std::nullopt, button.get(), nullptr);
        QCOMPARE(rewrite.commands.size(), 1);
        QVERIFY(!rewrite.sharedCommandLeft);
        const LayoutCommand renamed = rewrite.commands.first();
        // The command had no text form before, and the rename must not give it one: the bytes live
        // in the hex payload alone.
        QCOMPARE(renamed.payloadString, std::nullopt);

        CommandExecutor executor(nullptr, test::quickSettings());
        const QString result = test::outcome(executor.queue(renamed));
        QVERIFY2(result.startsWith(QLatin1String("ok:")), qPrintable(result));
        const QByteArray expected = head + "{{room}}" + tail;
        // Another process writes the file, so the bytes may arrive after the executor has reported
        // success; hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(capturedBytes(capture), expected, 10000);

        // The forking listener does not end by itself, so it is stopped and waited for before the
        // temporary directory goes away.
        socat.terminate();
        QVERIFY(socat.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(PropertyPanelPlaceholderRenamePeerTest)
#include "tst_property_panel_placeholder_rename_peer.moc"
