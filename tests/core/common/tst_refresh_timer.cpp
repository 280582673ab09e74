#include "core/common/command_queue.h"
#include "core/devices/framework/refresh_timer.h"
#include "peers/fake_matrix.h"
#include "support/log_capture.h"
#include "support/sandbox.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace kelzo;
namespace fake = kelzo::test::fakematrix;

class TestRefreshTimer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::shared_ptr<fake::Device> device(const fake::Peer &peer)
    {
        auto d = std::make_shared<fake::Device>(m_sandbox.context());
        d->item = fake::record(peer.port());
        return d;
    }

private Q_SLOTS:
    void pollFetchesParsesAndCounts()
    {
        fake::Peer peer;
        auto d = device(peer);
        QSignalSpy notices(d.get(), &DeviceObject::changed);
        QObject page;
        test::LogCapture log;
        QTimer *timer = refreshTimer(QStringLiteral("main"), d.get(), &page, 1);
        QCOMPARE(d->time.data(), timer);
        QCOMPARE(timer->interval(), 1000);
        QCOMPARE(d->fetches, 0); // nothing at the start
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 15000);
        QCOMPARE(d->ports["outputs"]["2"]["in"], "1");
        QVERIFY(log.contains(QStringLiteral("refreshing from main")));
        // A family without presets keeps the ones it has.
        QCOMPARE(d->modes, Json::object());

        peer.routes[2] = 4;
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 2, 15000);
        QCOMPARE(d->ports["outputs"]["2"]["in"], "4");
        QVERIFY(log.contains(QStringLiteral("Value changed: routes | 2: \nold value: \"1\" \nnew value: \"4\"")));
    }

    // Only a pass that brought something new tells the pages so.
    void aPollSaysWhenItChangedSomething()
    {
        fake::Peer peer;
        auto d = device(peer);
        QObject page;
        QSignalSpy changes(d.get(), &DeviceObject::changed);
        refreshTimer(QStringLiteral("main"), d.get(), &page, 1);
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 15000);
        QCOMPARE(changes.first().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::status));
        QCOMPARE(d->ports["outputs"]["2"]["in"], "1");

        // Passes never overlap: once the third has started, the second,
        // which read the same answer, has ended.
        QTRY_VERIFY_WITH_TIMEOUT(d->fetches >= 3, 15000);
        QCOMPARE(changes.size(), 1);

        peer.routes[2] = 4;
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 15000);
        QCOMPARE(changes.last().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::status));
        QCOMPARE(d->ports["outputs"]["2"]["in"], "4");
    }

    void pausedBusyOrAutoRefreshOff()
    {
        fake::Peer peer;
        auto d = device(peer);
        CommandQueue queue;
        d->queue = &queue;
        QObject page;
        test::LogCapture log;
        d->pauseTimer = true;
        refreshTimer(QStringLiteral("main"), d.get(), &page, 1);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("timer paused")), 15000);
        QCOMPARE(d->fetches, 0);

        d->pauseTimer = false;
        queue.queueCommand(QStringLiteral("slow"), []() -> QCoro::Task<bool> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
            co_return true;
        });
        log.clear();
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("timer paused")), 15000);
        QCOMPARE(d->fetches, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!queue.isProcessing(), 15000);

        d->settings["settings"]["autoRefresh"] = false;
        log.clear();
        QSignalSpy ticks(d->time.data(), &QTimer::timeout);
        QVERIFY(ticks.wait(15000));
        QCOMPARE(d->fetches, 0);
        QVERIFY(!log.contains(QStringLiteral("timer paused")));

        d->settings["settings"]["autoRefresh"] = true;
        QTRY_COMPARE_WITH_TIMEOUT(d->fetches, 1, 15000);
    }

    void closedPageAndRestartStopPolls()
    {
        fake::Peer peer;
        auto d = device(peer);
        test::LogCapture log;
        auto page = std::make_unique<QObject>();
        QPointer<QTimer> first = refreshTimer(QStringLiteral("main"), d.get(), page.get(), 1);
        QPointer<QTimer> second = refreshTimer(QStringLiteral("main"), d.get(), page.get(), 1);
        QVERIFY(log.contains(QStringLiteral("Fake matrix previous refresh timer cancelled")));
        QTRY_VERIFY(!first);
        QCOMPARE(d->time.data(), second.data());

        page.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!second, 15000);
        QVERIFY(log.contains(QStringLiteral("Fake matrix main refresh timer canceled")));
        QCOMPARE(d->fetches, 0);
    }

    void slowPassSkipsTheNextTick()
    {
        fake::Peer peer;
        auto d = device(peer);
        d->fetchDelayMs = 2200;
        QSignalSpy notices(d.get(), &DeviceObject::changed);
        QObject page;
        test::LogCapture log;
        refreshTimer(QStringLiteral("main"), d.get(), &page, 1);
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 15000);
        QVERIFY(log.contains(QStringLiteral("main refresh pass still running; tick skipped")));
        QCOMPARE(d->mostFetchesAtOnce, 1);
    }

    void changes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("changes");
        QTest::newRow("nested flag") << R"({"settings":{"autoRefresh":false}})" << R"({"settings":{"autoRefresh":true}})"
                                     << R"([{"key":"settings | autoRefresh","old":false,"new":true}])";
        QTest::newRow("list order counts") << R"({"l":[1,2]})" << R"({"l":[2,1]})"
                                           << R"([{"key":"l","old":[1,2],"new":[2,1]}])";
        QTest::newRow("new keys are not reported") << R"({"a":1})" << R"({"a":1,"b":2})" << "[]";
        QTest::newRow("removed key has new value null") << R"({"a":1})" << "{}" << R"([{"key":"a","old":1,"new":null}])";
        QTest::newRow("key order is no change") << R"({"m":[{"x":1,"y":2}]})" << R"({"m":[{"y":2,"x":1}]})" << "[]";
    }
    void changes()
    {
        QFETCH(QString, before);
        QFETCH(QString, now);
        QFETCH(QString, changes);
        const Json expected = Json::parse(changes.toStdString());
        for (const bool quiet : {false, true}) {
            test::LogCapture log;
            const Json report = parseChanges(Json::parse(now.toStdString()), Json::parse(before.toStdString()), quiet);
            QCOMPARE(report["changes"], !expected.empty());
            QCOMPARE(report["changesList"], expected);
            QCOMPARE(log.contains(QStringLiteral("Value changed: ")), !quiet && !expected.empty());
        }
    }
};

QTEST_GUILESS_MAIN(TestRefreshTimer)
#include "tst_refresh_timer.moc"
