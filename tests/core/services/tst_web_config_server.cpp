#include "core/data/app_data.h"
#include "core/data/asset_files.h"
#include "core/data/device_test_records.h"
#include "platform/app_paths.h"
#include "support/wait_task.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/web_config/web_config_credentials.h"
#include "core/web_config/web_config_server.h"
#include "core/web_config/web_config_stamp.h"
#include "support/curl_process.h"
#include "support/half_closing_client.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <algorithm>
#include <sys/socket.h>

using namespace kelzo;

namespace {

const QString kUser = QStringLiteral("installer");
const QString kPassword = QStringLiteral("long pass:with colon");

const QString kStreams = QString::fromUtf8(
    R"({"streams":{"input_0":"rtsp://cam:cam-pass@10.0.0.5/live","input_1":"http://10.0.0.6/a.m3u8"}})");

const QString kSwitchModes = QString::fromUtf8(R"({"1":{"name":"Show","switchUsername":"admin","switchPassword":"sw-pass"}})");
// A layout whose commands log in: a header, cookies, a pasted curl login and a
// telnet login run again when the device asks.
const QString kLayoutWithLogins = QString::fromUtf8(R"({"name":"Rack","commands":[)"
    R"({"id":"c1","name":"Power","protocol":"http","payload":"/on","httpHeaders":{"Authorization":"Basic aGVhZGVyLXBhc3M=","Accept":"json"},"httpCookies":"sid=cookie-pass"},)"
    R"({"id":"c2","name":"Status","protocol":"http","payload":"","httpAdvancedRequest":"curl -u admin:curl-pass -H 'Cookie: s=curl-cookie' http://10.0.0.9/status"},)"
    R"({"id":"c3","name":"Sign in","protocol":"tcp","payload":"admin\r\ntelnet-pass\r\n","connectionStrategy":"telnetPersistent"},)"
    R"({"id":"c4","name":"Volume","protocol":"tcp","payload":"vol up","reauthCommandId":"c3"}]})");
const char *const kLayoutSecrets[] = {"aGVhZGVyLXBhc3M=", "cookie-pass", "curl-pass", "curl-cookie", "telnet-pass", "sw-pass"};

DeviceItem storedDevice(const QString &tag, const QString &password, const QString &data)
{
    Json map = Json::parse("{\"id\":-1,\"ipaddr\":\"192.168.1.20\",\"username\":\"admin\",\"modelid\":7190,"
                           "\"kvId\":\"719\",\"displayName\":\"KV-719\",\"listorder\":0}");
    map["tag"] = tag;
    map["password"] = password;
    map["data"] = data;
    map["savemodelist"] = kStreams;
    return DeviceItem::fromMap(map);
}

const DeviceItem *byTag(const DeviceData &store, const QString &tag)
{
    for (const DeviceItem &device : store.allDevices)
        if (device.tag.get() == tag)
            return &device;
    return nullptr;
}

} // namespace

class TestWebConfigServer : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::TestRoot> m_root;
    std::unique_ptr<test::Sandbox> m_sandbox;

