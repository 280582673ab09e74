// A real browser (Debian's headless chromium) against the web configuration
// server while its page is open: driven over the DevTools protocol, on
// loopback only.
#include "core/data/device_data.h"
#include "support/wait_task.h"
#include "core/data/product_data.h"
#include "core/web_config/web_config_credentials.h"
#include "core/web_config/web_config_server.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/web_config/web_config_page.h"

#include <QCoro/QCoroTask>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

using namespace kelzo;

namespace {

// The same pair is stored in the server's settings by initTestCase and handed to the browser's
// login challenge by DevTools::onMessage, so the two ends match only while both read these
// constants.
const QString kUser = QStringLiteral("installer");
const QString kPassword = QStringLiteral("browser pass");

// One DevTools connection: commands wait for their answer; paused requests
// are let through and HTTP authentication is answered as the test decides.
class DevTools : public QObject
{
public:
    // Read at each challenge, so a test can switch it during a connection. While it is false the
    // login is cancelled and the 401 itself reaches the page.
    bool provideCredentials = false;
    int authChallenges = 0;
    // Answers of "/submit" paused on their way in are failed: the server has
    // the list, the page never hears back.
    bool loseSubmitAnswers = false;
    // The texts of the page's alerts, each accepted.
    QStringList dialogs;
    // Address and status of each response in order of arrival, filled only once Network.enable has
    // been called. Clear it before an action whose answer is awaited, or an older entry with the
    // same address and status satisfies the wait.
    QList<QPair<QString, int>> responses;

    // The handler is connected before the socket opens, so no early message is missed. Call it
    // once per object: a second call would connect onMessage again and handle each message twice.
    // The member function connection works without Q_OBJECT, which this class does not have.
    bool open(const QString &url)
    {
        connect(&m_socket, &QWebSocket::textMessageReceived, this, &DevTools::onMessage);
        m_socket.open(QUrl(url));
        return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    void close() { m_socket.close(); }

    // Sends under a fresh id and runs the event loop until onMessage has filed the reply with that
    // id. Events keep being handled meanwhile, so paused requests, logins and alerts are answered
    // even while a command waits. After 20 seconds without a reply the result holds "error" and no
    // "result", which is why callers test contains("result").
    Json call(const QString &method, const Json &params = Json::object())
    {
        const int id = ++m_nextId;
        send(id, method, params);
        if (!QTest::qWaitFor([&] { return m_replies.contains(id); }, 20000))
            return Json{{"error", "no answer to " + method.toStdString()}};
        return m_replies.take(id);
    }
    // Runs the expression in the page and returns its value as JSON. With awaitPromise a
    // fetch(...).then(...) chain yields its final value and not the promise. A missing reply or an
    // undefined value gives a null Json, so check the type before calling get.
    Json evaluate(const QString &expression)
    {
        const Json reply = call(QStringLiteral("Runtime.evaluate"),
                                Json{{"expression", expression.toStdString()}, {"returnByValue", true},
                                     {"awaitPromise", true}});
        return reply.contains("result") ? reply["result"]["result"].value("value", Json()) : Json();
    }

private:
    // Does not wait for a reply, which lets onMessage use it without starting a nested event loop
    // inside the handler.
    void send(int id, const QString &method, const Json &params)
    {
        m_socket.sendTextMessage(
            QString::fromStdString(Json{{"id", id}, {"method", method.toStdString()}, {"params", params}}.dump()));
    }
    // Sorts what arrives: a message with an id answers a command, one without is an event. Text
    // that does not parse is dropped, since the parser is told to return a discarded value and not
    // to throw.
    void onMessage(const QString &text)
    {
        const Json message = Json::parse(text.toStdString(), nullptr, false);
        if (message.is_discarded())
            return;
        if (message.contains("id")) {
            // Replies to the commands this handler sends land here too and stay in the hash,
            // because only call takes entries out.
            m_replies.insert(message["id"].get<int>(), message);
            return;
        }
        const std::string method = message.value("method", std::string());
        const Json params = message.value("params", Json::object());
        if (method == "Fetch.requestPaused") {
            // The status code is present only when a request is paused at its response stage, so
            // with the flag set the outgoing request still goes through and just the answer is
            // failed. That stage is reached only if the test registered a Response pattern with
            // Fetch.enable. Every paused request needs one of these two commands, or it stays held
            // and the page waits on it.
            if (loseSubmitAnswers && params.contains("responseStatusCode"))
                send(++m_nextId, QStringLiteral("Fetch.failRequest"),
                     Json{{"requestId", params["requestId"]}, {"errorReason", "ConnectionClosed"}});
            else
                send(++m_nextId, QStringLiteral("Fetch.continueRequest"), Json{{"requestId", params["requestId"]}});
        } else if (method == "Fetch.authRequired") {
            ++authChallenges;
            Json answer = provideCredentials
                              ? Json{{"response", "ProvideCredentials"},
                                     {"username", kUser.toStdString()},
                                     {"password", kPassword.toStdString()}}
                              : Json{{"response", "CancelAuth"}};
            // The challenge must be answered in either case, because the request stays paused
            // until it is.
            send(++m_nextId, QStringLiteral("Fetch.continueWithAuth"),
                 Json{{"requestId", params["requestId"]}, {"authChallengeResponse", answer}});
        } else if (method == "Page.javascriptDialogOpening") {
            dialogs << QString::fromStdString(params.value("message", std::string()));
            // An open alert blocks the page's script, so a later evaluate would get no reply until
            // the dialog is accepted.
            send(++m_nextId, QStringLiteral("Page.handleJavaScriptDialog"), Json{{"accept", true}});
        } else if (method == "Network.responseReceived") {
            responses.append({QString::fromStdString(params["response"].value("url", std::string())),
                              params["response"].value("status", 0)});
        }
    }

    QWebSocket m_socket;
    // Shared by call and the commands sent from onMessage, so an id is not used twice on one
    // connection and a reply cannot be taken for another's.
    int m_nextId = 0;
    QHash<int, Json> m_replies;
};

} // namespace

// One browser, one server context and one device store serve all the tests here. Devices are never
// removed, so what one test or data row stores is still there for the next, and the tests depend
// on their order of declaration.
class TestWebConfigBrowser : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::TestRoot> m_root;
    // Built on the path of m_root, so it has to be released before that directory object.
    std::unique_ptr<test::Sandbox> m_sandbox;
    // The browser's own user data directory. Chromium also writes the DevToolsActivePort file
    // here, which devToolsBase reads.
    QTemporaryDir m_profile;
    QTemporaryDir m_downloads;
    QProcess m_chromium;

