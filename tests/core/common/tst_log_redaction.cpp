#include "core/common/log.h"

#include <QtTest>

using namespace kelzo;

// Every form of credential the log masks, in any letter case, and lines that
// hold none pass unchanged.
class TestLogRedaction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void masks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        QTest::newRow("authorization header") << "GET / Authorization: Basic YWRtaW46cHc=" << "GET / Authorization: ***";
        QTest::newRow("proxy authorization, upper case") << "PROXY-AUTHORIZATION=Bearer x" << "PROXY-AUTHORIZATION=***";
        QTest::newRow("cookie") << "Cookie: sid=42" << "Cookie: ***";
        QTest::newRow("set-cookie") << "set-cookie: sid=42; path=/" << "set-cookie: ***";
        QTest::newRow("sync token header") << "X-Kelzo-Sync-Token: abc" << "X-Kelzo-Sync-Token: ***";
        QTest::newRow("user info in a URL") << "open http://admin:pw@10.0.0.9/x" << "open http://***@10.0.0.9/x";
        QTest::newRow("password value") << "login password=s3cret&user=a" << "login password=***&user=a";
        QTest::newRow("PASSWD in capitals") << "PASSWD: hunter2" << "PASSWD: ***";
        QTest::newRow("quoted pwd in JSON") << "{\"pwd\":\"x y\",\"n\":1}" << "{\"pwd\":***,\"n\":1}";
        QTest::newRow("psd") << "psd=123" << "psd=***";
        QTest::newRow("token") << "token: t0k" << "token: ***";
        QTest::newRow("pair token") << "pair_token=zz" << "pair_token=***";
        QTest::newRow("client key") << "clientKey=abc" << "clientKey=***";
        QTest::newRow("secret") << "Secret = 9" << "Secret = ***";
        QTest::newRow("plain line") << "CommandExecutor.execute: command=\"Power on\", final port=23"
                                    << "CommandExecutor.execute: command=\"Power on\", final port=23";
        QTest::newRow("an address with @ but no scheme") << "mail admin@10.0.0.9" << "mail admin@10.0.0.9";
        QTest::newRow("a scheme without user info") << "GET http://10.0.0.9/status" << "GET http://10.0.0.9/status";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("password after text beyond ASCII") << "Café – Password=s3cret" << "Café – Password=***";
        QTest::newRow("text beyond ASCII, nothing to mask") << "Grüße: Tür auf" << "Grüße: Tür auf";
        QTest::newRow("mixed letter case") << "tOkEn=abc" << "tOkEn=***";
        QTest::newRow("a secret's name before a message")
            << "[secrets] The secret service would not remove av_bulk_provision_switch_password: Failed to execute "
               "child process \u201cdbus-launch\u201d (No such file or directory)"
            << "[secrets] The secret service would not remove av_bulk_provision_switch_password: Failed to execute "
               "child process \u201cdbus-launch\u201d (No such file or directory)";
        QTest::newRow("a longer name, quoted") << "{\"switch_password\": \"abc\"}" << "{\"switch_password\": ***}";
        QTest::newRow("a longer name with =") << "switch_password=abc&x=1" << "switch_password=***&x=1";
        QTest::newRow("a header ending in token") << "X-Auth-Token: abc" << "X-Auth-Token: ***";
    }
    void masks()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(redactSecrets(line), masked);
    }
};

QTEST_GUILESS_MAIN(TestLogRedaction)
#include "tst_log_redaction.moc"
