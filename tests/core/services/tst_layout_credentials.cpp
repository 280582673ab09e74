#include "core/web_config/layout_credentials.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::webconfig;

class TestLayoutCredentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pasted requests: what is hidden, and that the stored text comes back.
    void requestTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("curl -u") << "curl -u admin:pw http://h/x" << "curl -u *** http://h/x";
        QTest::newRow("curl --user=") << "curl --user=admin:pw http://h/x" << "curl --user=*** http://h/x";
        QTest::newRow("curl -u attached") << "curl -uadmin:pw http://h/x" << "curl -u*** http://h/x";
        QTest::newRow("curl quoted header") << "curl -H \"Authorization: Bearer abc def\" -H 'Accept: json' http://h/"
                                            << "curl -H \"Authorization: ***\" -H 'Accept: json' http://h/";
        QTest::newRow("curl cookie") << "curl --cookie 'a=1; b=2' http://h/" << "curl --cookie '***' http://h/";
        QTest::newRow("curl api key header") << "curl -H 'X-Api-Key: k1' http://h/" << "curl -H 'X-Api-Key: ***' http://h/";
        QTest::newRow("curl login in address") << "curl http://admin:pw@h/x" << "curl http://***@h/x";
        QTest::newRow("curl line continued") << "curl \\\n  -u admin:pw \\\n  http://h/x" << "curl \\\n  -u *** \\\n  http://h/x";
        QTest::newRow("fetch headers")
            << R"(fetch("http://h/x", {"headers": {"Authorization": "Basic QQ==", "Cookie": "s=1"}, "credentials": "include"}))"
            << R"(fetch("http://h/x", {"headers": {"Authorization": "***", "Cookie": "***"}, "credentials": "include"}))";
        QTest::newRow("nothing secret") << "curl -X POST -d 'a=1' http://h/x" << "curl -X POST -d 'a=1' http://h/x";
    }
    void requestTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, hidden);
        QCOMPARE(hideRequestTextCredentials(text), hidden);
        int missing = -1;
        QCOMPARE(restoreRequestTextCredentials(hidden, text, &missing), text);
        QCOMPARE(missing, 0);
        // Without a stored text nothing can come back.
        missing = -1;
        QCOMPARE(restoreRequestTextCredentials(hidden, QString(), &missing), hidden);
        QCOMPARE(missing, int(hidden.count(QStringLiteral("***"))));
    }

    // An edited request keeps each login of its kind in order.
    void editedRequestKeepsLogins()
    {
        const QString stored = QStringLiteral("curl -u a:1 -H 'Cookie: c=2' http://h/old");
        const QString edited = QStringLiteral("curl -X PUT -u *** -H 'Cookie: ***' -H 'Accept: x' http://h/new");
        QCOMPARE(restoreRequestTextCredentials(edited, stored),
                 QStringLiteral("curl -X PUT -u a:1 -H 'Cookie: c=2' -H 'Accept: x' http://h/new"));
    }

    void layouts_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QByteArray>("hidden");
        QTest::newRow("header object")
            << QByteArray(R"({"commands":[{"id":"a","name":"On","protocol":"http","payload":"/","httpHeaders":{"Authorization":"Basic QQ==","Accept":"x"}}]})")
            << QByteArray(R"({"commands":[{"id":"a","name":"On","protocol":"http","payload":"/","httpHeaders":{"Authorization":"***","Accept":"x"}}]})");
        QTest::newRow("cookies")
            << QByteArray(R"({"commands":[{"id":"a","name":"On","protocol":"http","payload":"/","httpCookies":"s=1"}]})")
            << QByteArray(R"({"commands":[{"id":"a","name":"On","protocol":"http","payload":"/","httpCookies":"***"}]})");
        QTest::newRow("header list")
            << QByteArray(R"({"headers":[{"name":"X-Auth-Token","value":"t"},{"name":"Accept","value":"j"}]})")
            << QByteArray(R"({"headers":[{"name":"X-Auth-Token","value":"***"},{"name":"Accept","value":"j"}]})");
        QTest::newRow("telnet login named")
            << QByteArray(R"({"commands":[{"id":"l","name":"Login","protocol":"tcp","payload":"admin\r\npw\r\n","payloadString":"admin\\r\\npw"}]})")
            << QByteArray(R"({"commands":[{"id":"l","name":"Login","protocol":"tcp","payload":"***","payloadString":"***"}]})");
        QTest::newRow("login run again by another")
            << QByteArray(R"({"commands":[{"id":"x","name":"Hello","protocol":"tcp","payload":"pw"},{"id":"y","name":"Vol","protocol":"tcp","payload":"v","reauthCommandId":"x"}]})")
            << QByteArray(R"({"commands":[{"id":"x","name":"Hello","protocol":"tcp","payload":"***"},{"id":"y","name":"Vol","protocol":"tcp","payload":"v","reauthCommandId":"x"}]})");
        QTest::newRow("an HTTP command named login keeps its path")
            << QByteArray(R"({"commands":[{"id":"l","name":"Login","protocol":"http","payload":"/login"}]})")
            << QByteArray();
        QTest::newRow("nothing secret") << QByteArray(R"({"pages":[{"name":"Main","token":""}]})") << QByteArray();
    }
    void layouts()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QByteArray, hidden);
        const Json stored = Json(layout.toStdString());
        const Json shown = hideLayoutTextCredentials(stored);
        if (hidden.isEmpty()) {
            QCOMPARE(shown, stored);
            return;
        }
        QCOMPARE(Json::parse(shown.get<std::string>()), Json::parse(hidden.toStdString()));
        CredentialRestore outcome;
        QCOMPARE(restoreLayoutTextCredentials(shown, stored, &outcome), stored);
        QVERIFY(outcome.restored > 0);
        QCOMPARE(outcome.missing, 0);
        outcome = {};
        QCOMPARE(restoreLayoutTextCredentials(shown, Json(), &outcome), shown);
        QVERIFY(outcome.missing > 0);
    }
};

QTEST_GUILESS_MAIN(TestLayoutCredentials)
#include "tst_layout_credentials.moc"
