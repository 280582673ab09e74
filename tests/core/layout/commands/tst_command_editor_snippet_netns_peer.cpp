// Requests pasted into the command editor as curl lines and fetch() calls,
// read into the form, saved and sent by the command executor to a recording
// web server on loopback: what arrives is compared with what curl and
// node's fetch send for the same text. An https request on its default port
// reaches port 443. Runs in a network namespace of its own (port 443).
#include "core/layout/commands/command_form_rules.h"
#include "core/layout/commands/fetch_snippet.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/http/http_command_sender.h"
#include "peers/http_peer.h"
#include "support/memory_secret_store.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QProcess>
#include <QTest>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::HttpPeer;
using test::HttpPeerReply;
using test::HttpPeerRequest;

namespace {

// The editor's form after the text was pasted; advanced keeps the text as
// the request, otherwise the simple fields it filled are saved.
LayoutCommand importedCommand(const QString &text, bool advanced)
{
    CommandForm form;
    form.name = QStringLiteral("Imported");
    // The protocol is set before the other request fields, so the values assigned below are the
    // ones that stay, whatever the switch itself puts into the form.
    switchProtocol(form, Protocol::http);
    form.requestTimeout = QStringLiteral("3000");
    form.responseType = QStringLiteral("plain");
    fetch_snippet::HttpFields fields;
    fetch_snippet::readAdvancedRequest(text, fields);
    form.target = fields.target;
    form.port = fields.port;
    form.payload = fields.payload;
    form.httpCookies = fields.cookies;
    form.httpMethod = fields.method;
    form.httpHeaders = fetch_snippet::parseHttpHeaders(fields.headers);
    // The simple fields are filled in both modes. Advanced mode differs only in this flag and in
    // carrying the whole text along, so a difference between two rows of the same text comes from
    // how the command is saved and sent.
    form.useAdvancedHttp = advanced;
    if (advanced)
        form.httpAdvanced = text;
    return commandFromForm(form, QStringLiteral("imported"));
}

// Runs a reference client to its end and returns true only for a normal exit with code 0. After 20
// seconds it gives up with false, and the QProcess destructor then kills a client that is still
// running.
bool runReference(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The client's error output goes straight to the test's own, so the reason for a failed
    // reference run can be read in the test log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // The recorder answers on this thread, so the loop keeps running meanwhile.
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 20000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestCommandEditorSnippetNetnsPeer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Members are destroyed in reverse order, so the store, declared first, outlives the transport
    // that was handed a raw pointer to it.
    std::shared_ptr<test::MemorySecretStore> m_secrets = std::make_shared<test::MemorySecretStore>();
    std::unique_ptr<HttpCommandTransport> m_http;
    std::unique_ptr<CommandExecutor> m_executor;

private Q_SLOTS:
    // Qt Test calls this before every data row, so each row gets its own transport and executor.
    // The cookie path lies under m_root, which lives as long as the test object and is the same
    // for all rows.
    void init()
    {
        m_http = std::make_unique<HttpCommandTransport>(m_root.path() + QStringLiteral("/cookies"), m_secrets.get());
        m_executor = std::make_unique<CommandExecutor>(nullptr, ExecutorSettings());
        m_executor->registerTransport(m_http.get());
    }
    void cleanup()
    {
        // The executor was given a raw pointer to the transport, so it has to go first; the other
        // order would leave it holding a dangling pointer for a moment.
        m_executor.reset();
        m_http.reset();
    }

    // The headers column names what is compared between the two recorded requests. Headers outside
    // the list, such as those each client adds by itself, may differ without failing a row.
    void sentLikeTheReferenceClient_data()
    {
        QTest::addColumn<QString>("client"); // "curl" or "node"
        QTest::addColumn<QString>("text");   // {url}: the recorder's base URL
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QStringList>("headers");

        const QString curlPut = QStringLiteral("curl -X PUT '{url}/item/3?x=1' -H 'X-A: b' -b 's=1; t=2' -d 'p=1'");
        const QString curlGet = QStringLiteral("curl \"{url}/get\" -H 'Accept: text/plain' -H 'X-Token: a b'");
        // The executor reads only double-quoted fetch() URLs; the editor reads both kinds.
        const QString fetchPostSingle = QStringLiteral(
            "fetch('{url}/api/set', {method: 'post', headers: {'Content-Type': 'application/json', "
            "'X-Api-Key': 'k1', 'Cookie': 's=1'}, body: '{\"on\":true}'})");
        const QString fetchPostDouble = QStringLiteral(
            "fetch(\"{url}/api/set\", {method: \"post\", headers: {\"Content-Type\": \"application/json\", "
            "\"X-Api-Key\": \"k1\", \"Cookie\": \"s=1\"}, body: \"on=1\"})");
        const QString fetchDelete =
            QStringLiteral("fetch(\"{url}/x/y?z=2\", {\n  \"method\": \"DELETE\",\n  \"headers\": {\"X-Token\": \"abc\"}\n})");
        // curl's own Content-Type for -d is not in the text, so the simple fields cannot carry it.
        const QStringList putHeaders{"X-A", "Cookie"};
        const QStringList getHeaders{"Accept", "X-Token"};
        const QStringList postHeaders{"Content-Type", "X-Api-Key", "Cookie"};
        // Each request runs once per mode, which makes eight rows. The PUT row expects X-A, Cookie
        // and Content-Type in advanced mode, but only X-A and Cookie with the simple fields.
        for (const bool advanced : {true, false}) {
            const char *mode = advanced ? "advanced" : "simple fields";
            QTest::addRow("curl put, %s", mode)
                << "curl" << curlPut << advanced << (advanced ? putHeaders + QStringList{"Content-Type"} : putHeaders);
            QTest::addRow("curl get, %s", mode) << "curl" << curlGet << advanced << getHeaders;
            QTest::addRow("fetch post, %s", mode)
                << "node" << (advanced ? fetchPostDouble : fetchPostSingle) << advanced << postHeaders;
            QTest::addRow("fetch delete, %s", mode) << "node" << fetchDelete << advanced << QStringList{"X-Token"};
        }
    }
    // The reference client sends first and the executor second, both to the same recorder. Request
    // 0 is therefore the expected one and request 1 the one under test, and the steps must keep
    // this order.
    void sentLikeTheReferenceClient()
    {
        QFETCH(QString, client);
        QFETCH(QString, text);
        QFETCH(bool, advanced);
        QFETCH(QStringList, headers);
        // The client column doubles as the name of the executable, so a row is skipped, not
        // failed, on a machine without that program.
        if (QStandardPaths::findExecutable(client).isEmpty())
            QSKIP(qPrintable(client + QStringLiteral(" is not installed")));
        HttpPeer recorder;
        QVERIFY(recorder.listen());
        recorder.setDefaultReply(HttpPeerReply::text(200, "ok"));
        text.replace(QLatin1String("{url}"), QStringLiteral("http://127.0.0.1:%1").arg(recorder.port()));

        // curl lines go through a shell, which resolves the quoting as a terminal would; --noproxy
        // keeps proxy settings in the environment from diverting the request. The fetch() call
        // becomes a node script whose catch handler exits with 1, since runReference judges by the
        // exit code. These additions are not part of text, so the editor never reads them.
        const bool ran = client == QLatin1String("curl")
                             ? runReference(QStringLiteral("/bin/sh"),
                                            {QStringLiteral("-c"), text + QStringLiteral(" --noproxy '*' -sS -o /dev/null")})
                             : runReference(QStringLiteral("node"),
                                            {QStringLiteral("-e"),
                                             text + QStringLiteral(".then(r => r.text()).catch(e => { console.error(e); "
                                                                   "process.exit(1); })")});
        QVERIFY(ran);
        // The reference must be recorded before the command is queued, otherwise the positions 0
        // and 1 used below would not be certain.
        QTRY_COMPARE(recorder.requests().size(), 1);

        const LayoutCommand command = importedCommand(text, advanced);
        const QString result = test::outcome(m_executor->queue(command));
        QVERIFY2(result.startsWith(QLatin1String("ok: ")), qPrintable(result));
        QTRY_COMPARE(recorder.requests().size(), 2);
        const HttpPeerRequest &reference = recorder.requests().at(0);
        const HttpPeerRequest &sent = recorder.requests().at(1);
        QCOMPARE(sent.method, reference.method);
        QCOMPARE(sent.target, reference.target);
        QCOMPARE(sent.body, reference.body);
        for (const QString &name : headers) {
            if (!advanced && name == QLatin1String("Cookie"))
                continue;
            // Presence is checked first, so a missing header is reported by its name and not as a
            // comparison with an empty value.
            QVERIFY2(sent.hasHeader(name.toLatin1()), qPrintable(name));
            QCOMPARE(sent.header(name.toLatin1()), reference.header(name.toLatin1()));
        }
        // With the simple fields the cookies travel in the form's own cookie field and not in the
        // header list, so they get their own comparison here.
        if (!advanced && headers.contains(QStringLiteral("Cookie"))) {
            QCOMPARE(sent.header("Cookie"), reference.header("Cookie"));
        }
    }

    // The fetch rows leave the port out while the curl row spells out :443. Both must lead to a
    // command without a port and to a connection on 443.
    void httpsOnItsDefaultPortReaches443_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("advanced");
        const QString fetch = QStringLiteral("fetch('https://127.0.0.1/api', {method: 'POST', body: 'on'})");
        const QString fetchDouble = QStringLiteral("fetch(\"https://127.0.0.1/api\", {method: \"POST\", body: \"on\"})");
        const QString curl = QStringLiteral("curl -X POST https://127.0.0.1:443/api -d on");
        QTest::newRow("fetch, simple fields") << fetch << false;
        QTest::newRow("fetch, advanced") << fetchDouble << true;
        QTest::newRow("curl, simple fields") << curl << false;
    }
    void httpsOnItsDefaultPortReaches443()
    {
        QFETCH(QString, text);
        QFETCH(bool, advanced);
        QTcpServer tls;
        if (!tls.listen(QHostAddress::LocalHost, 443))
            QSKIP("port 443 is not free here (the test runs in a network namespace of its own)");
        // Bytes are collected across reads, because TCP may deliver the greeting in pieces. Three
        // are enough for the checks below; aborting then ends the attempt at once and does not
        // leave the command to its timeout.
        QByteArray hello;
        connect(&tls, &QTcpServer::newConnection, &tls, [&tls, &hello] {
            QTcpSocket *socket = tls.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &hello] {
                hello += socket->readAll();
                if (hello.size() >= 3)
                    socket->abort();
            });
        });
        const LayoutCommand command = importedCommand(text, advanced);
        // The command carries no port, so the 443 that the listener sees has to come from the
        // https scheme of the target.
        QCOMPARE(command.port, std::nullopt);
        // The handshake cannot complete; that the TLS greeting arrives at 443 is what counts.
        const QString result = test::outcome(m_executor->queue(command));
        // The listener never answers with TLS, so an "ok: " here would mean that the command
        // reported success without a completed handshake.
        QVERIFY2(!result.startsWith(QLatin1String("ok: ")), qPrintable(result));
        QTRY_VERIFY(hello.size() >= 3);
        QCOMPARE(hello.at(0), char(0x16)); // a TLS handshake record
        // The second byte is the major version in the record header, which is 3 from SSL 3.0 up to
        // TLS 1.3. A request sent in plain text would begin with "P" (0x50) from POST and already
        // fail the check before this one.
        QCOMPARE(hello.at(1), char(0x03));
    }
};

QTEST_GUILESS_MAIN(TestCommandEditorSnippetNetnsPeer)
#include "tst_command_editor_snippet_netns_peer.moc"
