#include "core/data/app_data.h"
#include "support/wait_task.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "support/memory_secret_store.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelzo;

class TestAppData : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::TestRoot> m_root;

private Q_SLOTS:
    void init()
    {
        DeviceData::resetForTesting();
        test::MemorySecretStore::install();
        m_root = std::make_unique<test::TestRoot>();
    }
    void cleanup()
    {
        DeviceData::resetForTesting();
        m_root.reset();
    }

    void closedStoreReadsEmptyAndKeepsNothing()
    {
        QCOMPARE(kelzo::test::waitTask(AppData::get(QStringLiteral("mcp_port"))), std::nullopt);
        QCOMPARE(kelzo::test::waitTask(AppData::getBool(QStringLiteral("mcp_enabled"))), false);
        kelzo::test::waitTask(AppData::set(QStringLiteral("mcp_port"), QStringLiteral("8090")));
        kelzo::test::waitTask(DeviceData::initDatabase());
        QCOMPARE(kelzo::test::waitTask(AppData::get(QStringLiteral("mcp_port"))), std::nullopt);
    }

    void valuesSurviveReopening()
    {
        kelzo::test::waitTask(DeviceData::initDatabase());
        kelzo::test::waitTask(AppData::setBool(QStringLiteral("mcp_enabled"), true));
        kelzo::test::waitTask(AppData::setInt(QStringLiteral("mcp_port"), 8090));
        kelzo::test::waitTask(AppData::setBool(QStringLiteral("single_device_mode_enabled"), std::nullopt));
        kelzo::test::waitTask(AppData::set(QStringLiteral("home_layout_mode"), QStringLiteral("bottomBar")));
        kelzo::test::waitTask(AppData::remove(QStringLiteral("home_layout_mode")));
        KvStore::closeAll();
        DeviceData::resetForTesting();
        kelzo::test::waitTask(DeviceData::initDatabase());
        QCOMPARE(kelzo::test::waitTask(AppData::get(QStringLiteral("mcp_enabled"))), QStringLiteral("true"));
        QCOMPARE(kelzo::test::waitTask(AppData::getInt(QStringLiteral("mcp_port"))), qint64(8090));
        QCOMPARE(kelzo::test::waitTask(AppData::get(QStringLiteral("single_device_mode_enabled"))), QStringLiteral("false"));
        QCOMPARE(kelzo::test::waitTask(AppData::get(QStringLiteral("home_layout_mode"))), std::nullopt);
    }

    void readingRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<QString>("asInt"); // empty: nothing
        QTest::newRow("true") << R"("true")" << true << "";
        QTest::newRow("True") << R"("True")" << false << "";
        QTest::newRow("1") << R"("1")" << false << "1";
        QTest::newRow("yes") << R"("yes")" << false << "";
        QTest::newRow("spaced 42") << R"("  42 ")" << false << "42";
        QTest::newRow("hex") << R"("0x1F")" << false << "31";
        QTest::newRow("negative") << R"("-7")" << false << "-7";
        QTest::newRow("42a") << R"("42a")" << false << "";
        QTest::newRow("empty") << R"("")" << false << "";
        QTest::newRow("stored boolean") << "true" << true << "";
        QTest::newRow("stored number") << "12" << false << "12";
    }
    void readingRules()
    {
        QFETCH(QString, stored);
        QFETCH(bool, asBool);
        QFETCH(QString, asInt);
        kelzo::test::waitTask(DeviceData::initDatabase());
        DeviceData::settingsBox()->put(QStringLiteral("k"), Json::parse(stored.toStdString()));
        QCOMPARE(kelzo::test::waitTask(AppData::getBool(QStringLiteral("k"))), asBool);
        const auto parsed = kelzo::test::waitTask(AppData::getInt(QStringLiteral("k")));
        QCOMPARE(parsed ? QString::number(*parsed) : QString(), asInt);
    }

    void keyBuilders()
    {
        QCOMPARE(AppDataKeys::kv2LayoutHelperBannerDismissedKey(17), QStringLiteral("kv2_layout_helper_banner_dismissed_17"));
        QCOMPARE(AppDataKeys::remoteDiscoveryCacheKey(QStringLiteral("roku")), QStringLiteral("remote_discovery_cache_roku"));
    }
};

QTEST_GUILESS_MAIN(TestAppData)
#include "tst_app_data.moc"
