// What a controller made by the hub learns while it connects (an LG client key
// and certificate, an Apple TV pairing, a TCL phone id) reaches the stored
// record, so the set is not paired again and its own page sees the same.
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/lg/lg_remote_controller.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tcl/tcl_lan_client.h"
#include "core/remotes/tcl/tcl_remote_controller.h"
#include "hub_records.h"
#include "peers/appletv/fake_apple_tv.h"
#include "peers/lg/fake_lg_tv.h"
#include "support/sandbox.h"

#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::test;

namespace learned_pairing {

// The entries a set's kind keeps about its pairing, in a fixed order; absent ones are empty.
QStringList pairingOf(const DeviceItem &record)
{
    const QString kind = record.kvId.isSet() ? record.kvId.get() : QString();
    if (kind == QLatin1String("-12"))
        return {RemotePairStore::readClientKey(record).value_or(QString()),
                RemotePairStore::readTlsCertFp(record).value_or(QString())};
    if (kind == QLatin1String("-17"))
        return {RemotePairStore::readAppleTvCredentials(record).value_or(QString())};
    return {RemotePairStore::readTclPhoneId(record).value_or(QString())};
}

// The pairing of the stored record `id`; none while the store reloads its list.
QStringList storedPairingOf(AppContext &context, qint64 id)
{
    const std::optional<DeviceItem> record = hub::RemoteHubStore::findById(id, context.devices().allDevices);
    return record ? pairingOf(*record) : QStringList{QStringLiteral("(reloading)")};
}

} // namespace learned_pairing

class TestRemoteHubLearnedPairing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void learnedPairingIsStored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("LG client key and certificate") << QStringLiteral("-12");
        QTest::newRow("Apple TV pairing") << QStringLiteral("-17");
        QTest::newRow("TCL phone id") << QStringLiteral("-14");
        QTest::newRow("Google TV phone id") << QStringLiteral("-16");
    }

    void learnedPairingIsStored()
    {
        QFETCH(QString, kind);
        Sandbox sandbox;
        DeviceData &store = sandbox.context().devices();
        waitTask(store.initDatabase());

        FakeLgTv lgTv;
        FakeAppleTv appleTv;
        DeviceItem member = hubRecord(kind, QStringLiteral("Den"), QStringLiteral("127.0.0.1"));
        if (kind == QLatin1String("-12")) {
            const QString problem = lgTv.start({});
            if (!problem.isEmpty())
                QSKIP(qPrintable(problem));
        } else if (kind == QLatin1String("-17")) {
            const QString problem = appleTv.start({});
            if (!problem.isEmpty())
                QSKIP(qPrintable(problem));
            RemotePairStore::writeAppleTvPort(member, appleTv.port());
        }
        const qint64 id = storeRecord(sandbox.context(), member);
        QCOMPARE(learned_pairing::storedPairingOf(sandbox.context(), id).join(QString()), QString());

        std::unique_ptr<RemoteController> controller = hub::createRemoteController(storedRecord(sandbox.context(), id),
                                                                                   &store);
        QStringList expected;
        if (auto *lg = qobject_cast<lg::LgRemoteController *>(controller.get())) {
            // The TV approves the prompt at once and issues its key.
            lg->client()->setPort(lgTv.port());
            waitTask(lg->ensureReady());
            QCOMPARE(lg->connectionState(), RemoteConnectionState::ready);
            expected = QStringList{QStringLiteral("issued-key-1"), lgTv.fingerprint()};
        } else if (auto *apple = qobject_cast<appletv::AppleTvRemoteController *>(controller.get())) {
            QObject::connect(apple, &appletv::AppleTvRemoteController::pinRequestedChanged, apple, [apple](bool on) {
                if (on)
                    QTimer::singleShot(0, apple, [apple] { apple->submitPin(QStringLiteral("1234")); });
            });
            waitTask(apple->ensureReady());
            QCOMPARE(apple->connectionState(), RemoteConnectionState::ready);
            expected = learned_pairing::pairingOf(apple->record());
        } else if (auto *tcl = qobject_cast<tcl::TclRemoteController *>(controller.get())) {
            // A new phone id is made as the controller is; the set pairs with that id.
            expected = QStringList{tcl->lan()->phoneId()};
        } else {
            QFAIL("the hub made no controller of this kind's brand");
        }
        QVERIFY(!expected.contains(QString()));

        QTRY_COMPARE(learned_pairing::storedPairingOf(sandbox.context(), id), expected);
        // Read back from the database, not only from the list in memory.
        QVERIFY(waitTask(store.getAllDevice()));
        QCOMPARE(learned_pairing::storedPairingOf(sandbox.context(), id), expected);
        waitTask(controller->dispose());
    }
};

QTEST_GUILESS_MAIN(TestRemoteHubLearnedPairing)
#include "tst_remote_hub_learned_pairing_peer.moc"
