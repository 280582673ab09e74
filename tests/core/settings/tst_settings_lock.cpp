#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/settings/settings_lock.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;

namespace {

const QString kEnabledKey = QStringLiteral("settings_lock_enabled");
const QString kPasswordKey = QStringLiteral("settings_lock_password");

} // namespace

class TestSettingsLock : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT

    SettingsLock &lock() { return context().settingsLock(); }

private Q_SLOTS:
    void init()
    {
        start();
        test::waitTask(devices().initDatabase());
    }
    void cleanup() { stop(); }

    // A store left with the flag on but no usable digest (a write cut short,
    // a value cleared by hand) must not open for anybody.
    void flagWithoutDigestFailsClosed_data()
    {
        QTest::addColumn<bool>("storeDigest");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("entry");
        QTest::newRow("no digest, any text") << false << QString() << QStringLiteral("x");
        QTest::newRow("no digest, empty text") << false << QString() << QString();
        QTest::newRow("empty digest, empty text") << true << QString() << QString();
        QTest::newRow("empty digest, any text") << true << QString() << QStringLiteral("anything");
    }
    void flagWithoutDigestFailsClosed()
    {
        QFETCH(bool, storeDigest);
        QFETCH(QString, digest);
        QFETCH(QString, entry);
        test::waitTask(settings().setBool(kEnabledKey, true));
        if (storeDigest)
            test::waitTask(settings().set(kPasswordKey, digest));
        test::waitTask(lock().load());
        QVERIFY(lock().enabled());
        QVERIFY(!test::waitTask(lock().verify(entry)));

        // The state survives a restart: still closed.
        fresh();
        test::waitTask(devices().initDatabase());
        test::waitTask(lock().load());
        QVERIFY(!test::waitTask(lock().verify(entry)));

        // Turning the lock off is the way out; a new password then works.
        test::waitTask(lock().disable());
        QVERIFY(test::waitTask(lock().verify(entry)));
        test::waitTask(lock().enable(QStringLiteral("fresh")));
        test::waitTask(lock().load());
        QVERIFY(test::waitTask(lock().verify(QStringLiteral("fresh"))));
        QVERIFY(!test::waitTask(lock().verify(entry)));
    }
};

QTEST_GUILESS_MAIN(TestSettingsLock)
#include "tst_settings_lock.moc"