    QString devToolsBase()
    {
        QString port;
        QString path;
        const bool found = QTest::qWaitFor(
            [&] {
                QFile file(m_profile.path() + QStringLiteral("/DevToolsActivePort"));
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
                // The file may be seen before both lines are written; returning false polls again
                // instead of using half an address.
                if (lines.size() < 2)
                    return false;
                port = lines.at(0).trimmed();
                path = lines.at(1).trimmed();
                return true;
            },
            20000);
        return !found ? QString() : QStringLiteral("ws://127.0.0.1:%1").arg(port) + u'|' + path;
    }

    bool navigate(DevTools &page, const QString &url)
    {
        // The old document carries a mark: going to the address it shows already
        // waits for the new document instead of returning at once (and the new
        // one's load then cutting short what the test does next).
        page.evaluate(QStringLiteral("window.kelzoLeft = true; window.location.href = '%1'").arg(url));
        return QTest::qWaitFor(
            [&] {
                const Json state = page.evaluate(
                    QStringLiteral("location.href + '|' + document.readyState + '|' + (window.kelzoLeft === true)"));
                // While documents are being swapped the evaluation may give no string; that counts
                // as not there yet and the wait goes on.
                return state.is_string()
                       && state.get<std::string>() == (url + QStringLiteral("|complete|false")).toStdString();
            },
            15000);
    }

