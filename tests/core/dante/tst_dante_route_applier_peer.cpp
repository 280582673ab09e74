/*
 * Applies and clears routes through DanteRouteApplier and a DanteSubscriptionClient against fake
 * devices that answer or stay silent. Each run passes a list of routes, waits for the task and
 * then compares the item results with what the fake device holds afterwards. The resolver handed
 * to the applier decides which device a name reaches, so one client can serve several devices in a
 * run. Covered are cancelling midway, giving up on a failing device, and how sure a clear can be
 * of its success.
 */
#include "core/dante/dante_route_applier.h"
#include "peers/dante/fake_dante_device.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::dante;
using namespace std::chrono_literals;
using test::FakeDanteDevice;
using test::waitTask;

namespace {

// Keeps the waiting on a silent device short, so that the tests stay quick.
constexpr DanteArcWindows kShortArcWindows{200ms, 200ms};

// A route with MIC as its transmitter and no RX channel name, so a test states just what it
// varies.
DanteRouteEntry routeFromMic(const QString &rx, int channel, const QString &txChannel = QStringLiteral("CH1"))
{
    return {rx, channel, std::nullopt, QStringLiteral("MIC"), txChannel};
}

} // namespace

class TestDanteRouteApplierPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cancelAfterTheSecondRoute()
    {
        FakeDanteDevice device;
        QVERIFY(device.isBound());
        DanteSubscriptionClient client(kShortArcWindows);
        // This resolver ignores the name, so any RX device reaches the one fake device.
        DanteRouteApplier applier(&client, [&](const QString &) { return device.ip(); }, DanteProtocolVersion::v4_4_1_3);

        QList<int> positions;
        int asked = 0;
        // Becomes true once a third position has been reported. Routes 1 and 2 report, ask and
        // run. Route 3 reports, asks and gets yes. Routes 4 and 5 still report their positions but
        // do not ask again, which gives five positions and three questions. It relies on progress
        // being reported before the question is asked.
        const auto isCancelled = [&] {
            ++asked;
            return positions.size() > 2;
        };
        const auto onProgress = [&](int position, int total, const DanteRouteEntry &) {
            QCOMPARE(total, 5);
            positions.append(position);
        };
        QList<DanteRouteEntry> routes;
        for (int channel = 1; channel <= 5; ++channel)
            routes.append(routeFromMic(QStringLiteral("Amp"), channel));
        // Dropped before the run: it counts nowhere.
        routes.insert(2, routeFromMic(QString(), 9));

        // Six routes go in, one of them without an RX device. The total of 5 seen by onProgress
        // and the five items show that it is taken out before positions are counted.
        const DanteRouteApplyResult result = waitTask(applier.applyRoutes(routes, isCancelled, onProgress));
        QCOMPARE(positions, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(asked, 3);
        QCOMPARE(result.items.size(), 5);
        QCOMPARE(result.okCount(), 2);
        QCOMPARE(result.failCount(), 3);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(result.items.at(i).confidence, DanteSubConfidence::verified);
            // A verified route records both exchanges, the write and the query that reads it back,
            // in that order.
            QVERIFY(result.items.at(i).debug->startsWith(QStringLiteral("write[wrap2830]: ")));
            QVERIFY(result.items.at(i).debug->contains(QStringLiteral("\nquery[wrap2830]: ")));
        }
        for (int i = 2; i < 5; ++i)
            QCOMPARE(result.items.at(i).error, QStringLiteral("Cancelled"));
        // Nothing was sent for the cancelled routes: the device knows channels 1 and 2 only. The
        // subscription map leaves them out too, so cancelled routes do not appear as connected.
        QCOMPARE(device.subscriptions.keys(), (QList<int>{1, 2}));
        QCOMPARE(result.toSubscriptionMap().keys(), (QStringList{"Amp|1", "Amp|2"}));
    }

    // One letter per route: a for a route of Amp that goes through, f for one
    // that fails (a TX name that is not ASCII), n for a route of Ghost, which
    // has no address, b for a route of Bus; the outcome o ok, f failed, s skipped.
    void threeFailuresInARowSkipThatDeviceOnly_data()
    {
        QTest::addColumn<QString>("routes");
        QTest::addColumn<QString>("outcomes");
        // Failures count per device. Amp fails at routes 1, 2 and 4; the success on Bus in between
        // does not reset its count, so route 5 is skipped. Route 6 goes to Bus and still runs.
        QTest::newRow("failures around another device") << "ffbffb" << "ffofso";
        // The success at route 3 sets Amp's count back to zero, so two more failures do not reach
        // three and route 6 is tried.
        QTest::newRow("an ok route resets the count") << "ffaffa" << "ffoffo";
        // A name without an address counts as a failure as well: three fail, the fourth is
        // skipped, and Bus is not affected.
        QTest::newRow("no address") << "nnnnb" << "fffso";
    }
    void threeFailuresInARowSkipThatDeviceOnly()
    {
        QFETCH(QString, routes);
        QFETCH(QString, outcomes);
        FakeDanteDevice amp;
        FakeDanteDevice bus;
        QVERIFY(amp.isBound() && bus.isBound());
        DanteSubscriptionClient client(kShortArcWindows);
        // Ghost gets no address, which produces the "No IP" error checked below.
        const auto resolve = [&](const QString &name) -> std::optional<QString> {
            if (name == QLatin1String("Amp"))
                return amp.ip();
            if (name == QLatin1String("Bus"))
                return bus.ip();
            return std::nullopt;
        };
        DanteRouteApplier applier(&client, resolve, DanteProtocolVersion::v4_4_1_3);

        QList<DanteRouteEntry> entries;
        for (int i = 0; i < routes.size(); ++i) {
            const QChar c = routes.at(i);
            const QString rx = c == 'b' ? QStringLiteral("Bus") : c == 'n' ? QStringLiteral("Ghost") : QStringLiteral("Amp");
            // Channels run from 1 upwards, so no two routes of a row share a target. The accented
            // letter is what makes an f route fail.
            entries.append(routeFromMic(rx, i + 1, c == 'f' ? QStringLiteral("Ch\u00e9") : QStringLiteral("CH1")));
        }
        const DanteRouteApplyResult result = waitTask(applier.applyRoutes(entries));

        QString got;
        for (const DanteRouteApplyItemResult &item : result.items) {
            const QString error = item.error.value_or(QString());
            // A skipped item is also not ok, so the prefix of its error is all that tells it from
            // a failed one.
            got += item.ok ? 'o' : error.startsWith(QStringLiteral("Skipped: ")) ? 's' : 'f';
            if (!item.ok)
                QCOMPARE(item.confidence, DanteSubConfidence::unknown);
        }
        QCOMPARE(got, outcomes);
        const DanteRouteApplyItemResult &first = result.items.first();
        const QString firstError = routes.startsWith('n') ? QStringLiteral("No IP for RX Ghost")
                                                           : QStringLiteral("txChannel must be printable ASCII");
        QCOMPARE(first.error, firstError);
        // This is -1 for the row without a skip, and the message check is then left out.
        const qsizetype skipped = outcomes.indexOf('s');
        if (skipped >= 0)
            QCOMPARE(result.items.at(skipped).error,
                     QStringLiteral("Skipped: %1 hit 3 consecutive failures (device may be unreachable)")
                         .arg(result.items.at(skipped).entry.rxDevice));
    }

    void clearRatesBySilenceAndStatus()
    {
        FakeDanteDevice device;
        FakeDanteDevice silent;
        QVERIFY(device.isBound() && silent.isBound());
        // The device stays bound but gives no replies, so silence is tested and not an unreachable
        // address.
        silent.setAnswer(FakeDanteDevice::Answer::silent);
        device.subscriptions.insert(1, {"CH1", "MIC"});
        device.subscriptions.insert(2, {"CH2", "MIC"});
        DanteSubscriptionClient client(kShortArcWindows);
        DanteRouteApplier applier(
            &client, [&](const QString &name) { return name == QLatin1String("Quiet") ? silent.ip() : device.ip(); },
            DanteProtocolVersion::v4_2_1_3);

        // The three entries end with falling certainty: one with its TX names is verified, one
        // with empty TX names gets as far as replied, and the one for the silent device remains
        // sent.
        const QList<DanteRouteEntry> entries{
            routeFromMic(QStringLiteral("Amp"), 1),
            {QStringLiteral("Amp"), 2, std::nullopt, QString(), QString()},
            routeFromMic(QStringLiteral("Quiet"), 1),
        };
        const DanteRouteApplyResult result = waitTask(applier.clearRoutes(entries));
        // All three count as ok, even the clear that got no answer, so a caller who needs proof
        // has to look at the confidence.
        QCOMPARE(result.okCount(), 3);
        QCOMPARE(result.items.at(0).confidence, DanteSubConfidence::verified);
        QCOMPARE(result.items.at(1).confidence, DanteSubConfidence::replied);
        QCOMPARE(result.items.at(2).confidence, DanteSubConfidence::sent);
        // The clear that ended as replied took effect too: both subscriptions are gone from the
        // device.
        QVERIFY(device.subscriptions.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDanteRouteApplierPeer)
#include "tst_dante_route_applier_peer.moc"