    WebConfigServer &server() const { return m_sandbox->context().webConfig(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(*server().port()); }
    test::CurlResult get(const QString &path, const QStringList &extra = {})
    {
        return test::runCurl(QStringList{QStringLiteral("-u"), kUser + u':' + kPassword} + extra
                             + QStringList{base() + path});
    }
    test::CurlResult post(const QString &path, const QByteArray &body)
    {
        return test::runCurl({QStringLiteral("-u"), kUser + u':' + kPassword, QStringLiteral("--data-binary"),
                              QString::fromUtf8(body), base() + path});
    }

    // The home page with the shipped template, and a list sent as that page
    // sends it: with every field of its submit form.
    void serveShippedPage()
    {
        const QString htmlTemplate = loadHtmlAsset(m_sandbox->context().paths());
        QVERIFY(!htmlTemplate.isEmpty());
        server().homePageBuilder = [htmlTemplate] { return std::optional(htmlTemplate); };
    }
    QString loadPage() { return QString::fromUtf8(get(QStringLiteral("/")).body()); }
    test::CurlResult submitFromPage(const QString &page, const Json &list)
    {
        static const QRegularExpression hidden(
            QStringLiteral("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\""));
        QByteArray body;
        for (auto it = hidden.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch field = it.next();
            body += QUrl::toPercentEncoding(field.captured(1)) + '=' + QUrl::toPercentEncoding(field.captured(2)) + '&';
        }
        body += "data=" + QUrl::toPercentEncoding(QString::fromStdString(list.dump()));
        return post(QStringLiteral("/submit"), body);
    }
    Json listed() { return Json::parse(get(QStringLiteral("/devices")).body().toStdString()); }
    static void retag(Json &list, qint64 id, const QString &tag)
    {
        for (Json &device : list)
            if (device["id"] == id)
                device["tag"] = tag;
    }
    // What another writer (the agent) does to a stored record.
    void writeAsAgent(qint64 id, const std::function<void(Json &)> &change)
    {
        const DeviceItem *device = nullptr;
        for (const DeviceItem &d : m_sandbox->context().devices().allDevices)
            if (d.id.get() == id)
                device = &d;
        QVERIFY(device);
        Json map = device->toMap();
        change(map);
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().devices().updateDeviceFromMap(id, map)));
    }
    static Json &entryOf(Json &list, qint64 id)
    {
        for (Json &device : list)
            if (device["id"] == id)
                return device;
        throw std::out_of_range("no listed entry has that id");
    }
    static Json answerOf(const test::CurlResult &reply) { return Json::parse(reply.body().toStdString()); }
    const DeviceItem *byId(qint64 id) const
    {
        for (const DeviceItem &d : m_sandbox->context().devices().allDevices)
            if (d.id.get() == id)
                return &d;
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        if (!test::curlAvailable())
            QSKIP("curl is not installed (Debian package curl)");
        m_root = std::make_unique<test::TestRoot>();
        m_sandbox = std::make_unique<test::Sandbox>(m_root->path());
        kelzo::test::waitTask(m_sandbox->context().devices().initDatabase());
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().catalog().getAllProduct()));
        QVERIFY(webconfig::storeCredentials(m_sandbox->context().settings(), kUser, kPassword));
        QVERIFY(kelzo::test::waitTask(server().start(WebConfigServer::kUiClient, 0)));
    }
    void cleanup()
    {
        if (m_sandbox) {
            server().setLoginClock({});
            server().homePageBuilder = nullptr;
            kelzo::test::waitTask(server().stop(WebConfigServer::kUiClient));
            kelzo::test::waitTask(server().stop(WebConfigServer::kMcpClient));
        }
        m_sandbox.reset();
        m_root.reset();
    }

    void passwordIsStoredOnlyAsDigest()
    {
        const QString stored = m_sandbox->context().settings().getNow(webconfig::kPasswordKey).value_or(QString());
        QVERIFY(!stored.contains(kPassword));
        QVERIFY(webconfig::verifyPasswordDigest(kPassword, stored));
        QVERIFY(!webconfig::verifyPasswordDigest(kPassword + u'x', stored));
        QVERIFY(webconfig::makePasswordDigest(kPassword) != webconfig::makePasswordDigest(kPassword));
    }

    void refusesMissingOrWrongCredentials_data()
    {
        QTest::addColumn<QStringList>("auth");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        const QStringList wrongPassword{QStringLiteral("-u"), kUser + QStringLiteral(":nope")};
        const QStringList wrongUser{QStringLiteral("-u"), QStringLiteral("admin:") + kPassword};
        for (const char *path : {"/", "/devices", "/download", "/status", "/elsewhere"}) {
            QTest::addRow("none %s", path) << QStringList() << "GET" << path;
            QTest::addRow("wrong password %s", path) << wrongPassword << "GET" << path;
        }
        QTest::addRow("wrong user /devices") << wrongUser << "GET" << "/devices";
        QTest::addRow("none /submit") << QStringList() << "POST" << "/submit";
        QTest::addRow("wrong password /add-device") << wrongPassword << "POST" << "/add-device";
    }
    void refusesMissingOrWrongCredentials()
    {
        QFETCH(QStringList, auth);
        QFETCH(QString, method);
        QFETCH(QString, path);
        const auto reply = test::runCurl(auth + QStringList{QStringLiteral("-i"), QStringLiteral("-X"), method,
                                                            base() + path});
        QCOMPARE(reply.status(), 401);
        QVERIFY(reply.body().contains("WWW-Authenticate: Basic realm="));
        QVERIFY(reply.body().endsWith("\r\n\r\n"));
    }

    void guessingIsHeldBack()
    {
        std::chrono::milliseconds now{0};
        server().setLoginClock([&now] { return now; });
        const QStringList wrong{QStringLiteral("-u"), kUser + QStringLiteral(":nope")};
        const QString status = base() + QStringLiteral("/status");
        // Requests without credentials, as a browser's first one, are not guesses.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(test::runCurl({status}).status(), 401);
        for (int i = 0; i < LoginBackoff::kFreeFailures; ++i)
            QCOMPARE(test::runCurl(wrong + QStringList{status}).status(), 401);

        const auto held = test::runCurl(wrong + QStringList{QStringLiteral("-i"), status});
        QCOMPARE(held.status(), 429);
        QVERIFY2(held.body().contains("Retry-After: 1\r\n"), held.body());
        QVERIFY(held.body().contains("Too many attempts; try again in 1 s."));
        QCOMPARE(get(QStringLiteral("/status")).status(), 429);  // even the right password waits

        now += LoginBackoff::kFirstWait;
        QCOMPARE(get(QStringLiteral("/status")).status(), 200);
        QCOMPARE(server().loginBackoff(QHostAddress::LocalHost).failuresInARow(), 0);
        server().setLoginClock({});
    }

    // Each client address has its own count: a guesser locks out only itself,
    // and another host's success does not free it.
    void guessingIsHeldBackPerAddress()
    {
        std::chrono::milliseconds now{0};
        server().setLoginClock([&now] { return now; });
        const QString status = base() + QStringLiteral("/status");
        const QStringList guesser{QStringLiteral("--interface"), QStringLiteral("127.0.0.2"), QStringLiteral("-u"),
                                  kUser + QStringLiteral(":nope")};
        if (test::runCurl(guesser + QStringList{status}).status() != 401)
            QSKIP("this machine cannot send from 127.0.0.2");
        for (int i = 1; i < LoginBackoff::kFreeFailures; ++i)
            QCOMPARE(test::runCurl(guesser + QStringList{status}).status(), 401);
        QCOMPARE(test::runCurl(guesser + QStringList{status}).status(), 429);

        // The user at another address logs in at once, again and again.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(get(QStringLiteral("/status")).status(), 200);
        QCOMPARE(test::runCurl(guesser + QStringList{status}).status(), 429);
        QCOMPARE(server().loginBackoff(QHostAddress(QStringLiteral("127.0.0.2"))).failuresInARow(),
                 LoginBackoff::kFreeFailures);

        // The user's own mistakes count apart from the guesser's.
        const QStringList typo{QStringLiteral("-u"), kUser + QStringLiteral(":typo")};
        QCOMPARE(test::runCurl(typo + QStringList{status}).status(), 401);
        QCOMPARE(server().loginBackoff(QHostAddress::LocalHost).failuresInARow(), 1);
        QCOMPARE(get(QStringLiteral("/status")).status(), 200);
        QCOMPARE(server().loginBackoff(QHostAddress::LocalHost).failuresInARow(), 0);
        server().setLoginClock({});
    }

    void noCredentialsStoredRefusesAll()
    {
        m_sandbox->context().settings().removeNow(webconfig::kPasswordKey);
        QCOMPARE(get(QStringLiteral("/status")).status(), 401);
    }

    void servesPagesAndLists()
    {
        auto home = get(QStringLiteral("/"));
        QCOMPARE(home.status(), 200);
        QVERIFY(home.body().contains("Server running. Use /devices JSON API."));
        server().homePageBuilder = [] { return std::optional<QString>(QStringLiteral("<p>rendered</p>")); };
        QCOMPARE(get(QStringLiteral("/")).body(), QByteArray("<p>rendered</p>"));

        DeviceItem locked = storedDevice(QStringLiteral("Lounge TV"), QStringLiteral("pw"),
                                         QStringLiteral("{\"pairToken\":\"tk\",\"webUrl\":\"http://x\"}"));
        DeviceItem open = storedDevice(QStringLiteral("Rack"), QString(), QString());
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().devices().insertDevice(locked)));
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().devices().insertDevice(open)));
        const Json list = Json::parse(get(QStringLiteral("/devices")).body().toStdString());
        QCOMPARE(list.size(), size_t(2));
        for (const Json &device : list) {
            const bool hasPassword = jsonText(device, "tag") == QLatin1String("Lounge TV");
            QCOMPARE(jsonText(device, "password"), hasPassword ? QStringLiteral("***") : QString());
            QCOMPARE(device["has_password"], Json(hasPassword));
        }
        const QByteArray shown = get(QStringLiteral("/devices")).body();
        QVERIFY(!shown.contains("tk"));
        QVERIFY(!shown.contains("cam-pass"));
        QVERIFY(shown.contains(R"(rtsp://***@10.0.0.5/live)"));

        const auto download = get(QStringLiteral("/download"), {QStringLiteral("-i")});
        QVERIFY(download.body().contains("Content-Disposition: attachment; filename=\"devices.json\""));
        QVERIFY(!download.body().contains("cam-pass"));
        QVERIFY(download.body().contains(R"(rtsp://***@10.0.0.5/live)"));

        const Json status = Json::parse(get(QStringLiteral("/status")).body().toStdString());
        QCOMPARE(status["running"], Json(true));
        QCOMPARE(status["port"], Json(*server().port()));
        QCOMPARE(status["clients"], Json::array({"ui"}));

        const auto missing = get(QStringLiteral("/elsewhere"));
        QCOMPARE(missing.status(), 404);
        QCOMPARE(missing.body(), QByteArray("Not Found"));
    }

    // Switch logins of the mode list and the logins inside a layout are hidden
    // like the device password, and a list sent back takes them from the store.
    void hidesSwitchAndLayoutCredentials()
    {
        DeviceItem device = storedDevice(QStringLiteral("Rack"), QStringLiteral("pw"), QString());
        device.modenamelist = kSwitchModes;
        device.layoutData = kLayoutWithLogins;
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().devices().insertDevice(device)));

        for (const QString &path : {QStringLiteral("/devices"), QStringLiteral("/download")}) {
            const QByteArray shown = get(path).body();
            for (const char *secret : kLayoutSecrets)
                QVERIFY2(!shown.contains(secret), secret);
        }
        Json list = Json::parse(get(QStringLiteral("/devices")).body().toStdString());
        const Json layout = Json::parse(list[0]["layoutData"].get<std::string>());
        QCOMPARE(layout["commands"][0]["httpHeaders"]["Authorization"], "***");
        QCOMPARE(layout["commands"][0]["httpHeaders"]["Accept"], "json");
        QCOMPARE(layout["commands"][1]["httpAdvancedRequest"],
                 "curl -u *** -H 'Cookie: ***' http://10.0.0.9/status");
        QCOMPARE(layout["commands"][2]["payload"], "***");
        QCOMPARE(layout["commands"][3]["payload"], "vol up");
        QCOMPARE(Json::parse(list[0]["modenamelist"].get<std::string>())["1"]["switchUsername"], "admin");

        // Sent back as shown: nothing changes. Renamed: the logins stay.
        auto submit = [&](const Json &maps) {
            return post(QStringLiteral("/submit"), "data=" + QUrl::toPercentEncoding(QString::fromStdString(maps.dump())));
        };
        auto reply = submit(list);
        QCOMPARE(reply.status(), 200);
        QCOMPARE(Json::parse(reply.body().toStdString())["unchanged"], Json::array({device.id.get()}));
        list[0]["tag"] = "Rack 2";
        QCOMPARE(submit(list).status(), 200);
        const DeviceItem *stored = byTag(m_sandbox->context().devices(), QStringLiteral("Rack 2"));
        QVERIFY(stored);
        QCOMPARE(stored->layoutData.get(), kLayoutWithLogins);
        QCOMPARE(stored->modenamelist.get(), kSwitchModes);
    }

    void addsDevicesFromForms()
    {
        const ProductItem product = m_sandbox->context().catalog().allProducts.value(1);
        m_sandbox->context().settings().setNow(webconfig::kDeviceUsernameKey, QStringLiteral("factory"));
        auto reply = post(QStringLiteral("/add-device"),
                          "kvid=" + product.kvId.toUtf8() + "&tag=Living+Room+%26+Bar&ipaddr=10.0.0.7&note=a%3Db");
        QCOMPARE(reply.status(), 200);
        QCOMPARE(reply.body(), QByteArray("{\"status\": \"success\", \"message\": \"Device added successfully.\"}"));
        reply = post(QStringLiteral("/add-device"), "kvid=" + product.kvId.toUtf8() + "&tag=Second&username=admin&password=s3cret");
        QCOMPARE(reply.status(), 200);

        const DeviceItem *first = byTag(m_sandbox->context().devices(), QStringLiteral("Living Room & Bar"));
        QVERIFY(first);
        QCOMPARE(first->ipaddr.get(), QStringLiteral("10.0.0.7"));
        // No login was given: none is stored, whatever the device defaults are.
        QCOMPARE(first->username.value_or(QString()), QString());
        QCOMPARE(first->password.value_or(QString()), QString());
        QCOMPARE(first->displayName.get(), product.displayName);
        QCOMPARE(first->modelid.get(), product.id);
        const DeviceItem *second = byTag(m_sandbox->context().devices(), QStringLiteral("Second"));
        QVERIFY(second);
        QCOMPARE(second->ipaddr.get(), kDemoAddress);
        QCOMPARE(second->username.value_or(QString()), QStringLiteral("admin"));
        QCOMPARE(second->password.value_or(QString()), QStringLiteral("s3cret"));
        QVERIFY(second->id.get() != first->id.get());
    }

    // Every catalog model can be added without an address: it takes the demo one.
    void addsEveryCatalogModelWithoutAnAddress()
    {
        const QList<ProductItem> products = m_sandbox->context().catalog().allProducts;
        QVERIFY(products.size() > 10);
        QStringList failed;
        for (const ProductItem &product : products) {
            const QByteArray tag = "model " + QUrl::toPercentEncoding(product.kvId);
            const auto reply = post(QStringLiteral("/add-device"),
                                    "kvid=" + QUrl::toPercentEncoding(product.kvId) + "&tag=" + tag);
            if (reply.status() != 200)
                failed << product.kvId + QStringLiteral(": ") + QString::fromUtf8(reply.body());
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
        QCOMPARE(m_sandbox->context().devices().allDevices.size(), products.size());
        for (const DeviceItem &device : m_sandbox->context().devices().allDevices)
            QCOMPARE(device.ipaddr.get(), kDemoAddress);
    }

    void refusesBadForms_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown product") << QByteArray("kvid=nope&tag=X") << "No product with kvid \"nope\"";
        QTest::newRow("id in the form") << QByteArray("kvid=%1&tag=X&id=5") << "'id' is not an integer";
        QTest::newRow("bad UTF-8") << QByteArray("kvid=%1&tag=%FF") << "not valid UTF-8";
        // A model reached at an address takes only a well-formed one.
        QTest::newRow("words for an address") << QByteArray("kvid=613&tag=X&ipaddr=hello+world")
                                              << "Invalid IP address \"hello world\"";
        QTest::newRow("octet above 255") << QByteArray("kvid=613&tag=X&ipaddr=300.1.1.1") << "Invalid IP address \"300.1.1.1\"";
        QTest::newRow("empty address") << QByteArray("kvid=613&tag=X&ipaddr=") << "Invalid IP address \"\"";
    }
    void refusesBadForms()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        body.replace("%1", m_sandbox->context().catalog().allProducts.value(1).kvId.toUtf8());
        const auto reply = post(QStringLiteral("/add-device"), body);
        QCOMPARE(reply.status(), 400);
        const Json error = Json::parse(reply.body().toStdString());
        QCOMPARE(jsonText(error, "status"), QStringLiteral("error"));
        QVERIFY2(jsonText(error, "message").contains(message), qPrintable(jsonText(error, "message")));
        QVERIFY(m_sandbox->context().devices().allDevices.isEmpty());
    }

    void submitAppliesTheListToTheStore()
    {
        const QString data = QStringLiteral("{\"pairToken\":\"tk\",\"webUrl\":\"http://x\"}");
        DeviceItem locked = storedDevice(QStringLiteral("Lounge TV"), QStringLiteral("pw"), data);
        DeviceItem open = storedDevice(QStringLiteral("Rack"), QString(), QString());
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().devices().insertDevice(locked)));
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().devices().insertDevice(open)));

        Json list = Json::parse(get(QStringLiteral("/devices")).body().toStdString());
        Json added;
        for (Json &device : list) {
            if (jsonText(device, "tag") == QLatin1String("Rack"))
                device["tag"] = "Rack B";
            else
                added = device;
        }
        added["id"] = 4242;
        added["tag"] = "Fresh";
        added["password"] = "typed";
        added.erase("has_password");
        // A copy is a new device once its stamp is gone.
        added.erase("kelzoStamp");
        list.push_back(added);

        const QByteArray body = "data=" + QUrl::toPercentEncoding(QString::fromStdString(list.dump()));
        const auto reply = post(QStringLiteral("/submit"), body);
        QCOMPARE(reply.status(), 200);
        // Scripts match the fixed answer text; what was done follows as extra keys.
        QVERIFY2(reply.body().startsWith(
                     "{\"status\": \"success\", \"message\": \"Database updated successfully.\", "),
                 reply.body());
        const Json answer = Json::parse(reply.body().toStdString());
        QCOMPARE(answer["updated"], Json::array({open.id.get()}));
        QCOMPARE(answer["unchanged"], Json::array({locked.id.get()}));
        QCOMPARE(answer["added"].size(), size_t(1));

        QCOMPARE(m_sandbox->context().devices().allDevices.size(), 3);
        QVERIFY(byTag(m_sandbox->context().devices(), QStringLiteral("Rack B")));
        const DeviceItem *lounge = byTag(m_sandbox->context().devices(), QStringLiteral("Lounge TV"));
        QCOMPARE(lounge->password.value_or(QString()), QStringLiteral("pw"));
        QCOMPARE(lounge->data.get(), data);
        // The masked stream address came back and took its credentials again.
        QCOMPARE(lounge->savemodelist.get(), kStreams);
        QCOMPARE(byTag(m_sandbox->context().devices(), QStringLiteral("Rack B"))->savemodelist.get(), kStreams);
        const DeviceItem *fresh = byTag(m_sandbox->context().devices(), QStringLiteral("Fresh"));
        QVERIFY(fresh);
        QCOMPARE(fresh->id.get(), answer["added"][0].get<qint64>());
        QVERIFY(fresh->id.get() != 4242);
        QCOMPARE(fresh->password.value_or(QString()), QStringLiteral("typed"));
        // A hidden secret has nothing to come back from for a new record.
        QCOMPARE(fresh->data.get(), QStringLiteral("{\"webUrl\":\"http://x\"}"));
    }

    void submitRefusesBadListsAndKeepsTheStore()
    {
        DeviceItem open = storedDevice(QStringLiteral("Rack"), QString(), QString());
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().devices().insertDevice(open)));
        const QByteArray bareKeys = QStringLiteral("[{id:%1,tag:\"Renamed\"}]").arg(open.id.get()).toUtf8();
        QCOMPARE(post(QStringLiteral("/submit"), "data=" + QUrl::toPercentEncoding(bareKeys)).status(), 200);
        QVERIFY(byTag(m_sandbox->context().devices(), QStringLiteral("Renamed")));

        const QByteArray halfBad =
            QStringLiteral("[{\"id\":%1,\"tag\":\"Changed\"},{\"id\":-1,\"tag\":\"No address\"}]")
                .arg(open.id.get())
                .toUtf8();
        for (const QByteArray &body : {QByteArray("data=[{"), halfBad}) {
            const auto reply = post(QStringLiteral("/submit"), body);
            QCOMPARE(reply.status(), 400);
            QCOMPARE(jsonText(Json::parse(reply.body().toStdString()), "status"), QStringLiteral("error"));
        }
        QCOMPARE(m_sandbox->context().devices().allDevices.size(), 1);
        QVERIFY(byTag(m_sandbox->context().devices(), QStringLiteral("Renamed")));
    }

    // Each entry of a fetched list is judged by itself: one the user left as
    // it was changes nothing, whatever its record holds now; one the user
    // changed lands only while its record is as the list gave it out.
    void pastedListIsJudgedEntryByEntry_data()
    {
        QTest::addColumn<qint64>("renamed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("another device") << qint64(5) << 200 << QString();
        QTest::newRow("the device the agent renamed")
            << qint64(6) << 409
            << "Device 6 (Renamed in the browser) changed since this list was read; get the list again and make the "
               "change there.";
        QTest::newRow("the device the agent deleted")
            << qint64(9) << 409
            << "Device 9 (Renamed in the browser) was deleted since this list was read; it is not added again.";
    }
    void pastedListIsJudgedEntryByEntry()
    {
        QFETCH(qint64, renamed);
        QFETCH(int, status);
        QFETCH(QString, message);
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        serveShippedPage();
        Json list = listed();
        for (const Json &entry : list)
            QVERIFY(jsonText(entry, "kelzoStamp").startsWith(QString::number(entry["id"].get<qint64>()) + u':'));
        retag(list, renamed, QStringLiteral("Renamed in the browser"));

        const QString layout = QStringLiteral("{\"name\":\"Saved in the program\"}");
        // A password the list shows only as hidden does not make its entry stale.
        writeAsAgent(5, [](Json &map) { map["password"] = "changed-by-agent"; });
        writeAsAgent(6, [](Json &map) { map["tag"] = "Renamed by the agent"; });
        writeAsAgent(8, [&](Json &map) { map["layoutData"] = layout; });
        QVERIFY(kelzo::test::waitTask(store.deleteDevice(9)));
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        const QList<DeviceItem> before = store.allDevices;

        const auto reply = submitFromPage(loadPage(), list);
        QCOMPARE(reply.status(), status);
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(byId(6)->tag.get(), QStringLiteral("Renamed by the agent"));
        QCOMPARE(byId(8)->layoutData.get(), layout);
        QVERIFY(!byId(9));
        QCOMPARE(store.allDevices.size(), before.size());
        if (status == 200) {
            QCOMPARE(Json::parse(reply.body().toStdString())["updated"], Json::array({renamed}));
            QCOMPARE(byId(renamed)->tag.get(), QStringLiteral("Renamed in the browser"));
            // The other records, passwords included, are as they were.
            for (const DeviceItem &d : std::as_const(before))
                if (d.id.get() != renamed)
                    QCOMPARE(*byId(d.id.get()), d);
            QCOMPARE(byId(5)->password.value_or(QString()), QStringLiteral("changed-by-agent"));
            return;
        }
        QCOMPARE(jsonText(Json::parse(reply.body().toStdString()), "message"), message);
        QCOMPARE(store.allDevices, before);
        if (renamed != 6)
            return;
        // The list fetched again shows the agent's changes, and a rename from it lands.
        list = listed();
        for (const Json &entry : list)
            if (entry["id"] == 6)
                QCOMPARE(jsonText(entry, "tag"), QStringLiteral("Renamed by the agent"));
        retag(list, 6, QStringLiteral("Renamed in the browser"));
        QCOMPARE(submitFromPage(loadPage(), list).status(), 200);
        QCOMPARE(byId(6)->tag.get(), QStringLiteral("Renamed in the browser"));
        QCOMPARE(byId(8)->layoutData.get(), layout);
    }

    // Writes to other devices never make a submit stale: neither one entry
    // sent alone nor the whole list pasted back with one entry edited.
    void submitsLandBesideWritesToOtherDevices()
    {
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        serveShippedPage();
        const QString page = loadPage();
        Json list = listed();

        writeAsAgent(10, [](Json &map) { map["modenamelist"] = "[\"Show\",\"Rehearsal\"]"; });
        Json one = Json::array();
        for (const Json &entry : list)
            if (entry["id"] == 5)
                one.push_back(entry);
        retag(one, 5, QStringLiteral("Alone"));
        QCOMPARE(submitFromPage(page, one).status(), 200);
        QCOMPARE(byId(5)->tag.get(), QStringLiteral("Alone"));

        writeAsAgent(11, [](Json &map) { map["portnamelist"] = "[\"In 1\"]"; });
        writeAsAgent(12, [](Json &map) { map["tag"] = "Agent's 12"; });
        retag(list, 13, QStringLiteral("Pasted back"));
        const auto reply = submitFromPage(page, list);
        QCOMPARE(reply.status(), 200);
        QCOMPARE(Json::parse(reply.body().toStdString())["updated"], Json::array({13}));
        QCOMPARE(byId(13)->tag.get(), QStringLiteral("Pasted back"));
        // The list was read before both the rename of 5 and the agent's writes.
        QCOMPARE(byId(5)->tag.get(), QStringLiteral("Alone"));
        QCOMPARE(byId(10)->modenamelist.get(), QStringLiteral("[\"Show\",\"Rehearsal\"]"));
        QCOMPARE(byId(11)->portnamelist.get(), QStringLiteral("[\"In 1\"]"));
        QCOMPARE(byId(12)->tag.get(), QStringLiteral("Agent's 12"));
    }

    // A list served from the in-memory list after a write was stored but
    // before the list was read again shows the record as it was: sent back,
    // that entry cannot put the older record back.
    void listReadBeforeTheReloadCannotUndoAWrite()
    {
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        serveShippedPage();
        std::optional<DeviceItem> agent = store.storedRecordOf(*byId(6));
        QVERIFY(agent);
        agent->tag = QStringLiteral("Renamed by the agent");
        QList<DeviceItem> records{*agent};
        store.storeRecords(records);
        Json list = listed();
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(byId(6)->tag.get(), QStringLiteral("Renamed by the agent"));

        retag(list, 5, QStringLiteral("Renamed in the browser"));
        QCOMPARE(submitFromPage(loadPage(), list).status(), 200);
        QCOMPARE(byId(5)->tag.get(), QStringLiteral("Renamed in the browser"));
        QCOMPARE(byId(6)->tag.get(), QStringLiteral("Renamed by the agent"));

        // Its own stale entry edited is refused, not applied over the write.
        retag(list, 6, QStringLiteral("Edited from the old list"));
        QCOMPARE(submitFromPage(loadPage(), list).status(), 409);
        QCOMPARE(byId(6)->tag.get(), QStringLiteral("Renamed by the agent"));
    }

    // A stamp says which record its entry was read from. One that is not the
    // entry's own is never taken as leave to write over a record: the whole
    // submit is refused, naming the entry, and nothing is stored.
    void stampsOfOtherEntriesAreRefused_data()
    {
        QTest::addColumn<qint64>("copiedFrom");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("message");
        const QString stored = QStringLiteral("get the list again, or remove the stamp and the id to add the entry as "
                                              "a new device.");
        QTest::newRow("another entry's stamp") << qint64(8) << qint64(8) << "\"%stamp5\""
                                               << "Device 8: its stamp belongs to device 5; " + stored;
        QTest::newRow("a stamp without its id") << qint64(8) << qint64(8) << "\":%hash8\""
                                                << "Device 8: its stamp is not one this program gives out; " + stored;
        QTest::newRow("a number") << qint64(8) << qint64(8) << "12345"
                                  << "Device 8: its stamp is not one this program gives out; " + stored;
        QTest::newRow("an entry copied to a stored id") << qint64(5) << qint64(8) << "\"%stamp5\""
                                                        << "Device 8: its stamp belongs to device 5; " + stored;
        QTest::newRow("an entry copied to a free id")
            << qint64(5) << qint64(7) << "\"%stamp5\""
            << "Device 7: its stamp belongs to device 5; get the list again, or remove the stamp to add the entry as "
               "a new device.";
        // Made the way the list makes a stamp, for a new entry: no list gives
        // one out, and it would pass for one whose record is gone.
        QTest::newRow("a new entry's own stamp")
            << qint64(5) << qint64(-1) << "%own"
            << "A new entry (Copied in the browser): its stamp is not one this program gives out; get the list "
               "again, or remove the stamp to add the entry as a new device.";
    }
    void stampsOfOtherEntriesAreRefused()
    {
        QFETCH(qint64, copiedFrom);
        QFETCH(qint64, id);
        QFETCH(QString, stamp);
        QFETCH(QString, message);
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        serveShippedPage();
        Json list = listed();
        stamp.replace(QStringLiteral("%stamp5"), jsonText(entryOf(list, 5), "kelzoStamp"));
        stamp.replace(QStringLiteral("%hash8"), jsonText(entryOf(list, 8), "kelzoStamp").section(u':', 1));
        Json entry = entryOf(list, copiedFrom);
        entry["id"] = id;
        entry["tag"] = "Copied in the browser";
        entry["kelzoStamp"] = stamp == QLatin1String("%own") ? Json(webconfig::entryStamp(entry))
                                                             : Json::parse(stamp.toStdString());
        if (byId(id))
            entryOf(list, id) = entry;
        else
            list.push_back(entry);
        // An edit beside it that would land on its own.
        retag(list, 6, QStringLiteral("Renamed in the browser"));
        const QList<DeviceItem> before = store.allDevices;

        const auto reply = submitFromPage(loadPage(), list);
        QCOMPARE(reply.status(), 400);
        QCOMPARE(jsonText(answerOf(reply), "message"), message);
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(store.allDevices, before);
    }

    // A browser or script that shuts its sending side once its request is
    // sent is answered: the list is served, and a submitted edit is stored.
    void halfClosingClientIsAnswered()
    {
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        serveShippedPage();
        const QByteArray login = "Authorization: Basic " + (kUser + u':' + kPassword).toUtf8().toBase64() + "\r\n";
        const quint16 port = *server().port();

        test::HalfClosingClient reader(port, "GET /devices HTTP/1.0\r\n" + login + "\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(reader.closed, 10000);
        QVERIFY2(reader.received.startsWith("HTTP/1.1 200 "), reader.received.left(200).constData());
        Json list = Json::parse(reader.received.mid(reader.received.indexOf("\r\n\r\n") + 4).toStdString());
        QCOMPARE(list.size(), store.allDevices.size());

        retag(list, 5, QStringLiteral("Renamed by a script"));
        QByteArray form = "data=" + QUrl::toPercentEncoding(QString::fromStdString(list.dump()));
        test::HalfClosingClient writer(port, "POST /submit HTTP/1.1\r\nHost: x\r\n" + login
                                                 + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                                 + QByteArray::number(form.size()) + "\r\n\r\n" + form);
        QTRY_VERIFY_WITH_TIMEOUT(writer.closed, 10000);
        QVERIFY2(writer.received.startsWith("HTTP/1.1 200 "), writer.received.constData());
        QVERIFY(writer.received.contains("\"message\": \"Database updated successfully.\""));
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(byId(5)->tag.get(), QStringLiteral("Renamed by a script"));
    }

    // An id the store's ids cannot hold is refused like any other that is no
    // integer, and nothing is stored: it never wraps into a new device's id.
    void idsBeyondTheStoreAreRefused_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::newRow("a real") << QByteArray("7.0");
        QTest::newRow("a text") << QByteArray("\"7\"");
        QTest::newRow("2^63") << QByteArray("9223372036854775808");
        QTest::newRow("2^64 - 1") << QByteArray("18446744073709551615");
    }
    void idsBeyondTheStoreAreRefused()
    {
        QFETCH(QByteArray, id);
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        serveShippedPage();
        Json list = listed();
        Json entry = entryOf(list, 5);
        entry.erase("kelzoStamp");
        entry["id"] = Json::parse(id.toStdString());
        entry["tag"] = "Sent by a script";
        const QList<DeviceItem> before = store.allDevices;

        const auto reply = submitFromPage(loadPage(), Json::array({entry}));
        QCOMPARE(reply.status(), 400);
        QCOMPARE(jsonText(answerOf(reply), "message"), QStringLiteral("A device's id is not an integer"));
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(store.allDevices, before);
    }

    // Two entries for one device would both be worked out against the
    // record as read, and the later would undo the earlier.
    void oneIdTwiceIsRefused_data()
    {
        QTest::addColumn<bool>("secondStamped");
        QTest::newRow("two stamped edits") << true;
        QTest::newRow("a stamped edit beside a copy without its stamp") << false;
    }
    void oneIdTwiceIsRefused()
    {
        QFETCH(bool, secondStamped);
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        serveShippedPage();
        Json list = listed();
        Json second = entryOf(list, 5);
        if (secondStamped)
            second["ipaddr"] = "10.9.9.9";
        else
            second.erase("kelzoStamp");
        retag(list, 5, QStringLiteral("Renamed in the browser"));
        list.push_back(second);
        const QList<DeviceItem> before = store.allDevices;

        const auto reply = submitFromPage(loadPage(), list);
        QCOMPARE(reply.status(), 400);
        QCOMPARE(jsonText(answerOf(reply), "message"),
                 QStringLiteral("Device 5 is in this list more than once; keep one entry for it and submit again."));
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(store.allDevices, before);

        // New entries carry no id of their own and may come in any number.
        Json fresh = Json::array();
        for (const char *tag : {"New one", "New two"})
            fresh.push_back(Json{{"id", -1}, {"tag", tag}, {"ipaddr", "10.0.0.1"}, {"modelid", 719}, {"kvId", "719"}});
        const auto added = submitFromPage(loadPage(), fresh);
        QCOMPARE(added.status(), 200);
        QCOMPARE(answerOf(added)["added"].size(), size_t(2));
    }

    // A submit that landed, sent again (a retry after a lost answer, the same
    // text pasted twice), asks for what is stored: no conflict, no write.
    void aLandedListSentAgainIsAlreadyStored()
    {
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        serveShippedPage();
        Json list = listed();
        retag(list, 5, QStringLiteral("Renamed in the browser"));
        const auto first = submitFromPage(loadPage(), list);
        QCOMPARE(first.status(), 200);
        QCOMPARE(answerOf(first)["updated"], Json::array({5}));
        const QList<DeviceItem> landed = store.allDevices;
        const int version = store.deviceListVersion.value();

        const auto again = submitFromPage(loadPage(), list);
        QCOMPARE(again.status(), 200);
        const Json answer = answerOf(again);
        QCOMPARE(answer["updated"], Json::array());
        QCOMPARE(answer["alreadyStored"], Json::array({5}));
        QCOMPARE(answer["notes"], Json::array());
        QCOMPARE(store.deviceListVersion.value(), version);
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(store.allDevices, landed);
    }

    // An entry left as it was read says nothing about its record; when that
    // record moved on since (the user's own earlier submit put back in the
    // text, another writer's change, a deletion), it stays as stored and the
    // answer names it, so neither change vanishes without a word.
    void entriesLeftAsReadSayWhatBecameOfTheirRecord_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<qint64>("alsoEdited");
        QTest::addColumn<QString>("listedAs");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("storedTag");
        const QString left = QStringLiteral("Device 5 (Lobby) changed since this list was read and was left as it is "
                                            "stored.");
        QTest::newRow("the user's own change put back") << "user" << qint64(-1) << "leftAsStored" << left << "Foyer";
        QTest::newRow("put back beside an edit of another device")
            << "user" << qint64(6) << "leftAsStored" << left << "Foyer";
        QTest::newRow("renamed by the agent") << "agent" << qint64(6) << "leftAsStored" << left << "Agent's lobby";
        QTest::newRow("deleted by the agent")
            << "deletion" << qint64(6) << "deleted"
            << "Device 5 (Lobby) was deleted since this list was read and was not added again." << QString();
    }
    void entriesLeftAsReadSayWhatBecameOfTheirRecord()
    {
        QFETCH(QString, since);
        QFETCH(qint64, alsoEdited);
        QFETCH(QString, listedAs);
        QFETCH(QString, note);
        QFETCH(QString, storedTag);
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        writeAsAgent(5, [](Json &map) { map["tag"] = "Lobby"; });
        serveShippedPage();
        const Json list = listed();
        if (since == QLatin1String("user")) {
            Json renamed = list;
            retag(renamed, 5, QStringLiteral("Foyer"));
            QCOMPARE(submitFromPage(loadPage(), renamed).status(), 200);
        } else if (since == QLatin1String("agent")) {
            writeAsAgent(5, [](Json &map) { map["tag"] = "Agent's lobby"; });
        } else {
            QVERIFY(kelzo::test::waitTask(store.deleteDevice(5)));
        }
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));

        Json sent = list;
        if (alsoEdited >= 0)
            retag(sent, alsoEdited, QStringLiteral("Renamed in the browser"));
        const auto reply = submitFromPage(loadPage(), sent);
        QCOMPARE(reply.status(), 200);
        const Json answer = answerOf(reply);
        QCOMPARE(answer["notes"], Json::array({note.toStdString()}));
        QCOMPARE(answer[listedAs.toStdString()], Json::array({5}));
        QVERIFY(!answer["unchanged"].contains(Json(5)));
        QCOMPARE(answer["updated"], alsoEdited >= 0 ? Json::array({alsoEdited}) : Json::array());
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        if (storedTag.isEmpty())
            QVERIFY(!byId(5));
        else
            QCOMPARE(byId(5)->tag.get(), storedTag);
        if (alsoEdited >= 0)
            QCOMPARE(byId(alsoEdited)->tag.get(), QStringLiteral("Renamed in the browser"));
    }

    // A page left open from before the entries carried stamps sends the
    // list's version first; its user is told to reload, and nothing changes.
    void anOlderPageIsToldToReload()
    {
        DeviceData &store = m_sandbox->context().devices();
        QVERIFY(!kelzo::test::waitTask(store.insertDevices(test::gappedDeviceRecords())).isEmpty());
        Json list = listed();
        for (Json &entry : list)
            entry.erase("kelzoStamp");
        retag(list, 5, QStringLiteral("Renamed on an old page"));
        const QList<DeviceItem> before = store.allDevices;
        const auto reply = post(QStringLiteral("/submit"), "version=k3x9.41&data="
                                                               + QUrl::toPercentEncoding(QString::fromStdString(list.dump())));
        QCOMPARE(reply.status(), 400);
        QCOMPARE(jsonText(answerOf(reply), "message"),
                 QStringLiteral("This page is from an older version of the program; reload it."));
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(store.allDevices, before);
    }

    void clientsShareOneServer()
    {
        test::LogCapture log;
        const quint16 port = *server().port();
        QVERIFY(kelzo::test::waitTask(server().start(WebConfigServer::kMcpClient, port)));
        QCOMPARE(server().clients(), (QStringList{QStringLiteral("ui"), QStringLiteral("mcp")}));
        QVERIFY(kelzo::test::waitTask(server().stop(WebConfigServer::kUiClient)));
        QVERIFY(log.contains(QStringLiteral("WebConfigServer still held by mcp — not stopping")));
        QCOMPARE(get(QStringLiteral("/status")).status(), 200);
        QVERIFY(!kelzo::test::waitTask(server().start(WebConfigServer::kUiClient, port + 1)));
        QVERIFY(log.contains(QStringLiteral("WebConfigServer already on %1; refusing bind to %2").arg(port).arg(port + 1)));
        QVERIFY(!kelzo::test::waitTask(server().stop(WebConfigServer::kMcpClient)));
        QCOMPARE(server().url(), QStringLiteral("Server stopped"));
        QCOMPARE(test::runCurl({QStringLiteral("http://127.0.0.1:%1/status").arg(port)}).status(), 0);
    }

    // Clients that send the right login and go at once, with a reset, many
    // at a time beside clients that wait: those that wait get their answer,
    // and the server goes on serving.
    void abortedAuthenticatedRequestsUnderLoad()
    {
        const QByteArray request = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic "
                                   + (kUser + u':' + kPassword).toUtf8().toBase64() + "\r\n\r\n";
        constexpr int kRounds = 4;
        constexpr int kLeaving = 8;
        constexpr int kStaying = 4;
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::unique_ptr<QTcpSocket>> sockets;
            for (int i = 0; i < kLeaving + kStaying; ++i) {
                sockets.push_back(std::make_unique<QTcpSocket>());
                sockets.back()->connectToHost(QHostAddress::LocalHost, *server().port());
            }
            QTRY_VERIFY(std::all_of(sockets.begin(), sockets.end(),
                                    [](const auto &socket) { return socket->state() == QAbstractSocket::ConnectedState; }));
            for (int i = 0; i < kLeaving + kStaying; ++i) {
                QTcpSocket &socket = *sockets[size_t(i)];
                socket.write(request);
                socket.flush();
                if (i >= kLeaving)
                    continue;
                // Gone with a reset, not a close: no linger.
                const linger reset{1, 0};
                ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                socket.abort();
            }
            QByteArray answers[kStaying];
            QTRY_VERIFY_WITH_TIMEOUT(std::all_of(std::begin(answers), std::end(answers), [&](QByteArray &answer) {
                                         QTcpSocket &socket = *sockets[size_t(kLeaving + (&answer - answers))];
                                         answer += socket.readAll();
                                         return answer.contains("\r\n\r\n");
                                     }),
                                     60000);
            for (const QByteArray &answer : answers)
                QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
        }
        QCOMPARE(get(QStringLiteral("/status")).status(), 200);
    }

    void failedBindIsReported()
    {
        kelzo::test::waitTask(server().stop(WebConfigServer::kUiClient));
        QTcpServer blocker;
        QVERIFY(blocker.listen(QHostAddress::AnyIPv4, 0));
        QVERIFY(!kelzo::test::waitTask(server().start(WebConfigServer::kUiClient, blocker.serverPort())));
        const Json status = server().statusJson();
        QCOMPARE(status["running"], Json(false));
        QCOMPARE(status["url"], Json("Failed to start server"));
        QVERIFY(status["port"].is_null());
        QVERIFY(server().clients().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWebConfigServer)
#include "tst_web_config_server.moc"
