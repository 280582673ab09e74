#include "core/common/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/crypto/password_hash.h"
#include "support/log_capture.h"

#include <QtTest>

using namespace kelzo;

namespace {

DeviceItem record(const QString &kvId, const QString &data)
{
    Json map = {{"id", 1},           {"tag", "Rack A"},     {"ipaddr", "127.0.0.1"}, {"modelid", 1},
                {"kvId", kvId},      {"kvIdAlt", kvId},     {"displayName", "X"},    {"modenamelist", ""},
                {"portnamelist", ""}, {"savemodelist", ""}, {"data", data},          {"layoutData", ""},
                {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

QString lockData(bool lockOn, bool ipLocked)
{
    Json data = defaultUserLockMap();
    data["installer"]["userLock"] = lockOn;
    data["installer"]["lockedFunctions"]["deviceProperties"]["ipaddr"]["enabled"] = ipLocked;
    data["family"] = {{"kept", true}};
    return jsonEncode(data);
}

} // namespace

class TestUserLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("logged");
        QTest::newRow("empty data, lock off") << "670" << "" << "tag" << true << "";
        QTest::newRow("locked function refused") << "670" << lockData(true, true) << "ipaddr" << false
                                                 << "checkUserLock: ipaddr is locked";
        QTest::newRow("unlocked function of a locked record") << "670" << lockData(true, true) << "tag" << true << "";
        QTest::newRow("lock off opens everything") << "670" << lockData(false, true) << "ipaddr" << true << "";
        QTest::newRow("unknown key") << "670" << lockData(true, true) << "nothing" << true
                                     << "checkUserLock: parentString is null";
        QTest::newRow("no installer section") << "612" << "{\"family\": 1}" << "tag" << true
                                              << "checkUserLock: data is empty or missing installer section";
        QTest::newRow("layout group merged in unlocked") << "-2" << lockData(true, true) << "lockEditToggle" << true << "";
        QTest::newRow("malformed data opens") << "670" << "{\"installer\": " << "ipaddr" << true << "checkUserLock error: ";
        QTest::newRow("data that is not an object opens") << "670" << "[1, 2]" << "ipaddr" << true << "checkUserLock error: ";
        QTest::newRow("only true locks") << "670"
                                         << "{\"installer\": {\"userLock\": \"true\", \"lockedFunctions\": "
                                            "{\"g\": {\"k\": {\"enabled\": true}}}}}"
                                         << "k" << true << "";
    }
    void check()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, data);
        QFETCH(QString, key);
        QFETCH(bool, allowed);
        QFETCH(QString, logged);
        const DeviceItem item = record(kvId, data);
        test::LogCapture log;
        QCOMPARE(checkUserLock(item, key), allowed);
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
        else
            QVERIFY2(!log.contains(QStringLiteral("checkUserLock")), qPrintable(log.lines().join('\n')));
        // The check never changes the record it reads.
        QCOMPARE(item.data.get(), data);
    }

    void lockedLayoutFunctionStaysLocked()
    {
        Json data = defaultUserLockMap();
        data["installer"]["userLock"] = true;
        data["installer"]["lockedFunctions"]["layout"] = {
            {"lockEditToggle", {{"name", "Lock/Edit Toggle"}, {"enabled", true}, {"parent", "layout"}}}};
        const DeviceItem item = record("-2", jsonEncode(data));
        QVERIFY(!checkUserLock(item, "lockEditToggle"));
        QVERIFY(checkUserLock(item, "macrosBottomNav"));
    }

    void lockableMapsAndSupport()
    {
        const Json layout = fetchDeviceSpecificUserLockableMap(record("-2", ""));
        QCOMPARE(layout["layout"]["lockEditToggle"]["name"], "Lock/Edit Toggle");
        QCOMPARE(layout["deviceProperties"]["httpSessions"]["parent"], "deviceProperties");
        QVERIFY(fetchDeviceSpecificUserLockableMap(record("604", "")).empty());
        QVERIFY(fetchDeviceSpecificUserLockableMap(record("735", "")).empty());
        for (const char *kvId : {"613", "735", "-13"})
            QVERIFY2(!isUserLockSupported(record(kvId, "")), kvId);
        for (const char *kvId : {"746", "-2", "759"})
            QVERIFY2(isUserLockSupported(record(kvId, "")), kvId);
        QCOMPARE(commonSelectedList(), (QStringList{"tag", "ipaddr", "loginDetails"}));
    }

    void noticeBudget()
    {
        const DeviceItem item = record("670", lockData(true, true));
        {
            test::LogCapture log;
            for (int i = 0; i < 15; ++i)
                QVERIFY(!checkUserLock(item, "ipaddr"));
        }
        // The notices of the whole run are spent; the answers stay the same.
        test::LogCapture after;
        QVERIFY(!checkUserLock(item, "ipaddr"));
        QVERIFY(checkUserLock(item, "nothing"));
        QVERIFY(!after.contains(QStringLiteral("checkUserLock")));
    }

    void passwordOnlyAsVerifier()
    {
        const QString data = setUserLockPassword(lockData(true, true), QStringLiteral("s3cret-ä"));
        QVERIFY(!data.contains(QStringLiteral("s3cret")));
        const QString stored = QString::fromStdString(jsonDecode(data)["installer"]["userLockPassword"].get<std::string>());
        QVERIFY(crypto::isPasswordHash(stored));
        // Salted: the same password never gives the same text twice.
        QVERIFY(crypto::hashPassword(QStringLiteral("x")) != crypto::hashPassword(QStringLiteral("x")));
        const DeviceItem item = record("670", data);
        QVERIFY(checkUserLockPassword(item, QStringLiteral("s3cret-ä")));
        QVERIFY(!checkUserLockPassword(item, QStringLiteral("s3cret")));
        // The rest of the data is kept.
        QCOMPARE(jsonDecode(data)["family"]["kept"], true);
        QVERIFY(!checkUserLockPassword(record("670", setUserLockPassword(data, QString())), QString()));
    }

    void clearPasswordFromElsewhereIsTakenOver()
    {
        Json data = defaultUserLockMap();
        data["installer"]["userLockPassword"] = "1234";
        const QString clear = jsonEncode(data);
        const QString protectedData = protectUserLockPassword(clear);
        QVERIFY(!protectedData.contains(QStringLiteral("1234")));
        QVERIFY(checkUserLockPassword(record("670", protectedData), QStringLiteral("1234")));
        // Already protected, empty or unreadable data comes back unchanged.
        QCOMPARE(protectUserLockPassword(protectedData), protectedData);
        QCOMPARE(protectUserLockPassword(QStringLiteral("{oops")), QStringLiteral("{oops"));
        QCOMPARE(protectUserLockPassword(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TestUserLock)
#include "tst_user_lock.moc"
