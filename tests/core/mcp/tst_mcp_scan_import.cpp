// The agent's import of found hosts as agents meet it: two imports of the
// same hosts at once (two agents, or an agent and the scanner page) store
// each address once and their answers add up; an import whose client goes
// stops within a batch, keeping what it stored; and clients that drop their
// imports and ask again never have more tool calls running than the
// endpoint's cap, also with a tool that never looks at its client.
#include "core/common/signal_latch.h"
#include "core/data/device_test_records.h"
#include "core/data/product_data.h"
#include "core/mcp/mcp_http_transport.h"
#include "core/tools/network_scanner/device_list_importer.h"
#include "layout_tool_harness.h"
#include "support/mcp_login.h"

#include <QCoro/QCoroSignal>
#include <QTcpSocket>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

constexpr int kImportingClients = 16;
// Enough rounds for more calls than the cap to start.
constexpr int kDropRounds = McpHttpServer::kMaxToolCallsRunning / kImportingClients + 2;

Json hostEntries(int count)
{
    Json hosts = Json::array();
    for (int i = 0; i < count; ++i)
        hosts.push_back(Json{{"ip", QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250 + 1)},
                             {"kv_id", "634"},
                             {"tag", QStringLiteral("Host %1").arg(i)}});
    return hosts;
}

QByteArray importPost(const QByteArray &body)
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nAuthorization: Basic "
           + (test::kMcpUser + u':' + test::kMcpPassword).toUtf8().toBase64()
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Sends one request once connected and keeps what comes back.
class ImportClient
{
public:
    ImportClient(quint16 port, const QByteArray &request)
    {
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [this, request] { socket.write(request); });
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool refusedBusy() const { return received.startsWith("HTTP/1.1 503 "); }

    QTcpSocket socket;
    QByteArray received;
};

// The counts an agent's answer gives, of the scanner page's import.
Json pageCounts(const scanner::DeviceImportResult &result)
{
    return Json{{"imported", result.imported},
                {"skipped", result.skipped},
                {"failed", result.failed},
                {"errors", result.errors}};
}

// The tool calls of one name that run now, and the most that ever ran at once.
struct ImportCalls {
    int started = 0;
    int running = 0;
    int most = 0;
};

} // namespace

class TestMcpScanImport : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT

    DeviceData &devices() { return context().devices(); }

    Json importRequest(const Json &hosts) const
    {
        return toolCallRequest(QStringLiteral("scan_import_devices"), Json{{"hosts", hosts}, {"execute", true}});
    }
    // The tool's own answer inside the response.
    Json answerOf(const std::optional<Json> &response) const
    {
        if (!response || !response->contains("result"))
            return Json();
        const Json structured = (*response)["result"].value("structuredContent", Json());
        return isListed(QStringLiteral("scan_import_devices")) ? structured : structured.value("result", Json());
    }
    QCoro::Task<Json> agentImport(Json hosts)
    {
        const std::optional<Json> response = co_await m_server->dispatch(importRequest(hosts));
        co_return answerOf(response);
    }
    // What the scanner page hands the importer for the same hosts.
    QCoro::Task<Json> pageImport(Json hosts)
    {
        const ProductItem *product = nullptr;
        for (const ProductItem &candidate : context().catalog().allProducts)
            if (candidate.kvId == QLatin1String("634"))
                product = &candidate;
        QList<scanner::DeviceImportDraft> drafts;
        for (const Json &entry : hosts) {
            auto host = std::make_shared<scanner::ScannedHost>(
                jsonText(entry, "ip"),
                scanner::ScannedHost::Init{.state = scanner::ScannedHostState::alive, .tag = jsonText(entry, "tag")});
            host->applyProductDefaults(*product);
            host->managed = true;
            drafts.append(scanner::DeviceImportDraft{host, *product});
        }
        scanner::DeviceListImporter importer(devices());
        const scanner::DeviceImportResult result = co_await importer.importDrafts(drafts);
        co_return pageCounts(result);
    }

    // The import tool's calls counted as they run; the tool does `work`.
    void countImportCalls(std::shared_ptr<ImportCalls> calls, McpToolHandler work)
    {
        McpTool tool = *m_server->findTool(QStringLiteral("scan_import_devices"));
        tool.handler = [calls, work](Json arguments, McpCall call) -> QCoro::Task<McpToolResult> {
            struct Running {
                std::shared_ptr<ImportCalls> calls;
                ~Running() { --calls->running; }
            } running{calls};
            ++calls->started;
            calls->most = std::max(calls->most, ++calls->running);
            McpToolResult result = co_await work(std::move(arguments), std::move(call));
            co_return result;
        };
        m_server->registerTool(std::move(tool));
    }

