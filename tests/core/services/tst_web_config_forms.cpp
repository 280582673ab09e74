#include "core/web_config/web_config_forms.h"
#include "core/web_config/web_config_redaction.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::webconfig;

class TestWebConfigForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesFormsAsBrowsersEncode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plus is a blank") << QByteArray("tag=Living+Room&kvid=719") << QStringList{"tag", "Living Room", "kvid", "719"};
        QTest::newRow("percent escapes") << QByteArray("tag=Caf%C3%A9+%26+Bar%2B1") << QStringList{"tag", "Café & Bar+1"};
        QTest::newRow("value keeps its =") << QByteArray("data=a%3Db=c&x=") << QStringList{"data", "a=b=c", "x", ""};
        QTest::newRow("part without = skipped") << QByteArray("flag&tag=A&&") << QStringList{"tag", "A"};
        QTest::newRow("encoded key") << QByteArray("my+key=1") << QStringList{"my key", "1"};
    }
    void decodesFormsAsBrowsersEncode()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, fields);
        QStringList flat;
        for (const auto &[key, value] : decodeForm(body))
            flat << key << value;
        QCOMPARE(flat, fields);
    }

    void refusesMalformedUtf8() { QVERIFY_THROWS_EXCEPTION(KelzoException, decodeForm("tag=%FF%FE")); }

    void quotesBareKeys_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("bare keys") << "[{id:1,tag:\"A\"}]" << "[{\"id\":1,\"tag\":\"A\"}]";
        QTest::newRow("quoted text untouched") << "[{url:\"http://x:80\",\"ok\":true}]"
                                               << "[{\"url\":\"http://x:80\",\"ok\":true}]";
        QTest::newRow("escaped quote in text") << "[{a:\"x\\\"b:c\"}]" << "[{\"a\":\"x\\\"b:c\"}]";
        QTest::newRow("spaced colon stays") << "{a :1}" << "{a :1}";
    }
    void quotesBareKeys()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(quoteBareKeys(in), out);
    }

    // The pattern-based form took time growing with the square of such a run.
    void longWordRunIsOnePass()
    {
        const QString run(20 * 1024 * 1024, u'a');
        const QString quoted = quoteBareKeys(run + u':');
        QCOMPARE(quoted.size(), run.size() + 3);
        QVERIFY_THROWS_EXCEPTION(KelzoException, parseSubmitBody(QByteArray(20 * 1024 * 1024, 'a')));
    }

    void parsesSubmitBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("tag");
        QTest::newRow("form field") << QByteArray("data=%5B%7B%22id%22%3A1%2C%22tag%22%3A%22A+B%22%7D%5D") << "A B";
        QTest::newRow("plain JSON") << QByteArray("[{\"id\":1,\"tag\":\"C\"}]") << "C";
        QTest::newRow("bare keys") << QByteArray("data=[{id:1,tag:\"D\"}]") << "D";
    }
    void parsesSubmitBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, tag);
        const Json list = parseSubmitBody(body);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]["id"].get<int>(), 1);
        QCOMPARE(jsonText(list[0], "tag"), tag);
    }

    void refusesWhatIsNotAListOfObjects_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("object") << QByteArray("{\"id\":1}");
        QTest::newRow("list of numbers") << QByteArray("[1,2]");
        QTest::newRow("garbage") << QByteArray("data=[{");
    }
    void refusesWhatIsNotAListOfObjects()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(KelzoException, parseSubmitBody(body));
    }

    void redactsPasswordAndDataSecrets()
    {
        const Json data = Json::parse("{\"pairToken\":\"t0k\",\"clientKey\":\"ck\",\"adbKeyApproved\":true,"
                                      "\"installer\":{\"userLock\":true,\"userLockPassword\":\"pbkdf2$x\"},"
                                      "\"atvCertPem\":\"-----BEGIN\",\"webUrl\":\"http://x\",\"cookie\":\"\"}");
        Json map = Json::parse("{\"id\":4,\"tag\":\"TV\",\"password\":\"pw\",\"data\":\"\"}");
        map["data"] = data.dump();
        const Json shown = redactDeviceMap(map);
        QCOMPARE(jsonText(shown, "password"), QStringLiteral("***"));
        QCOMPARE(shown["has_password"], Json(true));
        const Json shownData = Json::parse(shown["data"].get<std::string>());
        for (const char *key : {"pairToken", "clientKey", "atvCertPem"})
            QCOMPARE(jsonText(shownData, key), QStringLiteral("***"));
        QCOMPARE(jsonText(shownData["installer"], "userLockPassword"), QStringLiteral("***"));
        QCOMPARE(shownData["adbKeyApproved"], Json(true));
        QCOMPARE(jsonText(shownData, "webUrl"), QStringLiteral("http://x"));
        QCOMPARE(jsonText(shownData, "cookie"), QString());

        Json empty = map;
        empty["password"] = "";
        empty["data"] = "{\"webUrl\":\"http://y\"}";
        const Json shownEmpty = redactDeviceMap(empty);
        QCOMPARE(jsonText(shownEmpty, "password"), QString());
        QCOMPARE(shownEmpty["has_password"], Json(false));
        QCOMPARE(shownEmpty["data"], empty["data"]);

        // What the browser got back, unchanged, restores every hidden value.
        const QHash<qint64, Json> stored{{4, map}};
        const Json restored = restoreRedactedWithStored(Json::array({shown}), stored);
        QVERIFY(!restored[0].contains("has_password"));
        QCOMPARE(jsonText(restored[0], "password"), QStringLiteral("pw"));
        QCOMPARE(restored[0]["data"], map["data"]);
    }

    void masksAndRestoresStreamAddresses_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited");    // what the browser sends back ("" = shown unchanged)
        QTest::addColumn<QString>("restored");  // "" = the stored text
        const QString two = R"({"streams":{"input_0":"rtsp://cam:pw0@10.0.0.5/a","input_1":"rtsp://cam:pw1@10.0.0.5/a"}})";
        const QString twoShown = R"({"streams":{"input_0":"rtsp://***@10.0.0.5/a","input_1":"rtsp://***@10.0.0.5/a"}})";
        QTest::newRow("unchanged") << two << twoShown << "" << "";
        QTest::newRow("same mask, each from its own place")
            << two << twoShown
            << R"({"streams":{"input_0":"rtsp://***@10.0.0.5/a","input_1":"rtsp://***@10.0.0.5/a","input_2":"http://x"}})"
            << R"({"streams":{"input_0":"rtsp://cam:pw0@10.0.0.5/a","input_1":"rtsp://cam:pw1@10.0.0.5/a","input_2":"http://x"}})";
        QTest::newRow("moved to another input")
            << R"({"streams":{"input_0":"rtsp://u:p@h/1"}})" << R"({"streams":{"input_0":"rtsp://***@h/1"}})"
            << R"({"streams":{"input_3":"rtsp://***@h/1"}})" << R"({"streams":{"input_3":"rtsp://u:p@h/1"}})";
        QTest::newRow("new address typed")
            << R"({"streams":{"input_0":"rtsp://u:p@h/1"}})" << R"({"streams":{"input_0":"rtsp://***@h/1"}})"
            << R"({"streams":{"input_0":"rtsp://v:q@h/2"}})" << R"({"streams":{"input_0":"rtsp://v:q@h/2"}})";
        QTest::newRow("query password") << R"({"s":"http://h/x?password=p1"})" << R"({"s":"http://h/x?password=***"})"
                                        << "" << "";
        QTest::newRow("no credentials") << R"({"s":"http://h/x"})" << R"({"s":"http://h/x"})" << "" << "";
        QTest::newRow("not JSON") << "rtsp://u:p@h/1" << "rtsp://***@h/1" << "" << "";
    }
    void masksAndRestoresStreamAddresses()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        QFETCH(QString, restored);
        Json map = Json::parse(R"({"id":4,"password":""})");
        map["savemodelist"] = stored;
        map["portnamelist"] = stored;
        const Json redacted = redactDeviceMap(map);
        for (const char *field : {"savemodelist", "portnamelist"}) {
            const QString text = jsonText(redacted, field);
            if (shown.startsWith(u'{'))
                QCOMPARE(Json::parse(text.toStdString()), Json::parse(shown.toStdString()));
            else
                QCOMPARE(text, shown);
        }
        Json back = redacted;
        if (!edited.isEmpty())
            back["savemodelist"] = edited;
        const Json out = restoreRedactedWithStored(Json::array({back}), {{4, map}});
        const QString got = jsonText(out[0], "savemodelist");
        if (restored.isEmpty())
            QCOMPARE(got, stored);
        else
            QCOMPARE(Json::parse(got.toStdString()), Json::parse(restored.toStdString()));
        QCOMPARE(jsonText(out[0], "portnamelist"), stored);
    }

    void restoresPasswordsById_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("password");
        QTest::newRow("hidden, known id") << "{\"id\":4,\"password\":\"***\",\"has_password\":true}" << "pw";
        QTest::newRow("hidden, id as text") << "{\"id\":\"4\",\"password\":\"***\",\"has_password\":true}" << "pw";
        QTest::newRow("hidden, unknown id") << "{\"id\":9,\"password\":\"***\",\"has_password\":true}" << "";
        QTest::newRow("flag removed keeps ***") << "{\"id\":4,\"password\":\"***\"}" << "***";
        QTest::newRow("new password") << "{\"id\":4,\"password\":\"next\",\"has_password\":true}" << "next";
    }
    void restoresPasswordsById()
    {
        QFETCH(QString, entry);
        QFETCH(QString, password);
        const Json out = restoreRedactedPasswordsWithLookup(Json::array({Json::parse(entry.toStdString())}),
                                                            {{4, QStringLiteral("pw")}});
        QCOMPARE(jsonText(out[0], "password"), password);
    }

    void hiddenSecretWithoutStoredValueIsDropped()
    {
        Json entry = Json::parse("{\"id\":7}");
        entry["data"] = "{\"pairToken\":\"***\",\"name\":\"n\"}";
        const Json out = restoreRedactedWithStored(Json::array({entry}), {});
        QCOMPARE(Json::parse(out[0]["data"].get<std::string>()), Json::parse("{\"name\":\"n\"}"));
    }
};

QTEST_GUILESS_MAIN(TestWebConfigForms)
#include "tst_web_config_forms.moc"
