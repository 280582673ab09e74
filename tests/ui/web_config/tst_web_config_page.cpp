/*
 * Drives the web configuration screen against a running server inside a restartable sandbox.
 * Building a page starts the server under the UI client name, and closing the page releases that
 * hold, so most checks read the server's state next to the page's labels and the stored
 * credentials. Tests that need the server's port read it back after the page or the agent has
 * started it, and cleanup releases both client names before the sandbox stops. The rendering test
 * builds no page: it hands devices and products to a static function and compares the HTML.
 */
#include "core/data/device_data.h"
#include "core/app/app_context.h"
#include "support/wait_task.h"
#include "core/web_config/web_config_server.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "core/data/app_data.h"
#include "core/web_config/web_config_credentials.h"
#include "core/web_config/web_config_stamp.h"
#include "support/ui/text_fit.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/web_config/web_config_page.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;

namespace {

DeviceItem device(const QString &tag, const QString &portnames, const QString &savemodes)
{
    Json map = Json::parse("{\"id\":3,\"ipaddr\":\"10.0.0.9\",\"modelid\":7190,\"kvId\":\"719\","
                           "\"displayName\":\"KV-719\",\"listorder\":0,\"modenamelist\":\"abc\"}");
    map["tag"] = tag;
    map["portnamelist"] = portnames;
    map["savemodelist"] = savemodes;
    return DeviceItem::fromMap(map);
}

ProductItem product(const QString &kvId, const QString &model, const QString &name)
{
    ProductItem p;
    p.kvId = kvId;
    p.modelName = model;
    p.displayName = name;
    return p;
}

// This machine as the network service reports it: a loopback, a wired and a
// wireless address.
class TwoLanNetworkInfo : public NetworkInfo
{
public:
    // The order counts: the status label is expected to list the wired address before the wireless
    // one, and to leave out the loopback entry.
    QList<InterfaceAddress> ipv4Addresses() const override
    {
        return {entry(QStringLiteral("lo"), QStringLiteral("127.0.0.1"), true),
                entry(QStringLiteral("eth0"), QStringLiteral("192.168.1.20"), false),
                entry(QStringLiteral("wlan0"), QStringLiteral("10.0.0.5"), false)};
    }
    std::optional<InterfaceAddress> wifiAddress() const override { return std::nullopt; }
    QHostAddress gateway() const override { return QHostAddress(QStringLiteral("192.168.1.1")); }

private:
    static InterfaceAddress entry(const QString &name, const QString &address, bool loopback)
    {
        InterfaceAddress a;
        a.interfaceName = name;
        a.address = QHostAddress(address);
        a.loopback = loopback;
        return a;
    }
};

} // namespace