private Q_SLOTS:
    void init()
    {
        startHarness();
        QVERIFY(waitTask(context().catalog().getAllProduct()));
    }
    void cleanup() { stopHarness(); }

    void importsAtOnceStoreEachAddressOnce_data()
    {
        QTest::addColumn<bool>("bothAgents");
        QTest::newRow("two agents") << true;
        QTest::newRow("an agent and the scanner page") << false;
    }
    void importsAtOnceStoreEachAddressOnce()
    {
        QFETCH(bool, bothAgents);
        constexpr int kHosts = 300;
        const Json hosts = hostEntries(kHosts);
        QCoro::Task<Json> first = agentImport(hosts);
        QCoro::Task<Json> second = bothAgents ? agentImport(hosts) : pageImport(hosts);
        const Json answers[] = {waitTask(std::move(first)), waitTask(std::move(second))};

        QCOMPARE(answers[0].value("imported", 0) + answers[1].value("imported", 0), kHosts);
        for (const Json &answer : answers) {
            // What one did not store, the other had: skipped as stored
            // meanwhile, or refused as already listed when it looked.
            QCOMPARE(answer.value("imported", 0) + answer.value("skipped", 0) + answer.value("failed", 0), kHosts);
            for (const Json &error : answer.value("errors", Json::array())) {
                const QString text = error.get<QString>();
                QVERIFY2(text.contains(QLatin1String("is already in your device list"))
                             || text.contains(QLatin1String("\" already exists")),
                         qPrintable(text));
            }
        }
        // An agent is told which hosts it skipped.
        QCOMPARE(answers[0].value("skipped_stored_meanwhile", Json::array()).size(), size_t(answers[0].value("skipped", 0)));

        QVERIFY(waitTask(devices().getAllDevice()));
        QSet<QString> addresses;
        for (const DeviceItem &device : std::as_const(devices().allDevices))
            addresses.insert(device.ipaddr.get());
        QCOMPARE(devices().allDevices.size(), kHosts);
        QCOMPARE(addresses.size(), kHosts);
    }

    // One host written several ways is one record: an address the add tool
    // refuses is refused per host in `errors`, before a dry run too, and an
    // address is compared with the stored ones in one normal form.
    void oneHostWrittenManyWaysIsOneRecord_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("stored"); // a record's address before the import; empty: none
        QTest::addColumn<QStringList>("imported");
        QTest::addColumn<QStringList>("refused"); // the addresses refused as no device address
        const QStringList nine{"10.27.0.1",  "010.27.0.1", "10.27.00.1",  "10.27.0.01", "10.27.0.1.",
                               "10.27.0 .1", "0x0a.27.0.1", "10.27.1", "167969025"};
        QTest::newRow("nine spellings of one IPv4 address") << nine << "" << QStringList{"10.27.0.1"} << nine.mid(1);
        QTest::newRow("stored spelt with leading zeros")
            << QStringList{"10.27.0.1"} << "010.027.000.001" << QStringList{} << QStringList{};
        QTest::newRow("an IPv6 address, a bracketed one, a text with a space")
            << QStringList{"fd00::27", "FD00:0:0:0:0:0:0:27", "[fd00::27]", "10.27.0.2 x"} << ""
            << QStringList{} << QStringList{"fd00::27", "FD00:0:0:0:0:0:0:27", "[fd00::27]", "10.27.0.2 x"};
        QTest::newRow("a host name in four cases")
            << QStringList{"decoder.lan", "Decoder.lan", "DECODER.LAN", "decoder.lan."} << "" << QStringList{}
            << QStringList{"decoder.lan", "Decoder.lan", "DECODER.LAN", "decoder.lan."};
    }
    void oneHostWrittenManyWaysIsOneRecord()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, stored);
        QFETCH(QStringList, imported);
        QFETCH(QStringList, refused);
        if (!stored.isEmpty()) {
            DeviceItem record = test::deviceRecord(-1, QStringLiteral("Rack"), 0, QStringLiteral("634"), 0);
            record.ipaddr = stored;
            QVERIFY(waitTask(devices().insertDevice(record)));
        }
        Json hosts = Json::array();
        for (qsizetype i = 0; i < addresses.size(); ++i)
            hosts.push_back(Json{{"ip", addresses[i]}, {"kv_id", "634"}, {"tag", QStringLiteral("Host %1").arg(i)}});
        QStringList refusals;
        for (const QString &address : refused)
            refusals << address + QStringLiteral(": Invalid IP address.");

        const Json dryRun = answerOf(waitTask(m_server->dispatch(
            toolCallRequest(QStringLiteral("scan_import_devices"), Json{{"hosts", hosts}}))));
        QCOMPARE(dryRun.value("would_import", -1), int(addresses.size() - refused.size()));
        QCOMPARE(dryRun.value("errors", Json::array()), Json(refusals));

        const Json answer = waitTask(agentImport(hosts));
        QCOMPARE(answer.value("imported", -1), int(imported.size()));
        QStringList errors;
        for (const Json &error : answer.value("errors", Json::array()))
            errors << error.get<QString>();
        for (const QString &refusal : std::as_const(refusals))
            QVERIFY2(errors.contains(refusal), qPrintable(errors.join(u'\n')));
        if (!stored.isEmpty())
            QCOMPARE(errors, QStringList{"10.27.0.1: IP 10.27.0.1 is already in your device list (Rack)"});
        QVERIFY(waitTask(devices().getAllDevice()));
        QStringList listed;
        for (const DeviceItem &device : std::as_const(devices().allDevices))
            if (device.tag.get() != QLatin1String("Rack"))
                listed << device.ipaddr.get();
        QCOMPARE(listed, imported);
    }

    // Another window stores a device under the tag of a host of the
    // import's second batch while the first is written: that host fails
    // with the tag's words instead of giving the tag to two devices.
    void aTagStoredMeanwhileIsNotStoredTwice()
    {
        const int hostCount = scanner::DeviceListImporter::kBatchHosts + 5;
        const QString taken = QStringLiteral("Host %1").arg(hostCount - 2);
        std::optional<QCoro::Task<bool>> otherWindow;
        DeviceItem elsewhere = test::deviceRecord(-1, taken, 0, QStringLiteral("634"), 0);
        elsewhere.ipaddr = QStringLiteral("10.99.0.1");
        const QMetaObject::Connection watching = connect(&devices().deviceListVersion, &NotifyingInt::changed, this, [&] {
            if (!otherWindow && !devices().allDevices.isEmpty())
                otherWindow.emplace(devices().insertDevice(elsewhere));
        });
        const Json answer = waitTask(agentImport(hostEntries(hostCount)));
        disconnect(watching);
        QVERIFY(otherWindow);
        QVERIFY(waitTask(std::move(*otherWindow)));
        QCOMPARE(answer.value("imported", -1), hostCount - 1);
        QCOMPARE(answer.value("failed", -1), 1);
        const QString address = QStringLiteral("10.9.0.%1").arg(hostCount - 1);
        QCOMPARE(answer.value("errors", Json::array()),
                 Json(QStringList{address + QStringLiteral(": Tag \"%1\" already exists").arg(taken)}));
        QVERIFY(waitTask(devices().getAllDevice()));
        int withTag = 0;
        for (const DeviceItem &device : std::as_const(devices().allDevices))
            withTag += device.tag.get() == taken ? 1 : 0;
        QCOMPARE(withTag, 1);
    }

    void droppedImportStopsWithinABatch()
    {
        constexpr int kHosts = 10 * scanner::DeviceListImporter::kBatchHosts;
        auto clientGone = std::make_shared<SignalLatch>();
        // The client goes as soon as the list holds a batch's worth.
        qsizetype storedWhenGone = -1;
        connect(&devices().deviceListVersion, &NotifyingInt::changed, clientGone.get(), [&] {
            if (devices().allDevices.size() >= scanner::DeviceListImporter::kBatchHosts && clientGone->release())
                storedWhenGone = devices().allDevices.size();
        });
        QCoro::Task<std::optional<Json>> importing = m_server->dispatch(importRequest(hostEntries(kHosts)), McpCall{clientGone, nullptr});
        const std::optional<Json> response = waitTask(std::move(importing));
        QVERIFY(storedWhenGone >= 0);
        QVERIFY(response);
        QVERIFY2(QString::fromStdString(response->dump()).contains(QLatin1String("The import stopped: its client has gone")),
                 response->dump().c_str());

        QVERIFY(waitTask(devices().getAllDevice()));
        const qsizetype stored = devices().allDevices.size();
        QVERIFY2(stored <= storedWhenGone + scanner::DeviceListImporter::kBatchHosts,
                 qPrintable(QStringLiteral("%1 stored, %2 when the client went").arg(stored).arg(storedWhenGone)));
        QVERIFY(stored < kHosts);
    }

    void droppedCallsStayWithinTheCap_data()
    {
        QTest::addColumn<bool>("heeds");
        QTest::newRow("imports") << true;
        QTest::newRow("a tool that never looks at its client") << false;
    }
    void droppedCallsStayWithinTheCap()
    {
        QFETCH(bool, heeds);
        auto calls = std::make_shared<ImportCalls>();
        auto release = std::make_shared<SignalLatch>();
        if (heeds) {
            countImportCalls(calls, m_server->findTool(QStringLiteral("scan_import_devices"))->handler);
        } else {
            countImportCalls(calls, [release](Json, McpCall) -> QCoro::Task<McpToolResult> {
                if (!release->isReleased())
                    co_await qCoro(release.get(), &SignalLatch::released);
                co_return McpToolResult::text(QStringLiteral("done"));
            });
        }
        McpHttpServer listener(0, QStringLiteral("127.0.0.1"), test::kMcpUser, test::kMcpPassword);
        QVERIFY(listener.start(m_server));
        const quint16 port = quint16(*listener.boundPort());
        const QByteArray request = importPost(toJsonBytes(importRequest(hostEntries(5 * scanner::DeviceListImporter::kBatchHosts))));

        int refused = 0;
        for (int round = 0; round < kDropRounds; ++round) {
            std::vector<std::unique_ptr<ImportClient>> clients;
            for (int i = 0; i < kImportingClients; ++i)
                clients.push_back(std::make_unique<ImportClient>(port, request));
            const int startedBefore = calls->started;
            const auto busy = [&clients] {
                return int(std::count_if(clients.cbegin(), clients.cend(), [](const auto &c) { return c->refusedBusy(); }));
            };
            // Each call started its tool or was refused; then its client goes.
            QTRY_COMPARE(calls->started - startedBefore + busy(), kImportingClients);
            refused += busy();
            for (const auto &client : clients)
                client->socket.abort();
        }
        QVERIFY2(calls->most <= McpHttpServer::kMaxToolCallsRunning,
                 qPrintable(QStringLiteral("%1 tool calls ran at once").arg(calls->most)));
        if (!heeds)
            QVERIFY(refused > 0);

        release->release();
        QTRY_COMPARE(calls->running, 0);
        QTRY_COMPARE(listener.toolCallsRunning(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMcpScanImport)
#include "tst_mcp_scan_import.moc"
