// The web shortcut end to end: added from the catalog's form, opened from the
// home list and from its own page, each opening handing the address to the
// system's URL handler once.
#include "platform/linux_services.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page_web_link.h"
#include "ui/devices/web_shortcut/main_page.h"
#include "support/log_capture.h"
#include "support/ui/home_rows.h"

#include <QDesktopServices>
#include <QScopeGuard>

using namespace kelzo;

namespace {

// Stands in for the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

web_shortcut::MainPage *openShortcutPage(test::AddEditFixture &f, const DeviceItem &record)
{
    f.navigator()->pushNamed(QStringLiteral("/MainPageWebShortcut"),
                             {{QStringLiteral("deviceItem"), QVariant::fromValue(record)}});
    web_shortcut::MainPage *page = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (page = f.window()->findChild<web_shortcut::MainPage *>()) && page->isVisible(); }, 3000);
    return shown ? page : nullptr;
}

// A system without a browser.
class RefusingOpener : public UrlOpener
{
public:
    QStringList asked;
    bool openUrl(const QString &url) override
    {
        asked << url;
        return false;
    }
};

} // namespace

class TestWebShortcutPage : public QObject
{
    Q_OBJECT

    UrlCatcher m_browser;

private Q_SLOTS:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    void init() { m_browser.opened.clear(); }
    void cleanup() { closeAllSnackbars(); }

    void addedFromTheCatalogOpensOncePerOpening()
    {
        test::AddEditFixture f;
        f.context().platform().registerService<UrlOpener>(QStringLiteral("url_launcher"),
                                                          std::make_shared<DesktopUrlOpener>());
        auto *form = f.open<AddEditPageWebLink>(QStringLiteral("-3"), QStringLiteral("add"));
        QVERIFY(form);
        test::type(form->nameField(), QStringLiteral("Lobby panel"));
        test::type(form->urlField(), QStringLiteral("127.0.0.1:8080/status"));
        form->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        const auto record = f.storedByName(QStringLiteral("Lobby panel"));
        QVERIFY(record);
        const QUrl address(QStringLiteral("http://127.0.0.1:8080/status"));

        // From the home list: the browser, no page.
        auto *home = qobject_cast<MyHomePage *>(f.navigator()->top());
        QVERIFY(home);
        QTRY_VERIFY(test::homeRowTags(home).contains(QStringLiteral("Lobby panel")));
        test::clickHomeRow(home, int(test::homeRowTags(home).indexOf(QStringLiteral("Lobby panel"))));
        QTRY_COMPARE(m_browser.opened, QList<QUrl>{address});
        QVERIFY(f.atHome());

        // Its page opens the address once after it is drawn.
        web_shortcut::MainPage *page = openShortcutPage(f, *record);
        QVERIFY(page);
        QTRY_COMPARE(m_browser.opened.size(), 2);
        QCOMPARE(m_browser.opened.last(), address);
        QCOMPARE(page->title(), QStringLiteral("Lobby panel"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("webShortcutAddress"))->text(), address.toString());
        auto *open = page->findChild<QPushButton *>(QStringLiteral("webShortcutOpen"));
        QVERIFY(open->isEnabled());
        test::saveScreenshot(f.window(), QStringLiteral("web_shortcut_page"));

        // Coming back to it opens nothing.
        f.navigator()->pushNamed(QStringLiteral("/AppSettingsPage"));
        QTRY_VERIFY(!page->isVisible());
        f.navigator()->pop();
        QTRY_VERIFY(page->isVisible());
        test::settle(page); // a deferred opening would have run now
        QCOMPARE(m_browser.opened.size(), 2);

        // The button opens it every time.
        open->click();
        QCOMPARE(m_browser.opened.size(), 3);

        page->findChild<QPushButton *>(QStringLiteral("webShortcutBack"))->click();
        QTRY_VERIFY(f.atHome());
        QCOMPARE(m_browser.opened.size(), 3);
    }

    void withoutAnAddress()
    {
        test::AddEditFixture f;
        f.context().platform().registerService<UrlOpener>(QStringLiteral("url_launcher"),
                                                          std::make_shared<DesktopUrlOpener>());
        QVERIFY(f.showHome());
        const DeviceItem record = test::homeRecord(8, "Empty link", "-3", 10003, 0, "", R"({"webUrl":"  "})");
        web_shortcut::MainPage *page = openShortcutPage(f, record);
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("webShortcutAddress"))->text(), QStringLiteral("No URL configured"));
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("webShortcutOpen"))->isEnabled());
        QTRY_COMPARE(test::AddEditFixture::pageMessage(page), QStringLiteral("No web URL configured for this shortcut"));
        QVERIFY(m_browser.opened.isEmpty());
        f.window()->resize(1280, 800);
        test::saveScreenshot(f.window(), QStringLiteral("web_shortcut_page_no_address"));
    }

    void aRefusedOpeningNamesTheAddressWithoutItsPassword()
    {
        test::AddEditFixture f;
        auto opener = std::make_shared<RefusingOpener>();
        f.context().platform().registerService<UrlOpener>(QStringLiteral("url_launcher"), opener);
        QVERIFY(f.showHome());
        test::LogCapture log;
        const DeviceItem record = test::homeRecord(9, "Rack panel", "-3", 10003, 0, "",
                                                   "{\"webUrl\":\"http://admin:hunter2@127.0.0.1:8080/status\"}");
        web_shortcut::MainPage *page = openShortcutPage(f, record);
        QVERIFY(page);
        QTRY_COMPARE(opener->asked, QStringList{QStringLiteral("http://admin:hunter2@127.0.0.1:8080/status")});
        QTRY_COMPARE(test::AddEditFixture::pageMessage(page),
                     QStringLiteral("Could not open http://***@127.0.0.1:8080/status"));
        QVERIFY(log.contains(QStringLiteral("Could not launch http://***@127.0.0.1:8080/status")));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("hunter2")), qPrintable(line));
    }
};

QTEST_MAIN(TestWebShortcutPage)
#include "tst_web_shortcut_page.moc"