// QObject has to stay the first base, because moc requires it under multiple inheritance.
class TestWebConfigPage : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT

    WebConfigServer &server() { return context().webConfig(); }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for each data row, so the four rows
    // of goesBack each get their own start and stop. The sandbox must be started first, as the
    // next line already works through its context.
    void init()
    {
        start();
        kelzo::test::waitTask(context().devices().initDatabase());
    }
    // Runs after a failed test too, where an early return may have left the server held. The
    // server runs for as long as one client holds it, so both names are released before the
    // sandbox goes away.
    void cleanup()
    {
        kelzo::test::waitTask(server().stop(WebConfigServer::kUiClient));
        kelzo::test::waitTask(server().stop(WebConfigServer::kMcpClient));
        stop();
    }

    void opensRunningAndStopsWhenClosed()
    {
        // The page lives on the heap so that the test can delete it midway and look at the server
        // afterwards.
        auto *page = new WebConfigPage(context(), 0);
        page->resize(480, 640);
        page->show();
        QVERIFY(server().isRunning());
        auto *status = page->findChild<QLabel *>(QStringLiteral("status"));
        // Reading the port is valid only while the server runs; the check above returns from the
        // test first if it does not.
        QCOMPARE(status->text(), page->browserUrls(*server().port()).join(u'\n'));
        // The wildcard address is something to listen on, not something a browser on another
        // machine can open, so it must not reach the label.
        QVERIFY(!status->text().contains(QStringLiteral("0.0.0.0")));
        QVERIFY(status->text().endsWith(QStringLiteral(":%1").arg(*server().port())));
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("serverButton"))->text(),
                 QStringLiteral("Terminate HTTP Server"));
        QVERIFY(server().homePageBuilder);
        // The template is polled for because it need not be there as soon as the page is shown.
        QTRY_VERIFY(page->state().htmlTemplate.contains(QStringLiteral("id=\"add-device\"")));
        test::saveScreenshot(page, QStringLiteral("web_config_page"));
        delete page;
        // Checked without waiting: the server has to be down by the time the page's destructor
        // returns.
        QVERIFY(!server().isRunning());
        // The builder is set while the page is open and must be gone with it, so that the server
        // keeps no callback from a closed page.
        QVERIFY(!server().homePageBuilder);
        QCOMPARE(server().url(), QStringLiteral("Server stopped"));
    }

    // Two clients share one server. The agent's client starts it, the page joins on the same port,
    // and the click on the button gives up only the page's hold. With mcp still holding, the
    // server runs on, the status names the holder and the button keeps its text.
    void agentKeepsItRunning()
    {
        QVERIFY(kelzo::test::waitTask(server().start(WebConfigServer::kMcpClient, 0)));
        WebConfigPage page(context(), *server().port());
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its comma into another macro argument.
        QCOMPARE(server().clients(), (QStringList{QStringLiteral("mcp"), QStringLiteral("ui")}));
        auto *button = page.findChild<QPushButton *>(QStringLiteral("serverButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(server().isRunning());
        QCOMPARE(page.state().statusText, server().url().value() + QStringLiteral(" (still held by mcp)"));
        QCOMPARE(button->text(), QStringLiteral("Terminate HTTP Server"));
    }

    // Listening on every address, the screen lists where a browser can reach
    // it and says that credentials come first; Enter stores them.
    void showsReachableAddressesAndWhatToSetFirst()
    {
        applyTheme(*qApp);
        // Registered before the page is built, so that its status text is made from these
        // addresses and not from those of the machine running the test.
        context().platform().registerService<NetworkInfo>(QStringLiteral("network_info"),
                                                          std::make_shared<TwoLanNetworkInfo>());
        WebConfigPage page(context(), 0);
        page.resize(640, 560);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const quint16 port = *server().port();
        auto *status = page.findChild<QLabel *>(QStringLiteral("status"));
        // A single arg() call fills both places, since QString replaces every occurrence of the
        // lowest numbered marker.
        QCOMPARE(status->text(), QStringLiteral("http://192.168.1.20:%1\nhttp://10.0.0.5:%1").arg(port));
        auto *hint = page.findChild<QLabel *>(QStringLiteral("setupHint"));
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text().contains(QStringLiteral("user name and password")));
        test::saveScreenshot(&page, QStringLiteral("web_config_page_first_use"));

        auto *user = page.findChild<QLineEdit *>(QStringLiteral("user"));
        auto *password = page.findChild<QLineEdit *>(QStringLiteral("password"));
        QTest::keyClicks(user, QStringLiteral("installer"));
        QTest::keyClicks(password, QStringLiteral("s3cret-pass"));
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(webconfig::hasStoredCredentials(context().settings()));
        QCOMPARE(webconfig::storedUsername(context().settings()), QStringLiteral("installer"));
        QVERIFY(!hint->isVisible());
        // The password must not stay readable in the field once it is stored.
        QVERIFY(password->text().isEmpty());
        // The note says so, whole, at the widths a window has.
        auto *note = page.findChild<QLabel *>(QStringLiteral("credentialsNote"));
        QCOMPARE(note->text(), QStringLiteral("Credentials saved. Browsers must give them from now on."));
        for (QSize size : {QSize(640, 560), QSize(800, 600), QSize(1280, 800)}) {
            page.resize(size);
            // Lets the layout finish at the new size; measuring the text before that would test
            // the previous geometry.
            test::settle(&page);
            KELZO_VERIFY_TEXT_FITS(&page);
            test::saveScreenshot(&page, QStringLiteral("web_config_credentials_saved_%1x%2").arg(size.width()).arg(size.height()));
        }
    }

    // The screen is left like any page: its back control, Escape, Alt+Left
    // and the mouse's back button; leaving stops the server.
    void goesBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("back control") << "control";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+Left") << "altLeft";
        QTest::newRow("mouse back button") << "mouse";
    }
    void goesBack()
    {
        QFETCH(QString, way);
        applyTheme(*qApp);
        MainWindow window(context());
        // Replaces the builder for this route so that the page opens with port 0, like the other
        // tests, whatever the usual builder would pass.
        window.navigator()->overrideBuilder(QStringLiteral("/WebConfigPage"), [](AppContext &c, const QVariantMap &) {
            return new WebConfigPage(c, 0);
        });
        window.resize(800, 600);
        window.show();
        // Keyboard focus needs an active window, and the key rows below depend on it.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *page = qobject_cast<WebConfigPage *>(window.navigator()->pushNamed(QStringLiteral("WebConfigPage")));
        QVERIFY(page);
        QVERIFY(server().isRunning());
        QVERIFY(page->backButton()->isVisible());
        auto *user = page->findChild<QLineEdit *>(QStringLiteral("user"));
        // Focus is put in a text field on purpose: a line edit handles many keys itself, and
        // Escape and Alt+Left must still leave the page from there.
        user->setFocus();
        // The text in the data row picks the action, and whatever is not one of the three named
        // here falls through to the mouse button. A new row therefore needs its own branch.
        if (way == QLatin1String("control"))
            QTest::mouseClick(page->backButton(), Qt::LeftButton);
        else if (way == QLatin1String("escape"))
            QTest::keyClick(user, Qt::Key_Escape);
        else if (way == QLatin1String("altLeft"))
            QTest::keyClick(user, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(page->body(), Qt::BackButton);
        // A depth of 1 means only the window's first page is left. That is checked at once, while
        // the server's stop is polled for, as it may need the event loop to run.
        QCOMPARE(window.navigator()->depth(), 1);
        QTRY_VERIFY(!server().isRunning());
    }

    void rendersListsAsPlainText()
    {
        // The lists appear in the row as lengths: 250 characters of port names give 250, the mode
        // names "abc" give 3, and the empty save mode list gives an empty cell, not 0. The tag
        // holds markup so that the row shows whether it gets escaped.
        const DeviceItem rack = device(QStringLiteral("<b>Rack</b> & Co"), QString(250, u'x'), QString());
        // A product list marker is appended to the built-in template so that the options are sure
        // to be rendered somewhere the checks below can find them.
        const QString rendered = WebConfigPage::renderHomePage(
            WebConfigPage::builtInTemplate() + QStringLiteral("<select>%%productList%%</select>"), {rack},
            {product(QStringLiteral("-2"), QStringLiteral("Shortcut"), QStringLiteral("Web link")),
             product(QStringLiteral("719"), QStringLiteral("M1"), QStringLiteral("Matrix"))},
            QSizeF(800, 600.5));
        // The row carries the stamp of the device's entry in "/devices".
        const QString stamp = jsonText(webconfig::givenOutEntry(rack), "kelzoStamp");
        // The stamp is the device id, a colon and sixteen lowercase hex digits; on a mismatch the
        // message prints the stamp itself.
        QVERIFY2(QRegularExpression(QStringLiteral("^3:[0-9a-f]{16}$")).match(stamp).hasMatch(), qPrintable(stamp));
        QVERIFY(rendered.contains(QStringLiteral("<tr data-kelzo-stamp=\"%1\">").arg(stamp) + QStringLiteral(
            "<td>3</td><td>719</td><td>KV-719</td><td>&lt;b&gt;Rack&lt;/b&gt; &amp; Co</td><td>10.0.0.9</td>"
            "<td>250</td><td>3</td><td></td></tr>")));
        // Sizes are written with two decimals and the height first, so 600.5 becomes 600.50.
        QVERIFY(rendered.contains(QStringLiteral("Screen size: Height: 600.50px, Width: 800.00px")));
        // The entry with id -2 is labelled by its display name alone. An ordinary product such as
        // 719 gets KV- and its id, then the model, then the display name.
        QVERIFY(rendered.contains(QStringLiteral("<option value=\"-2\">Web link</option>")));
        QVERIFY(rendered.contains(QStringLiteral("<option value=\"719\">KV-719 M1 Matrix</option>")));
        // No marker may survive, whether from the built-in template or from the appended list.
        QVERIFY(!rendered.contains(QStringLiteral("%%")));
    }
};

QTEST_MAIN(TestWebConfigPage)
#include "tst_web_config_page.moc"
