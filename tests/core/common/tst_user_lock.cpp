/*
 * Pins the user lock of a device record: which functions are locked, and how the lock password is
 * kept. The lock lives in the record's data text as JSON under "installer", with an on/off switch,
 * groups of lockable functions and a password verifier. checkUserLock reads that text together
 * with the groups the kvId brings along. The password functions take the data text and hand back a
 * new one, so a caller has to store what they return. Lock data that is present but unreadable
 * refuses, while data that merely lacks a lock allows.
 */
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/crypto/password_hash.h"
#include "support/log_capture.h"
#include "support/sandbox.h"

#include <QtTest>
#include <openssl/evp.h>

using namespace kelzo;

namespace {

// Builds a record through fromMap, as from a stored row. Only kvId and data vary, and kvIdAlt is
// given the same value as kvId.
DeviceItem recordWithData(const QString &kvId, const QString &data)
{
    Json map = {{"id", 1},           {"tag", "Rack A"},     {"ipaddr", "127.0.0.1"}, {"modelid", 1},
                {"kvId", kvId},      {"kvIdAlt", kvId},     {"displayName", "X"},    {"modenamelist", ""},
                {"portnamelist", ""}, {"savemodelist", ""}, {"data", data},          {"layoutData", ""},
                {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// Starts from the default lock map, so ipaddr is the only function whose lock is switched here;
// the other functions keep their defaults.
QString lockData(bool lockOn, bool ipLocked)
{
    Json data = defaultUserLockMap();
    data["installer"]["userLock"] = lockOn;
    data["installer"]["lockedFunctions"]["deviceProperties"]["ipaddr"]["enabled"] = ipLocked;
    // A section the lock code does not own; the password tests check that it survives rewriting.
    data["family"] = {{"kept", true}};
    return jsonEncode(data);
}

QString storedPassword(const QString &data)
{
    return jsonText(jsonDecode(data)["installer"], "userLockPassword");
}

// Makes a verifier without the hashing code under test, so that weak or old parameters can be
// written too. The fields are name, iterations, salt and digest, parted by dollar signs. With
// 200000 and 16 the text is pbkdf2-sha256$200000$ followed by 24 Base64 characters, a dollar sign
// and 44 more for the 32 digest bytes. The salt is fixed, so equal arguments give equal text.
QString verifier(const char *password, int iterations, int saltBytes, int digestBytes = 32)
{
    QByteArray salt(saltBytes, '\x5a');
    QByteArray digest(digestBytes, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(password, int(qstrlen(password)), reinterpret_cast<const unsigned char *>(salt.constData()),
                      saltBytes, iterations, EVP_sha256(), digestBytes, reinterpret_cast<unsigned char *>(digest.data()));
    // The first arg call fills %1, which leaves %2 and %3 as the lowest markers for the call with
    // two strings.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

} // namespace

class TestUserLock : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    AppContext &context() { return m_sandbox.context(); }

private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("logged");
        // An empty logged column is a check of its own: the log must then hold no checkUserLock
        // line.
        QTest::newRow("empty data, lock off") << "670" << "" << "tag" << true << "";
        QTest::newRow("locked function refused") << "670" << lockData(true, true) << "ipaddr" << false
                                                 << "checkUserLock: ipaddr is locked";
        QTest::newRow("unlocked function of a locked record") << "670" << lockData(true, true) << "tag" << true << "";
        QTest::newRow("lock off opens everything") << "670" << lockData(false, true) << "ipaddr" << true << "";
        // A key found in no group cannot be locked: it is allowed, and the notice says that no
        // parent group was found.
        QTest::newRow("unknown key") << "670" << lockData(true, true) << "nothing" << true
                                     << "checkUserLock: parentString is null";
        // Readable data without an installer section counts as having no lock. A section that is
        // there but has the wrong type refuses, as the rows further down show.
        QTest::newRow("no installer section") << "612" << "{\"family\": 1}" << "tag" << true
                                              << "checkUserLock: data is empty or missing installer section";
        // The stored data has no layout group. The group comes from the kvId, with its functions
        // unlocked, so the key is found and no notice is logged.
        QTest::newRow("layout group merged in unlocked") << "-2" << lockData(true, true) << "lockEditToggle" << true << "";
        // Lock data that cannot be read never opens a function.
        QTest::newRow("malformed data refuses") << "670" << "{\"installer\": " << "ipaddr" << false << "checkUserLock error: ";
        QTest::newRow("data that is not an object refuses") << "670" << "[1, 2]" << "ipaddr" << false
                                                            << "stays locked until the device's lock is set again";
        QTest::newRow("installer section not an object refuses") << "670" << "{\"installer\": 5}" << "tag" << false
                                                                 << "the installer section is not a JSON object";
        QTest::newRow("locked list not an object refuses, lock on")
            << "670" << "{\"installer\": {\"userLock\": true, \"lockedFunctions\": \"all\"}}" << "tag" << false
            << "the locked functions are not a JSON object";
        // With the switch off, the same kind of broken list does not refuse; the key is merely not
        // found.
        QTest::newRow("locked list not an object, lock off") << "670"
                                                             << "{\"installer\": {\"userLock\": false, \"lockedFunctions\": 3}}"
                                                             << "tag" << true
                                                             << "checkUserLock: parentString is null";
        // The switch here is the text "true", not the boolean, so the lock counts as off although
        // k is enabled in its group.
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
        const DeviceItem item = recordWithData(kvId, data);
        test::LogCapture log;
        QCOMPARE(checkUserLock(context(), item, key), allowed);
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
        // The stored group holds just this one function, enabled, and it must win over the
        // unlocked default that the kvId brings for the same key.
        data["installer"]["lockedFunctions"]["layout"] = {
            {"lockEditToggle", {{"name", "Lock/Edit Toggle"}, {"enabled", true}, {"parent", "layout"}}}};
        const DeviceItem item = recordWithData("-2", jsonEncode(data));
        QVERIFY(!checkUserLock(context(), item, "lockEditToggle"));
        // Not in the stored group, and still allowed.
        QVERIFY(checkUserLock(context(), item, "macrosBottomNav"));
    }

    void lockableMapsAndSupport()
    {
        // The record's data is empty, so these groups come from the kvId alone.
        const Json layout = fetchDeviceSpecificUserLockableMap(context(), recordWithData("-2", ""));
        QCOMPARE(layout["layout"]["lockEditToggle"]["name"], "Lock/Edit Toggle");
        QCOMPARE(layout["deviceProperties"]["httpSessions"]["parent"], "deviceProperties");
        QVERIFY(fetchDeviceSpecificUserLockableMap(context(), recordWithData("604", "")).empty());
        QVERIFY(fetchDeviceSpecificUserLockableMap(context(), recordWithData("735", "")).empty());
        // The switch matrices with VLAN pages and with web forms lock their
        // own groups, in this order, before their pages are built.
        for (const char *kvId : {"758", "759"}) {
            const Json matrix = fetchDeviceSpecificUserLockableMap(context(), recordWithData(kvId, ""));
            QStringList groups;
            // Json keeps keys in the order they were inserted, so this walk shows the order of the
            // groups themselves.
            for (auto it = matrix.begin(); it != matrix.end(); ++it)
                groups << QString::fromStdString(it.key());
            QCOMPARE(groups, (QStringList{"ports", "deviceProperties"}));
            QCOMPARE(matrix["ports"]["filterPorts"], Json({{"name", "Filter Ports"}, {"enabled", false}, {"parent", "ports"}}));
            // Unsigned, to match the type size() returns.
            QCOMPARE(matrix["deviceProperties"].size(), 5u);
            QCOMPARE(matrix["deviceProperties"]["switchManagement"]["name"], "Switch Management");
            QCOMPARE(matrix["deviceProperties"]["manual"]["parent"], "deviceProperties");
        }
        // The kvId doubles as the failure message, to tell which pass of the loop went wrong.
        for (const char *kvId : {"613", "735", "-13"})
            QVERIFY2(!isUserLockSupported(recordWithData(kvId, "")), kvId);
        for (const char *kvId : {"746", "-2", "759"})
            QVERIFY2(isUserLockSupported(recordWithData(kvId, "")), kvId);
        QCOMPARE(commonSelectedList(), (QStringList{"tag", "ipaddr", "loginDetails"}));
    }

    // The notices of checkUserLock are limited across calls, not per record or key. This slot uses
    // them up for the process, so it has to stay behind check(), whose rows wait for such notices;
    // QtTest runs the slots in the order they are declared.
    void noticeBudget()
    {
        const DeviceItem item = recordWithData("670", lockData(true, true));
        {
            test::LogCapture log;
            // Enough calls to use up the limit; how many of them were logged is left open.
            for (int i = 0; i < 15; ++i)
                QVERIFY(!checkUserLock(context(), item, "ipaddr"));
        }
        // The notices of the run are spent; the answers stay the same.
        test::LogCapture after;
        QVERIFY(!checkUserLock(context(), item, "ipaddr"));
        // An unknown key would normally log that its parent is null; here it is silent too, which
        // shows that the limit is shared between the notices.
        QVERIFY(checkUserLock(context(), item, "nothing"));
        QVERIFY(!after.contains(QStringLiteral("checkUserLock")));
    }

    void passwordOnlyAsVerifier()
    {
        // The non-ASCII letter makes sure that setting and verifying encode the text alike.
        const QString data = setUserLockPassword(lockData(true, true), QStringLiteral("s3cret-ä"));
        QVERIFY(!data.contains(QStringLiteral("s3cret")));
        QVERIFY(crypto::isPasswordHash(storedPassword(data)));
        // Salted: the same password never gives the same text twice.
        QVERIFY(crypto::hashPassword(QStringLiteral("x")) != crypto::hashPassword(QStringLiteral("x")));
        const UserLockPasswordCheck check = verifyUserLockPassword(QStringLiteral("s3cret-ä"), data);
        QVERIFY(check.verified);
        // A verifier of the current form is kept as it is.
        QVERIFY(!check.rehashedData);
        // The stored password without its last two characters must not pass.
        QVERIFY(!verifyUserLockPassword(QStringLiteral("s3cret"), data));
        // The rest of the data is kept.
        QCOMPARE(jsonDecode(data)["family"]["kept"], true);
        // Setting an empty password leaves nothing that an empty entry could match.
        QVERIFY(!verifyUserLockPassword(QString(), setUserLockPassword(data, QString())));
    }

    // Verifiers made here by hand, with the parameters each row names.
    void storedVerifierStrength_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("rehashed");
        // The right password still verifies, and the result carries new data with a stronger
        // verifier for the caller to store.
        QTest::newRow("older work factor, upgraded") << verifier("pass", 200000, 16) << true << true;
        QTest::newRow("current work factor") << verifier("pass", crypto::kPasswordHashIterations, 16) << true << false;
        QTest::newRow("trivial work factor") << verifier("pass", 1, 16) << false << false;
        // One below 100000 is refused although the password is right, while 200000 passes: a weak
        // verifier is not upgraded but turned down.
        QTest::newRow("below the minimum") << verifier("pass", 99999, 16) << false << false;
        QTest::newRow("short salt") << verifier("pass", 200000, 8) << false << false;
        // The digest is genuine but cut to 16 bytes, which must not be accepted as a shorter
        // match.
        QTest::newRow("short digest") << verifier("pass", 200000, 16, 16) << false << false;
        // Only the name is changed; the digest is still the SHA-256 one.
        QTest::newRow("other function") << QString(verifier("pass", 200000, 16)).replace("sha256", "sha1") << false
                                        << false;
        // Clear text is not compared at all. It has to go through protectUserLockPassword before
        // it can verify.
        QTest::newRow("password in the clear") << "pass" << false << false;
        QTest::newRow("no password set") << "" << false << false;
    }
    void storedVerifierStrength()
    {
        QFETCH(QString, stored);
        QFETCH(bool, verified);
        QFETCH(bool, rehashed);
        Json data = defaultUserLockMap();
        data["installer"]["userLock"] = true;
        data["installer"]["userLockPassword"] = stored;
        data["family"] = {{"kept", true}};
        const UserLockPasswordCheck check = verifyUserLockPassword(QStringLiteral("pass"), jsonEncode(data));
        QCOMPARE(check.verified, verified);
        QCOMPARE(bool(check.rehashedData), rehashed);
        // Run for every row, so that no stored form lets a wrong password through.
        QVERIFY(!verifyUserLockPassword(QStringLiteral("wrong"), jsonEncode(data)).verified);
        if (rehashed) {
            const QString upgraded = storedPassword(*check.rehashedData);
            QVERIFY(upgraded.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(crypto::kPasswordHashIterations)));
            QCOMPARE(jsonDecode(*check.rehashedData)["family"]["kept"], true);
            // The upgraded data has to verify by itself and ask for no further upgrade, or each
            // login would rewrite the record.
            const UserLockPasswordCheck again = verifyUserLockPassword(QStringLiteral("pass"), *check.rehashedData);
            QVERIFY(again.verified && !again.rehashedData);
        }
    }

    void unreadableDataNeverVerifies()
    {
        // The attempt is a null string on purpose: a missing verifier must not compare equal to a
        // missing password.
        for (const QString &data : {QString(), QStringLiteral("{oops"), QStringLiteral("[1]"), QStringLiteral("{}")})
            QVERIFY2(!verifyUserLockPassword(QString(), data), qPrintable(data));
    }

    void clearPasswordFromElsewhereIsTakenOver()
    {
        Json data = defaultUserLockMap();
        data["installer"]["userLockPassword"] = "1234";
        const QString clear = jsonEncode(data);
        const QString protectedData = protectUserLockPassword(clear);
        QVERIFY(!protectedData.contains(QStringLiteral("1234")));
        QVERIFY(verifyUserLockPassword(QStringLiteral("1234"), protectedData));
        // Already protected, empty or unreadable data comes back unchanged.
        QCOMPARE(protectUserLockPassword(protectedData), protectedData);
        QCOMPARE(protectUserLockPassword(QStringLiteral("{oops")), QStringLiteral("{oops"));
        QCOMPARE(protectUserLockPassword(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TestUserLock)
#include "tst_user_lock.moc"
