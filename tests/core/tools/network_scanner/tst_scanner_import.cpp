// Found hosts into the device store: drafts validated against the list as it
// grows, skipped and failed drafts, a store that refuses writes; and the
// last-scan record in the settings store.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/tools/network_scanner/device_list_importer.h"
#include "core/tools/network_scanner/scanner_session_store.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::scanner;
using test::waitTask;

namespace {

ProductItem product(qint64 id, const QString &kvId, const QString &model)
{
    ProductItem p;
    p.id = id;
    p.kvId = kvId;
    p.modelName = model;
    p.displayName = model;
    return p;
}

// The host and its product both carry id 7, so the pair agrees. The tag goes in through the
// constructor's Init, while managed and productId are set afterwards on the shared host. Pass
// managed as false to get a draft that the importer skips.
DeviceImportDraft draft(const QString &ip, const QString &tag, bool managed = true)
{
    auto host = std::make_shared<ScannedHost>(ip, ScannedHost::Init{.state = ScannedHostState::alive, .tag = tag});
    host->managed = managed;
    host->productId = 7;
    return {host, product(7, QStringLiteral("758"), QStringLiteral("KV-758"))};
}

} // namespace

// QtTest calls init() before and cleanup() after each test function and each data row, so every
// case starts with a fresh sandbox. The sandbox does not open the device store by itself: tests
// that write to it first wait for initDatabase(), and refusingStoreFailsEachDraft() depends on
// leaving that call out.
class TestScannerImport : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::Sandbox> m_sandbox;
    // The reference belongs to the current sandbox and must not be kept past cleanup().
    DeviceData &devices() { return m_sandbox->context().devices(); }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
    }
    void cleanup() { m_sandbox.reset(); }

    void draftsAreValidatedAsTheListGrows()
    {
        waitTask(devices().initDatabase());
        DeviceListImporter importer(devices());
        const DeviceImportResult first = waitTask(importer.importDrafts({draft(QStringLiteral("10.0.0.5"), QStringLiteral("Rack"))}));
        QCOMPARE(first.imported, 1);

        // In order: .6 goes in; .7 fails because .6 has just taken "Lobby" within this same call;
        // .8 is skipped as not managed; .5 fails on the seeded address; .9 is skipped for its
        // blank tag; .10 goes in because "lobby" differs from "Lobby" in case. That gives two of
        // each outcome.
        const DeviceImportResult result = waitTask(importer.importDrafts({
            draft(QStringLiteral("10.0.0.6"), QStringLiteral("Lobby")),
            draft(QStringLiteral("10.0.0.7"), QStringLiteral("Lobby")),
            draft(QStringLiteral("10.0.0.8"), QStringLiteral("Unmarked"), false),
            draft(QStringLiteral("10.0.0.5"), QStringLiteral("Again")),
            draft(QStringLiteral("10.0.0.9"), QStringLiteral("  ")),
            draft(QStringLiteral("10.0.0.10"), QStringLiteral("lobby")),
        }));
        QCOMPARE(result.imported, 2);
        QCOMPARE(result.skipped, 2);
        QCOMPARE(result.failed, 2);
        // Errors follow the order of the drafts and start with the host's address. The two skipped
        // drafts leave no entry.
        QCOMPARE(result.errors, (QStringList{QStringLiteral("10.0.0.7: Tag \"Lobby\" already exists"),
                                             QStringLiteral("10.0.0.5: IP 10.0.0.5 is already in your device list (Rack)")}));
        // One seeded device plus the two imported ones.
        QCOMPARE(devices().allDevices.size(), 3);
        QStringList tags;
        QList<qint64> orders;
        for (const DeviceItem &d : devices().allDevices) {
            tags << d.tag.get();
            orders << d.listorder.get();
        }
        // Sorting frees the check from the list's own order. The default sort is case-sensitive,
        // so "lobby" comes after "Rack".
        tags.sort();
        QCOMPARE(tags, (QStringList{"Lobby", "Rack", "lobby"}));
        std::sort(orders.begin(), orders.end());
        // A set drops duplicates, so equal sizes mean that no two devices share a listorder.
        QCOMPARE(orders.size(), QSet<qint64>(orders.begin(), orders.end()).size());
    }

    // The store was never opened: every insert is refused.
    void refusingStoreFailsEachDraft()
    {
        DeviceListImporter importer(devices());
        const DeviceImportResult result = waitTask(importer.importDrafts(
            {draft(QStringLiteral("10.0.0.5"), QStringLiteral("A")), draft(QStringLiteral("10.0.0.6"), QStringLiteral("B"))}));
        // The second draft is still tried after the first one fails, and each gets its own error.
        QCOMPARE(result.imported, 0);
        QCOMPARE(result.failed, 2);
        QCOMPARE(result.errors, (QStringList{QStringLiteral("10.0.0.5: failed to save device"),
                                             QStringLiteral("10.0.0.6: failed to save device")}));
    }

    void sessionRoundTrip()
    {
        waitTask(devices().initDatabase());
        ScannerSessionStore store(m_sandbox->context().settings());
        // The second of slack keeps the closing comparison true even if the stored text drops the
        // fraction of a second.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        waitTask(store.save({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}, {QStringLiteral("10.0.0.2")}));
        const auto stored = waitTask(m_sandbox->context().settings().get(ScannerSessionStore::kKey));
        QVERIFY(stored);
        const Json record = parseJson(stored->toUtf8());
        QStringList keys;
        for (auto it = record.begin(); it != record.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The order counts here: an alphabetical object would put aliveIps before savedAt, so both
        // the writer and the Json type must keep insertion order.
        QCOMPARE(keys, (QStringList{"savedAt", "aliveIps", "switchCandidateIps", "kelzoDevices"}));
        QVERIFY(!stored->contains(QLatin1Char(' ')));
        QVERIFY(!record["savedAt"].get<QString>().contains(QLatin1Char('Z')));
        const auto loaded = waitTask(store.load());
        QVERIFY(loaded);
        QCOMPARE(loaded->switchCandidateIps, QStringList{QStringLiteral("10.0.0.2")});
        QVERIFY(loaded->savedAt >= before);
    }

    // A field of the wrong JSON type rejects the whole record, but a missing or unreadable savedAt
    // does not.
    void malformedRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loads");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not JSON") << "{" << false;
        QTest::newRow("array") << "[1]" << false;
        QTest::newRow("number in aliveIps") << R"({"aliveIps":[1]})" << false;
        QTest::newRow("candidates not an array") << R"({"switchCandidateIps":"10.0.0.1"})" << false;
        QTest::newRow("device not an object") << R"({"kelzoDevices":[1]})" << false;
        QTest::newRow("savedAt a number") << R"({"savedAt":5})" << false;
        QTest::newRow("no savedAt") << R"({"switchCandidateIps":["10.0.0.3"]})" << true;
        QTest::newRow("savedAt unreadable") << R"({"savedAt":"yesterday"})" << true;
        QTest::newRow("microseconds") << R"({"savedAt":"2025-03-01T14:05:09.123456","aliveIps":[]})" << true;
    }
    void malformedRecords()
    {
        QFETCH(QString, text);
        QFETCH(bool, loads);
        const QDateTime now = QDateTime::currentDateTime();
        // The time is passed in, so the fallback for savedAt can be compared exactly rather than
        // within a tolerance.
        const auto snapshot = ScannerSessionStore::decode(text, now);
        QCOMPARE(bool(snapshot), loads);
        if (!snapshot)
            return;
        if (text.contains(QStringLiteral("2025-03-01")))
            QCOMPARE(snapshot->savedAt.date(), QDate(2025, 3, 1));
        else
            QCOMPARE(snapshot->savedAt, now);
    }

    // A malformed stored record loads as none and stays as it was.
    void malformedStoredRecordIsKept()
    {
        waitTask(devices().initDatabase());
        AppData &settings = m_sandbox->context().settings();
        waitTask(settings.set(ScannerSessionStore::kKey, QStringLiteral("[1]")));
        ScannerSessionStore store(settings);
        QVERIFY(!waitTask(store.load()));
        QCOMPARE(waitTask(settings.get(ScannerSessionStore::kKey)).value_or(QString()), QStringLiteral("[1]"));
    }
};

// The guiless main creates a QCoreApplication, which gives tasks an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestScannerImport)
#include "tst_scanner_import.moc"
