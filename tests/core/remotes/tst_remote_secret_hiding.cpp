// The pairing secrets of a remote record stay out of sight: the web
// configuration and the raw export hide them, and a canary token kept in a
// record reaches no log line and no error text on the remote code's paths.
#include "core/remotes/insecure_web_socket.h"
#include "peers/tcp_peer.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "core/data/remote_pair_store.h"
#include "core/web_config/web_config_redaction.h"
#include "core/settings/raw_config_encode.h"
#include "support/log_capture.h"
#include "support/wait_task.h"

#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

using namespace kelzo;

namespace {

// Entries of the data object that must never be shown. A new secret entry belongs in this list
// too, as both the key check and the record below are built from it.
const char *const kPairSecrets[] = {"clientKey", "pairToken", "appleTvCredentials", "adbKey", "atvKeyPem"};
// A text that occurs nowhere else in the test data, so a plain search for it finds any leak.
const QString kCanary = QStringLiteral("CANARY-7f3a9c");

// Builds a record in its stored form, where data is a JSON object written out as a string. Hiding
// therefore has to parse that inner text; looking at the outer entries alone would miss every
// secret.
Json pairedTvMap()
{
    Json data = Json::object();
    for (const char *key : kPairSecrets)
        data[key] = kCanary.toStdString();
    // Replaces the plain canary set by the loop with a real key object, so that a secret nested
    // one level deeper is covered as well.
    data["adbKey"] = Json{{"n", kCanary.toStdString()}, {"e", "3"}, {"d", "d"}, {"p", "p"}, {"q", "q"}};
    // The pin and the address are no secrets and must come through the hiding unchanged.
    data["tlsCertFp"] = "ab";
    data["macAddress"] = "aa:bb:cc:dd:ee:ff";
    Json map{{"id", 4}, {"tag", "TV"}, {"ipaddr", "10.0.0.9"}, {"password", ""}, {"kvId", "-12"}, {"data", ""}};
    map["data"] = data.dump();
    return map;
}

} // namespace

class TestRemoteSecretHiding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void webConfigAndExportHideThePairingSecrets()
    {
        for (const char *key : kPairSecrets)
            QVERIFY2(webconfig::isSecretDataKey(QLatin1String(key)), key);
        const Json map = pairedTvMap();
        // Both ways out of the program get the same checks: the web configuration and the raw
        // export.
        for (const Json &shown : {webconfig::redactDeviceMap(map), hideDeviceSecrets(map)}) {
            const QString text = QString::fromStdString(shown.dump());
            QVERIFY2(!text.contains(kCanary), qPrintable(text));
            // Parsing again also proves that the hidden data is still valid JSON text.
            const Json data = Json::parse(shown["data"].get<std::string>());
            QCOMPARE(jsonText(data, "tlsCertFp"), QStringLiteral("ab"));
            QCOMPARE(jsonText(data, "macAddress"), QStringLiteral("aa:bb:cc:dd:ee:ff"));
        }
        // Asked for, the export keeps them.
        RawConfigEncodeArgs args;
        args.devices = {map};
        // The counter-check: with secrets included the canary does appear, so its absence above
        // comes from the hiding and not from a record that lacked it.
        args.secrets = RawConfigSecrets::included;
        QVERIFY(encodeRawConfigJson(args).contains(kCanary));
    }

    void canaryReachesNoLogLine()
    {
        // Made before anything else, so that lines logged by the store calls are captured too.
        test::LogCapture log;
        DeviceItem record = DeviceItem::fromMap(Json{{"id", 4},          {"tag", "TV"},          {"ipaddr", "127.0.0.1"},
                                                     {"modelid", 0},     {"kvId", "-11"},        {"kvIdAlt", ""},
                                                     {"displayName", ""}, {"modenamelist", ""}, {"portnamelist", ""},
                                                     {"savemodelist", ""}, {"data", ""},         {"layoutData", ""},
                                                     {"listorder", 0}});
        RemotePairStore::writePairToken(record, kCanary);
        RemotePairStore::clearTlsCertFp(record);
        // Proves that the token is really stored and survives clearing an absent pin. Without it
        // the searches below could pass with no secret in play.
        QCOMPARE(RemotePairStore::readPairToken(record).value_or(QString()), kCanary);

        // The token rides in the address, as Samsung sets want it; nobody answers.
        const quint16 port = kelzo::test::TcpPeer::closedPort();
        QUrl address(QStringLiteral("wss://127.0.0.1:%1/api/v2/channels/samsung.remote.control").arg(port));
        // The canary becomes part of the address, so an error text that quotes the full address
        // would leak it.
        address.setQuery(QStringLiteral("name=S2Vsem8=&token=") + *RemotePairStore::readPairToken(record));
        QObject owner;
        QWebSocket *socket = InsecureWebSocket::createPermissiveClient(&owner, [](const QString &) {}, std::nullopt);
        QStringList shown;
        try {
            test::waitTask(InsecureWebSocket::connect(socket, address));
            // Reached only if the connect succeeds. An exception of another type is not caught
            // below and fails the test as well.
            QFAIL("nothing listens there");
        } catch (const RemoteError &e) {
            shown << e.message() << friendlyRemoteError(e, QStringLiteral("Samsung TV"));
            // Logs the message as it is, so the token must already be gone from the error's own
            // text.
            qWarning().noquote() << "Samsung: connect failed: " + e.message();
        }
        // A reply that echoes the token, logged the way the clients log replies.
        const RemoteError echoed(RemoteErrorKind::state,
                                 QStringLiteral("unexpected reply {\"event\":\"ms.channel.connect\",\"data\":{\"token\":\"") + kCanary
                                     + QStringLiteral("\"}}"));
        // The error was built from text holding the canary, so its message must come back without
        // it.
        shown << echoed.message() << friendlyRemoteError(echoed, QStringLiteral("Samsung TV"));
        // Text that is in no error has to pass through this call before it is logged.
        qWarning().noquote() << "Samsung: " + remoteTextForShow(QStringLiteral("token=") + kCanary);

        // Two texts from the failed connect and two from the echoed reply.
        QCOMPARE(shown.size(), 4);
        QVERIFY2(shown[1].startsWith(QLatin1String("Cannot reach Samsung TV")), qPrintable(shown[1]));
        for (const QString &text : std::as_const(shown))
            QVERIFY2(!text.contains(kCanary), qPrintable(text));
        // With no captured line the loop below would pass without checking anything.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(kCanary), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestRemoteSecretHiding)
#include "tst_remote_secret_hiding.moc"
