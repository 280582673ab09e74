// The hub tuning as stored: read leniently and clamped, written back clamped,
// and pushed into the controller pool.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/remote_hub/remote_hub.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

class TestRemoteHubSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadClamps_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("loaded");
        QTest::newRow("connect low") << "remote_hub_connect_timeout_sec" << "0" << 5;
        QTest::newRow("connect high") << "remote_hub_connect_timeout_sec" << "600" << 120;
        QTest::newRow("connect text") << "remote_hub_connect_timeout_sec" << "soon" << 30;
        QTest::newRow("send high") << "remote_hub_send_timeout_sec" << "61" << 60;
        QTest::newRow("probe low") << "remote_hub_probe_timeout_ms" << "200" << 500;
        QTest::newRow("threshold high") << "remote_hub_probe_failure_threshold" << "9" << 5;
        QTest::newRow("threshold low") << "remote_hub_probe_failure_threshold" << "0" << 1;
    }
    void loadClamps()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, loaded);
        Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        waitTask(sandbox.context().settings().set(key, stored));
        RemoteHub &hub = RemoteHub::of(sandbox.context());
        waitTask(hub.settings().load());
        const QHash<QString, int> values{{"remote_hub_connect_timeout_sec", hub.settings().connectTimeoutSec},
                                         {"remote_hub_send_timeout_sec", hub.settings().sendTimeoutSec},
                                         {"remote_hub_probe_timeout_ms", hub.settings().probeTimeoutMs},
                                         {"remote_hub_probe_failure_threshold", hub.settings().probeFailureThreshold}};
        QCOMPARE(values.value(key), loaded);
        QCOMPARE(hub.pool().connectTimeout_ms, hub.settings().connectTimeoutSec * 1000);
        QCOMPARE(hub.pool().probeTimeout_ms, hub.settings().probeTimeoutMs);
    }

    void saveAndReset()
    {
        Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        RemoteHub &hub = RemoteHub::of(sandbox.context());
        hub.settings().sendTimeoutSec = 45;
        hub.settings().probeFailureThreshold = 7;
        waitTask(hub.settings().save());
        QCOMPARE(hub.pool().sendTimeout_ms, 45000);
        QCOMPARE(waitTask(sandbox.context().settings().get(QStringLiteral("remote_hub_probe_failure_threshold"))),
                 std::optional<QString>(QStringLiteral("5")));
        waitTask(hub.settings().resetToDefaults());
        QCOMPARE(waitTask(sandbox.context().settings().get(QStringLiteral("remote_hub_send_timeout_sec"))),
                 std::optional<QString>(QStringLiteral("20")));
        QCOMPARE(hub.pool().sendTimeout_ms, 20000);
        QCOMPARE(hub.pool().connectTimeout_ms, 30000);
    }
};

QTEST_GUILESS_MAIN(TestRemoteHubSettings)
#include "tst_remote_hub_settings.moc"
