/*
 * Exercises the text settings of AppData against a real store in a sandbox that init makes and
 * cleanup takes down around each test. Settings and devices share one settings box: it is opened
 * by initDatabase on the devices side, so a setting is kept only after that call. Tests of stored
 * form put JSON straight into the box and read it back through settings(). Tests of persistence
 * close the store, call fresh() and open it again before they read.
 */
#include "core/data/app_data.h"
#include "support/sandbox.h"
#include "core/app/app_context.h"
#include "support/wait_task.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "support/memory_secret_store.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelzo;

class TestAppData : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT


private Q_SLOTS:
    void init()
    {
        start();
    }
    void cleanup()
    {
        stop();
    }

    // Before initDatabase a read gives nothing or false, and a write finishes without an error.
    // The last read shows that the write was dropped, not held back until the store opened.
    void closedStoreReadsEmptyAndKeepsNothing()
    {
        QCOMPARE(kelzo::test::waitTask(settings().get(QStringLiteral("mcp_port"))), std::nullopt);
        QCOMPARE(kelzo::test::waitTask(settings().getBool(QStringLiteral("mcp_enabled"))), false);
        kelzo::test::waitTask(settings().set(QStringLiteral("mcp_port"), QStringLiteral("8090")));
        kelzo::test::waitTask(devices().initDatabase());
        QCOMPARE(kelzo::test::waitTask(settings().get(QStringLiteral("mcp_port"))), std::nullopt);
    }

    void valuesSurviveReopening()
    {
        kelzo::test::waitTask(devices().initDatabase());
        kelzo::test::waitTask(settings().setBool(QStringLiteral("mcp_enabled"), true));
        kelzo::test::waitTask(settings().setInt(QStringLiteral("mcp_port"), 8090));
        // A bool set to nullopt is stored as the text "false" and doesn't remove the key, unlike
        // remove() below, after which the key reads as nothing.
        kelzo::test::waitTask(settings().setBool(QStringLiteral("single_device_mode_enabled"), std::nullopt));
        kelzo::test::waitTask(settings().set(QStringLiteral("home_layout_mode"), QStringLiteral("bottomBar")));
        kelzo::test::waitTask(settings().remove(QStringLiteral("home_layout_mode")));
        // Closing before fresh() makes the reads below depend on what reached the store's files;
        // initDatabase must then run again, or they would all come back empty.
        kv().closeAll();
        fresh();
        kelzo::test::waitTask(devices().initDatabase());
        QCOMPARE(kelzo::test::waitTask(settings().get(QStringLiteral("mcp_enabled"))), QStringLiteral("true"));
        QCOMPARE(kelzo::test::waitTask(settings().getInt(QStringLiteral("mcp_port"))), qint64(8090));
        QCOMPARE(kelzo::test::waitTask(settings().get(QStringLiteral("single_device_mode_enabled"))), QStringLiteral("false"));
        QCOMPARE(kelzo::test::waitTask(settings().get(QStringLiteral("home_layout_mode"))), std::nullopt);
    }

    void readingRules_data()
    {
        // The column holds JSON text, so "12" with inner quotes is a stored string and a bare 12
        // is a stored number.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<QString>("asInt"); // empty: nothing
        QTest::newRow("true") << R"("true")" << true << "";
        // Only the exact lowercase text counts as true; "True", "1" and "yes" all read as false.
        QTest::newRow("True") << R"("True")" << false << "";
        QTest::newRow("1") << R"("1")" << false << "1";
        QTest::newRow("yes") << R"("yes")" << false << "";
        // Integers may have spaces around them and may be hex: 0x1F is 1 * 16 + 15 = 31. Trailing
        // letters, as in 42a, give nothing, not 42.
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
        kelzo::test::waitTask(devices().initDatabase());
        // Putting the value into the box directly allows a JSON boolean or number.
        devices().settingsBox()->put(QStringLiteral("k"), Json::parse(stored.toStdString()));
        QCOMPARE(kelzo::test::waitTask(settings().getBool(QStringLiteral("k"))), asBool);
        const auto parsed = kelzo::test::waitTask(settings().getInt(QStringLiteral("k")));
        // No integer becomes a null QString, which compares equal to the empty text in the column.
        QCOMPARE(parsed ? QString::number(*parsed) : QString(), asInt);
    }

    // The read of many keys answers as the reads of each would, in the
    // order asked, and sees every write since its last read.
    void manyKeysInOneRead()
    {
        // The keys are unsorted, one is never set at first and "b" comes twice, so each place in
        // the answer must be filled by itself.
        const QStringList keys{"b", "missing", "a", "number", "b"};
        // A closed store still answers with one empty value per key, five here, not with an empty
        // list.
        QCOMPARE(kelzo::test::waitTask(settings().getMany(keys)), QList<std::optional<QString>>(keys.size()));
        kelzo::test::waitTask(devices().initDatabase());
        kelzo::test::waitTask(settings().set(QStringLiteral("a"), QStringLiteral("one")));
        kelzo::test::waitTask(settings().set(QStringLiteral("b"), QStringLiteral("two")));
        devices().settingsBox()->put(QStringLiteral("number"), Json(12));
        auto eachAlone = [this, &keys] {
            QList<std::optional<QString>> values;
            for (const QString &key : keys)
                values.append(kelzo::test::waitTask(settings().get(key)));
            return values;
        };
        QCOMPARE(kelzo::test::waitTask(settings().getMany(keys)),
                 (QList<std::optional<QString>>{"two", std::nullopt, "one", "12", "two"}));
        kelzo::test::waitTask(settings().remove(QStringLiteral("a")));
        kelzo::test::waitTask(settings().set(QStringLiteral("missing"), QStringLiteral("here")));
        // After the removal and the new key the answer is "two", "here", nothing, "12", "two".
        QCOMPARE(kelzo::test::waitTask(settings().getMany(keys)), eachAlone());
        QCOMPARE(kelzo::test::waitTask(settings().getMany({"a", "b"})), (QList<std::optional<QString>>{std::nullopt, "two"}));
        kv().closeAll();
        fresh();
        kelzo::test::waitTask(devices().initDatabase());
        QCOMPARE(kelzo::test::waitTask(settings().getMany(keys)), eachAlone());
        QCOMPARE(kelzo::test::waitTask(settings().getMany({})), QList<std::optional<QString>>());
    }

    void keyBuilders()
    {
        QCOMPARE(AppDataKeys::kv2LayoutHelperBannerDismissedKey(17), QStringLiteral("kv2_layout_helper_banner_dismissed_17"));
        QCOMPARE(AppDataKeys::remoteDiscoveryCacheKey(QStringLiteral("roku")), QStringLiteral("remote_discovery_cache_roku"));
    }
};

QTEST_GUILESS_MAIN(TestAppData)
#include "tst_app_data.moc"