    // A new tab of the browser with its traffic watched, logins answered and
    // alerts accepted.
    bool openTab(DevTools &browser, DevTools &page)
    {
        // The caller still has to set provideCredentials on the page, as it starts out false.
        const QStringList endpoint = devToolsBase().split(u'|');
        if (endpoint.size() != 2 || !browser.open(endpoint.at(0) + endpoint.at(1)))
            return false;
        // The browser connection creates the tab, and the id it returns forms the address of the
        // tab's own socket. Both connections stay open until the test closes them.
        const Json target = browser.call(QStringLiteral("Target.createTarget"), Json{{"url", "about:blank"}});
        const std::string targetId = target["result"].value("targetId", std::string());
        // Each step runs only if the one before succeeded. Network.enable brings the responses,
        // Page.enable the alerts, and Fetch.enable pauses requests and, through
        // handleAuthRequests, reports login challenges to onMessage.
        return !targetId.empty()
               && page.open(endpoint.at(0) + QStringLiteral("/devtools/page/") + QString::fromStdString(targetId))
               && page.call(QStringLiteral("Network.enable")).contains("result")
               && page.call(QStringLiteral("Page.enable")).contains("result")
               && page.call(QStringLiteral("Fetch.enable"), Json{{"handleAuthRequests", true}}).contains("result");
    }
    // Fills the page's text area and presses its Submit button.
    static void submitText(DevTools &page, const QString &text)
    {
        page.responses.clear();
        // Dumping the text as a JSON string gives a quoted script literal with quotes and line
        // breaks escaped, so %1 stands without quotes of its own. The button is clicked because a
        // form's submit() would not raise the submit event the page can handle.
        page.evaluate(QStringLiteral("(() => { document.getElementById('data').value = %1;"
                                     " document.querySelector('#submit-form button').click(); return true; })()")
                          .arg(QString::fromStdString(Json(text.toStdString()).dump())));
    }
    // An element that is not there gives an empty string and no failure, so this can be polled
    // while the page is still changing.
    static QString shownAnswer(DevTools &page)
    {
        const Json text = page.evaluate(QStringLiteral("document.getElementById('submit-result').textContent"));
        return text.is_string() ? text.get<QString>() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        // Skipping here leaves m_root and m_sandbox null, which cleanupTestCase allows for.
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (Debian package chromium)");
        m_root = std::make_unique<test::TestRoot>();
        m_sandbox = std::make_unique<test::Sandbox>(m_root->path());
        kelzo::test::waitTask(m_sandbox->context().devices().initDatabase());
        // The catalogue has to be loaded before the tests run: they take their product from
        // allProducts, and the page's product choice is expected to be filled.
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().catalog().getAllProduct()));
        QVERIFY(webconfig::storeCredentials(m_sandbox->context().settings(), kUser, kPassword));

        m_chromium.setProgram(chromium);
        // Port 0 lets the system pick a free port, which is then read back from the profile
        // directory. The separate user data directory keeps this instance apart from any other
        // chromium profile on the machine.
        m_chromium.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                 QStringLiteral("--disable-gpu"), QStringLiteral("--disable-background-networking"),
                                 QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                                 QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + m_profile.path(),
                                 QStringLiteral("--remote-debugging-address=127.0.0.1"),
                                 QStringLiteral("--remote-debugging-port=0"), QStringLiteral("about:blank")});
        m_chromium.setStandardOutputFile(QProcess::nullDevice());
        m_chromium.setStandardErrorFile(QProcess::nullDevice());
        m_chromium.start();
        QVERIFY(m_chromium.waitForStarted());
    }
    void cleanupTestCase()
    {
        // Asks politely first and kills after five seconds. The second wait lets the process end
        // before its profile directory is removed.
        if (m_chromium.state() != QProcess::NotRunning) {
            m_chromium.terminate();
            if (!m_chromium.waitForFinished(5000))
                m_chromium.kill();
            m_chromium.waitForFinished(5000);
        }
        // The server is stopped and awaited while the context that owns it still exists.
        if (m_sandbox)
            kelzo::test::waitTask(m_sandbox->context().webConfig().stop(WebConfigServer::kUiClient));
        m_sandbox.reset();
        m_root.reset();
    }

    void browserListsDownloadsAndAdds()
    {
        // The angle brackets in the tag are there for the table check below: put into the page
        // unescaped, "<A>" would be parsed as an element and vanish from the cell's text.
        Json stored = Json::parse("{\"id\":-1,\"ipaddr\":\"192.168.1.20\",\"username\":\"admin\",\"modelid\":7190,"
                                  "\"kvId\":\"719\",\"displayName\":\"KV-719\",\"listorder\":0,\"tag\":\"Rack <A>\","
                                  "\"password\":\"pw\"}");
        DeviceItem device = DeviceItem::fromMap(stored);
        QVERIFY(kelzo::test::waitTask(m_sandbox->context().devices().insertDevice(device)));

        // The server comes up through this page object, with no start call in the test, so it has
        // to stay alive until the browser steps are done. The port is read only after isRunning
        // holds.
        WebConfigPage webPage(m_sandbox->context(), 0);
        webPage.resize(800, 600);
        QTRY_VERIFY(m_sandbox->context().webConfig().isRunning());
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(*m_sandbox->context().webConfig().port());

        const QStringList endpoint = devToolsBase().split(u'|');
        QVERIFY2(endpoint.size() == 2, "chromium did not open its DevTools port");
        DevTools browser;
        QVERIFY(browser.open(endpoint.at(0) + endpoint.at(1)));
        // Set on the browser connection. It directs the download below into the temporary
        // directory, where the test looks for devices.json.
        QVERIFY(browser.call(QStringLiteral("Browser.setDownloadBehavior"),
                             Json{{"behavior", "allow"}, {"downloadPath", m_downloads.path().toStdString()}})
                    .contains("result"));
        const Json target = browser.call(QStringLiteral("Target.createTarget"), Json{{"url", "about:blank"}});
        const std::string targetId = target["result"].value("targetId", std::string());
        QVERIFY(!targetId.empty());

        DevTools page;
        QVERIFY(page.open(endpoint.at(0) + QStringLiteral("/devtools/page/") + QString::fromStdString(targetId)));
        QVERIFY(page.call(QStringLiteral("Network.enable")).contains("result"));
        // Page.enable is not called yet, so alerts are not reported to onMessage until it is,
        // further down.
        QVERIFY(page.call(QStringLiteral("Fetch.enable"), Json{{"handleAuthRequests", true}}).contains("result"));

        // Without credentials the server answers 401.
        page.evaluate(QStringLiteral("window.location.href = '%1/devices'").arg(origin));
        // The wait is on the recorded response because setting the address returns before anything
        // is loaded. With provideCredentials still false the challenge is cancelled, so the 401
        // shows up here.
        QTRY_VERIFY_WITH_TIMEOUT(page.responses.contains({origin + QStringLiteral("/devices"), 401}), 15000);
        QVERIFY(page.authChallenges > 0);

        // With them the page lists the devices.
        page.provideCredentials = true;
        QVERIFY(navigate(page, origin + u'/'));
        // Exactly one row, as only the device inserted above is stored so far. This holds because
        // this test runs before the one that adds more.
        QCOMPARE(page.evaluate(QStringLiteral("document.querySelectorAll('#device-rows tr').length")), Json(1));
        QCOMPARE(page.evaluate(QStringLiteral("document.querySelector('#device-rows td:nth-child(4)').textContent")),
                 Json("Rack <A>"));
        QVERIFY(page.evaluate(QStringLiteral("document.querySelectorAll('#kvid option').length")).get<int>() > 1);

        // The download link saves the list, passwords hidden.
        page.evaluate(QStringLiteral("(() => { const a = document.getElementById('download-devices');"
                                     " a.removeAttribute('target'); a.click(); return true; })()"));
        const QString saved = m_downloads.path() + QStringLiteral("/devices.json");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 15000);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json list = Json::parse(file.readAll().toStdString());
        QCOMPARE(jsonText(list[0], "tag"), QStringLiteral("Rack <A>"));
        // The device was stored with the password "pw", so the mask shows that the real one is not
        // written to the file.
        QCOMPARE(jsonText(list[0], "password"), QStringLiteral("***"));

        // The add form posts a new device.
        const ProductItem product = m_sandbox->context().catalog().allProducts.value(1);
        QVERIFY(navigate(page, origin + u'/'));
        // Calling submit() on the form posts it directly, without a submit event. The ampersand in
        // the tag checks the form encoding: sent raw, it would split the field in two.
        page.evaluate(QStringLiteral("(() => { document.getElementById('kvid').value = '%1';"
                                     " document.getElementById('tag').value = 'Living Room & Co';"
                                     " document.getElementById('ipaddr').value = '10.1.2.3';"
                                     " document.getElementById('add-device').submit(); return true; })()")
                          .arg(product.kvId));
        // Looks for the tag first and then compares the address, so a device stored with the right
        // name but a wrong address does not count.
        auto added = [this] {
            for (const DeviceItem &d : m_sandbox->context().devices().allDevices)
                if (d.tag.get() == QLatin1String("Living Room & Co"))
                    return d.ipaddr.get() == QLatin1String("10.1.2.3");
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(added(), 15000);
        // Searching the dumped JSON works because the sentence holds no character that JSON would
        // escape. A null result while the page changes dumps as "null" and is polled again.
        QTRY_VERIFY_WITH_TIMEOUT(page.evaluate(QStringLiteral("document.body.innerText")).dump().find(
                                     "Device added successfully.")
                                     != std::string::npos,
                                 15000);

        // A list pasted into the page and refused stays in the text area,
        // with the reason beside it; the page is not reloaded.
        QVERIFY(page.call(QStringLiteral("Page.enable")).contains("result"));
        QVERIFY(navigate(page, origin + u'/'));
        // This is the list as the browser read it. It must be fetched before the agent's update
        // below, since the conflict depends on the store changing after the reading.
        const Json fetched = page.evaluate(QStringLiteral("fetch('/devices').then(r => r.text())"));
        QVERIFY(fetched.is_string());
        Json listed = Json::parse(fetched.get<std::string>());
        DeviceData &store = m_sandbox->context().devices();
        Json agent = store.allDevices.first().toMap();
        const qint64 id = agent["id"].get<qint64>();
        agent["tag"] = "Renamed by the agent";
        QVERIFY(kelzo::test::waitTask(store.updateDeviceFromMap(id, agent)));
        // The same device now has one new tag in the store and another in the pasted list, and the
        // server is expected to refuse that with 409.
        for (Json &entry : listed)
            if (entry["id"] == id)
                entry["tag"] = "Renamed in the browser";
        // Does what submitText does and also marks the window. A reload would replace the window
        // object and lose the mark, so finding it later proves that the page stayed.
        const auto paste = [&page](const QString &text) {
            page.responses.clear();
            page.evaluate(QStringLiteral("(() => { window.kelzoStayed = true; document.getElementById('data').value = %1;"
                                         " document.querySelector('#submit-form button').click(); return true; })()")
                              .arg(QString::fromStdString(Json(text.toStdString()).dump())));
        };
        const QString pasted = QString::fromStdString(listed.dump(2));
        paste(pasted);
        QTRY_VERIFY_WITH_TIMEOUT(page.responses.contains({origin + QStringLiteral("/submit"), 409}), 15000);
        const QString refusal = QStringLiteral("Device %1 (Renamed in the browser) changed since this list was read; "
                                               "get the list again and make the change there.")
                                    .arg(id);
        // Polled, because the page writes the answer into its element some time after the response
        // has been recorded.
        QTRY_COMPARE_WITH_TIMEOUT(page.evaluate(QStringLiteral("document.getElementById('submit-result').textContent")),
                                  Json(refusal.toStdString()), 15000);
        QCOMPARE(page.evaluate(QStringLiteral("window.kelzoStayed === true")), Json(true));
        QCOMPARE(page.evaluate(QStringLiteral("document.getElementById('data').value")), Json(pasted.toStdString()));
        QVERIFY(!page.dialogs.isEmpty());
        QVERIFY(page.dialogs.last().startsWith(QStringLiteral("Response: ")));
        // The refused list left the agent's tag in place.
        QCOMPARE(store.allDevices.first().tag.get(), QStringLiteral("Renamed by the agent"));

        // A list applied while an entry the user left as read was changed
        // since: the edit lands, and the page names that entry under the
        // answer and stays, the text now the list as stored.
        QVERIFY(navigate(page, origin + u'/'));
        // A fresh reading, now with the tag "Renamed by the agent". The second agent update comes
        // after it, so this entry is out of date in the list but not edited by the user.
        const Json fetchedAgain = page.evaluate(QStringLiteral("fetch('/devices').then(r => r.text())"));
        QVERIFY(fetchedAgain.is_string());
        listed = Json::parse(fetchedAgain.get<std::string>());
        agent = store.allDevices.first().toMap();
        agent["tag"] = "Renamed by the agent again";
        QVERIFY(kelzo::test::waitTask(store.updateDeviceFromMap(id, agent)));
        qint64 other = -1;
        // Two devices exist by now, so this picks the one added through the form. Only that entry
        // is edited; the other is sent back exactly as read.
        for (Json &entry : listed)
            if (entry["id"] != id) {
                other = entry["id"].get<qint64>();
                entry["tag"] = "Living Room renamed";
            }
        const QString pastedAgain = QString::fromStdString(listed.dump(2));
        paste(pastedAgain);
        QTRY_VERIFY_WITH_TIMEOUT(page.responses.contains({origin + QStringLiteral("/submit"), 200}), 15000);
        // The note names the device by the tag in the submitted list, "Renamed by the agent", not
        // by the newer one in the store.
        const QString told = QStringLiteral("Database updated successfully.\nDevice %1 (Renamed by the agent) changed "
                                            "since this list was read and was left as it is stored.")
                                 .arg(id);
        QTRY_COMPARE_WITH_TIMEOUT(page.evaluate(QStringLiteral("document.getElementById('submit-result').textContent")),
                                  Json(told.toStdString()), 15000);
        QCOMPARE(page.evaluate(QStringLiteral("window.kelzoStayed === true")), Json(true));
        const Json storedNow = page.evaluate(QStringLiteral("fetch('/devices').then(r => r.json())"));
        // Both sides are compared as parsed JSON, so indentation in the text area does not matter.
        QTRY_COMPARE_WITH_TIMEOUT(page.evaluate(QStringLiteral("JSON.parse(document.getElementById('data').value)")),
                                  storedNow, 15000);
        // The list is fetched again before the check: the edited device has the browser's tag and
        // the other one keeps the agent's latest.
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        for (const DeviceItem &d : std::as_const(store.allDevices))
            QCOMPARE(d.tag.get(), d.id.get() == other ? QStringLiteral("Living Room renamed")
                                                      : QStringLiteral("Renamed by the agent again"));
        page.close();
        browser.close();
    }

    // A list that landed is not added again from the page: after a success
    // with notes the text area holds the list as stored now, so pressing
    // Submit again adds nothing; a new entry the page added (also one whose
    // answer was lost on the way) submitted again is named and not sent.
    void aLandedListIsNotAddedTwice_data()
    {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<bool>("answerLost");
        // Each row has its own address because the store is shared between rows; a count of 1 for
        // that address then says something about this row alone.
        QTest::addColumn<QString>("address");
        QTest::newRow("shipped page, pressed again") << false << false << "10.5.0.1";
        QTest::newRow("shipped page, its answer lost") << false << true << "10.5.0.2";
        QTest::newRow("built-in page, pressed again") << true << false << "10.5.0.3";
        QTest::newRow("built-in page, its answer lost") << true << true << "10.5.0.4";
    }
    void aLandedListIsNotAddedTwice()
    {
        QFETCH(bool, builtIn);
        QFETCH(bool, answerLost);
        QFETCH(QString, address);
        DeviceData &store = m_sandbox->context().devices();
        const ProductItem product = m_sandbox->context().catalog().allProducts.value(1);
        DeviceItem listedDevice = DeviceItem::fromMap(
            Json{{"id", -1}, {"ipaddr", "192.168.7.1"}, {"username", "admin"}, {"modelid", product.id}, {"kvId", product.kvId},
                 {"displayName", product.displayName}, {"listorder", 0}, {"tag", "Listed"}, {"password", ""}});
        // The insert starts from id -1; the update further down uses the id that listedDevice
        // holds afterwards.
        QVERIFY(kelzo::test::waitTask(store.insertDevice(listedDevice)));
        // Counts in the list held in memory, so await getAllDevice first. A result of 2 would mean
        // the entry was added twice.
        const auto storedWithAddress = [&store, &address] {
            return std::count_if(store.allDevices.cbegin(), store.allDevices.cend(),
                                 [&address](const DeviceItem &d) { return d.ipaddr.get() == address; });
        };

        WebConfigPage webPage(m_sandbox->context(), 0);
        webPage.resize(800, 600);
        QTRY_VERIFY(m_sandbox->context().webConfig().isRunning());
        WebConfigServer &server = m_sandbox->context().webConfig();
        // Replaced before navigate, as that is what requests the home page. The builder reads the
        // current devices and products each time it is called.
        if (builtIn)
            server.homePageBuilder = [this]() -> std::optional<QString> {
                return WebConfigPage::renderHomePage(WebConfigPage::builtInTemplate(),
                                                     m_sandbox->context().devices().allDevices,
                                                     m_sandbox->context().catalog().allProducts, QSizeF(800, 600));
            };
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(*server.port());
        DevTools browser;
        DevTools page;
        QVERIFY(openTab(browser, page));
        page.provideCredentials = true;
        QVERIFY(navigate(page, origin + u'/'));
        // Only the built-in page lacks the add form, so this confirms that the row is testing the
        // page it names.
        QCOMPARE(page.evaluate(QStringLiteral("document.getElementById('add-device') === null")), Json(builtIn));

        // The list as read, one entry of it changed by the agent since (a
        // note), and a new entry.
        const Json fetched = page.evaluate(QStringLiteral("fetch('/devices').then(r => r.text())"));
        QVERIFY(fetched.is_string());
        Json list = Json::parse(fetched.get<std::string>());
        // Updated after the list was fetched and left untouched in that list, so the submission is
        // expected to succeed with a note rather than be refused.
        Json agent = listedDevice.toMap();
        agent["tag"] = "Listed, renamed by the agent";
        QVERIFY(kelzo::test::waitTask(store.updateDeviceFromMap(listedDevice.id.get(), agent)));
        // The entry has no id, which marks it as new. The same text is sent again at the end,
        // still without one.
        list.push_back(Json{{"tag", "Added from the page"}, {"ipaddr", address}, {"username", "admin"},
                            {"modelid", product.id}, {"kvId", product.kvId}, {"displayName", product.displayName},
                            {"listorder", 0}});
        const QString pasted = QString::fromStdString(list.dump(2));

        if (answerLost) {
            page.loseSubmitAnswers = true;
            // Two patterns are needed: requests pause on their way out as before, and "/submit"
            // also pauses when its answer arrives. Without the second, loseSubmitAnswers would
            // have nothing to act on.
            QVERIFY(page.call(QStringLiteral("Fetch.enable"),
                              Json{{"handleAuthRequests", true},
                                   {"patterns", Json::array({Json{{"urlPattern", "*"}, {"requestStage", "Request"}},
                                                             Json{{"urlPattern", "*/submit"}, {"requestStage", "Response"}}})}})
                        .contains("result"));
            // Remembers the count so that an alert from before this submission is not taken for
            // its error.
            const qsizetype dialogs = page.dialogs.size();
            submitText(page, pasted);
            QTRY_VERIFY_WITH_TIMEOUT(page.dialogs.size() > dialogs && page.dialogs.last().startsWith(QStringLiteral("Error: ")),
                                     15000);
            QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
            // The page reported an error, yet the device is stored once: the list arrived and only
            // its answer was lost.
            QCOMPARE(storedWithAddress(), 1);
            page.loseSubmitAnswers = false;
            // Enabling again without patterns goes back to pausing requests only, so the next
            // answers reach the page.
            QVERIFY(page.call(QStringLiteral("Fetch.enable"), Json{{"handleAuthRequests", true}}).contains("result"));
        } else {
            submitText(page, pasted);
            QTRY_VERIFY_WITH_TIMEOUT(page.responses.contains({origin + QStringLiteral("/submit"), 200}), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(shownAnswer(page).contains(QLatin1String("was left as it is stored")), 15000);
            // The text area holds the list as stored now, the new entry with its id and stamp.
            const Json storedNow = page.evaluate(QStringLiteral("fetch('/devices').then(r => r.json())"));
            QTRY_COMPARE_WITH_TIMEOUT(page.evaluate(QStringLiteral("JSON.parse(document.getElementById('data').value)")),
                                      storedNow, 15000);
            // Checked again after the text area was refilled: replacing the text must not wipe the
            // note.
            QVERIFY(shownAnswer(page).contains(QLatin1String("was left as it is stored")));
            QTRY_VERIFY_WITH_TIMEOUT(page.evaluate(QStringLiteral("document.querySelector('#device-rows').textContent"))
                                         .dump()
                                         .find(address.toStdString())
                                         != std::string::npos,
                                     15000);
            // Submit pressed again sends that list: nothing is added.
            page.responses.clear();
            // Only the button is pressed, so what goes out is the text the page put there itself,
            // in which the new device already has its id.
            page.evaluate(QStringLiteral("document.querySelector('#submit-form button').click()"));
            QTRY_VERIFY_WITH_TIMEOUT(page.responses.contains({origin + QStringLiteral("/submit"), 200}), 15000);
            QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
            QCOMPARE(storedWithAddress(), 1);
        }

        // The same text once more: the entry the page added is named, not sent again.
        submitText(page, pasted);
        // The wait is on the page's own message and not on a response, since the entry is not
        // supposed to be sent.
        QTRY_VERIFY_WITH_TIMEOUT(shownAnswer(page).contains(QLatin1String("was already added from this page")), 15000);
        QVERIFY(kelzo::test::waitTask(store.getAllDevice()));
        QCOMPARE(storedWithAddress(), 1);
        page.close();
        browser.close();
    }
};

// The moc file is included at the end because the class with Q_OBJECT is declared in this source
// file and not in a header; without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestWebConfigBrowser)
#include "tst_web_config_browser.moc"
