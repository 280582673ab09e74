// The KV-652/653 page against fake switches: PoE control with one switch and
// with two (the switch tabs, a port of switch 2 sent to switch 2 only, "All
// On" in one request), favourites and names kept over reopening without any
// password in the record's JSON, the status list from the VLAN masks, the
// port name editor, and leaving the page stopping the poll.
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kv652/main_page.h"
#include "ui/devices/kv652/operation_page.h"
#include "ui/devices/kv652/poe_page_content.h"
#include "ui/devices/kv652/poe_widgets.h"
#include "ui/devices/kv652/port_name_dialog.h"
#include "ui/devices/kv652/status_page.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::FakePoeSwitch;
using kelzo::test::HttpPeerRequest;
using kelzo::test::PoeSwitchSetup;

namespace {

// Switch settings go into modenamelist and port data into portnamelist, as JSON text. A null Json
// must become an empty string, since dump() would write the word null. The id is the one the tests
// later pass to env.stored().
DeviceItem kv652PageRecord(const QString &address, const Json &settings = Json(), const Json &ports = Json())
{
    Json map = {{"id", 65},
                {"tag", "PoE rack"},
                {"ipaddr", address},
                {"username", "admin"},
                {"password", "admin"},
                {"modelid", 652},
                {"kvId", "652"},
                {"kvIdAlt", ""},
                {"displayName", "KV-652"},
                {"modenamelist", settings.is_null() ? std::string() : settings.dump()},
                {"portnamelist", ports.is_null() ? std::string() : ports.dump()},
                {"savemodelist", ""},
                {"data", "{}"},
                {"layoutData", ""},
                {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// Searches the application's top-level widgets, not the page's children, and gives the first
// visible one of the type, or null.
template <typename T>
T *kv652Top()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Waits up to three seconds for the confirmation and presses its button. False means that no
// dialog came, so the caller's action was not confirmed.
bool kv652Continue()
{
    if (!QTest::qWaitFor([] { return kv652Top<ConfirmationDialog>() != nullptr; }, 3000))
        return false;
    kv652Top<ConfirmationDialog>()->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
    return true;
}

PoePageContent *kv652Content(MainPage *page)
{
    auto *operation = page->findChild<OperationPage *>();
    return operation ? operation->content() : nullptr;
}

// The number counts from one on the switch now shown, not across both: with the tab of switch 2
// open, 5 is port 5 of switch 2. Null while there is no content or no such card.
PortButtonCard *kv652Card(MainPage *page, int portNumber)
{
    PoePageContent *content = kv652Content(page);
    return content ? content->cards().value(portNumber - 1) : nullptr;
}

} // namespace

// Both fakes listen in every test, also where the record has one switch, so a request to the wrong
// one is recorded and can be checked.
class TestKv652PagesPeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakePoeSwitch> m_one;
    std::unique_ptr<FakePoeSwitch> m_two;

    // The logins must match those init() gives the fakes. The two lists are the input ports and
    // the output ports: with routing, switch 1 has inputs 1 and 2 on ports 1 and 2 and output 1 on
    // port 3, and switch 2 has output 2 on port 1.
    QList<PoeSwitchSetup> twoSwitches(bool routing) const
    {
        if (!routing)
            return {{m_one->address(), "admin", "admin", 24, {}, {}}, {m_two->address(), "tech", "pw two", 24, {}, {}}};
        return {{m_one->address(), "admin", "admin", 24, {1, 2}, {3}}, {m_two->address(), "tech", "pw two", 24, {}, {1}}};
    }

    // The page once its first read of the switches is in.
    MainPage *open(test::DevicePageFixture &env, const DeviceItem &record)
    {
        auto *page = env.open<MainPage>(record, QStringLiteral("/MainPageKV652"));
        // A poll timer that exists is taken as the sign that the first read is done; after five
        // seconds without one the caller gets null.
        if (!page || !QTest::qWaitFor([&] { return page->device()->time != nullptr; }, 5000))
            return nullptr;
        return page;
    }

private slots:
    void init()
    {
        m_one = std::make_unique<FakePoeSwitch>(24);
        m_two = std::make_unique<FakePoeSwitch>(24);
        m_two->user = QStringLiteral("tech");
        m_two->password = QStringLiteral("pw two");
        QVERIFY(m_one->listen());
        QVERIFY(m_two->listen());
    }
    void cleanup()
    {
        m_one.reset();
        m_two.reset();
    }

    void oneSwitch_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("600x800") << QSize(600, 800);
    }
    void oneSwitch()
    {
        QFETCH(QSize, size);
        m_one->poeState = QStringList{"1", "0", "1"} + QStringList(21, "0");
        m_one->powerInfo = QStringList{"15", "0", "0"} + QStringList(21, "0");
        test::DevicePageFixture env(size);
        MainPage *page = open(env, kv652PageRecord(m_one->address()));
        QVERIFY(page);
        auto *operation = page->findChild<OperationPage *>();
        QVERIFY(operation && !operation->switchTabs());
        QCOMPARE(page->tabLabels(), QStringList{"PoE Control"});
        QCOMPARE(kv652Content(page)->cards().size(), 24);
        QTRY_VERIFY(kv652Card(page, 1)->poeSwitch()->isChecked());
        QVERIFY(!kv652Card(page, 2)->poeSwitch()->isChecked());
        QVERIFY(kv652Card(page, 3)->poeSwitch()->isChecked());
        // 800 by 600 is 1.33 and gives five columns, 600 by 800 is 0.75 and gives three.
        QCOMPARE(kv652Content(page)->gridColumns(), double(size.width()) / size.height() > 1 ? 5 : 3);
        env.screenshot(QStringLiteral("kv652_poe_one_switch_%1x%2").arg(size.width()).arg(size.height()));

        QTest::mouseClick(kv652Content(page)->allOnButton(), Qt::LeftButton);
        QVERIFY(kv652Continue());
        // Ports 1 and 3 are on already, yet all 24 numbers go out, in one request. State 1 means
        // on; twoSwitchesAndReopening sends 2 for off.
        QTRY_COMPARE(m_one->bodiesTo(QStringLiteral("/en/poe_set.cgi")).size(), 1);
        QCOMPARE(m_one->bodiesTo(QStringLiteral("/en/poe_set.cgi")).value(0),
                 QStringLiteral("PortPoeState=1&PortPoePri=1&PortPoeLegacy=2&port_list="
                                "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24"));
        QVERIFY(kv652Card(page, 2)->poeSwitch()->isChecked());
        // Switch 2 is running but not in this record, so it must not hear anything.
        QVERIFY(m_two->peer().requests().isEmpty());
    }

    // Port 5 of switch 2 goes to switch 2 with its login; favourites and
    // names stay over reopening and no password is in the record's JSON.
    void twoSwitchesAndReopening()
    {
        test::DevicePageFixture env(QSize(1280, 800));
        const QList<PoeSwitchSetup> setup = twoSwitches(false);
        MainPage *page = open(env, kv652PageRecord(m_one->address(), test::poeSettings(setup, false), test::poePorts(setup)));
        QVERIFY(page);
        QTabBar *tabs = page->findChild<OperationPage *>()->switchTabs();
        QVERIFY(tabs);
        QCOMPARE((QStringList{tabs->tabText(0), tabs->tabText(1), tabs->tabText(2), tabs->tabText(3)}),
                 (QStringList{"1", "2", "", ""}));
        // There are four tabs but two switches. Choosing an empty one ends on the last tab that
        // has a switch: index 3 becomes 1, which is switch 2.
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(kv652Content(page)->switchId(), QStringLiteral("2"));
        QTRY_VERIFY(kv652Card(page, 5)->poeSwitch()->isChecked());
        QTest::mouseClick(kv652Card(page, 5)->poeSwitch(), Qt::LeftButton);
        // The body carries the port's number on its own switch, 5, not its number across both.
        QTRY_COMPARE(m_two->bodiesTo(QStringLiteral("/en/poe_set.cgi")),
                     QStringList{"PortPoeState=2&PortPoePri=1&PortPoeLegacy=2&port_list=5"});
        // The cookie holds the login of switch 2, with the space in the password percent-encoded.
        QCOMPARE(m_two->requestsTo(QStringLiteral("/en/poe_set.cgi")).value(0).header("Cookie"),
                 QByteArray("userName=tech; password=pw%20two"));
        QVERIFY(m_one->bodiesTo(QStringLiteral("/en/poe_set.cgi")).isEmpty());
        QCOMPARE(page->device()->settings["2"][kPoeSummaryPath]["port_poe_state"][4].get<int>(), 0);

        // Names and favourites are keyed across the switches: port 7 of switch 2 is 24 + 7 = 31.
        // The name dialog below lists all 48 ports, so the same port is field 30, counted from
        // zero.
        QTest::mouseClick(kv652Card(page, 7)->star(), Qt::LeftButton);
        QTRY_COMPARE(kv652Content(page)->favoriteKeys(), QStringList{"31"});
        QTRY_COMPARE(kv652Content(page)->gridColumns(), 3);
        env.screenshot(QStringLiteral("kv652_poe_two_switches"));

        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        PortNameChangeModal652 *names = nullptr;
        QTRY_VERIFY((names = kv652Top<PortNameChangeModal652>()));
        QCOMPARE(names->fields().size(), 48);
        QCOMPARE(names->fields().value(30).portKey, QStringLiteral("31"));
        names->fields().value(30).edit->setText(QStringLiteral("Camera 7"));
        names->saveButton()->click();
        QTRY_VERIFY(!kv652Top<PortNameChangeModal652>());
        QTRY_COMPARE(env.message(), QStringLiteral("Change successful for PoE rack"));

        QVERIFY(env.navigator()->pop());
        // findChild() skips the widget it starts from, so the top widget is tested as well before
        // the page counts as gone.
        QTRY_VERIFY(!env.navigator()->top()->findChild<MainPage *>() && !qobject_cast<MainPage *>(env.navigator()->top()));
        DeviceItem stored;
        // The record is written after the page is left, so the store is read until the new name is
        // there; the assignment keeps that read for the checks below.
        QTRY_VERIFY((stored = env.stored(65)).portnamelist.get().contains(QLatin1String("Camera 7")));
        QVERIFY(!stored.modenamelist.get().contains(QLatin1String("pw two")));
        const Json storedPorts = Json::parse(stored.portnamelist.get().toStdString());
        QVERIFY(storedPorts["31"]["isFavorite"].get<bool>());
        // The same address takes a POST to log in and a GET to log out, so a GET as the last
        // request shows that the logout was sent.
        QTRY_COMPARE(m_one->requestsTo(QStringLiteral("/en/login_cookie.htm")).last().method, QByteArray("GET"));

        // Opens from the stored record in the same fixture, so whatever was kept outside the
        // record is still there. The password of switch 2 must come back although the mode JSON
        // did not hold it.
        page = open(env, stored);
        QVERIFY(page);
        page->findChild<OperationPage *>()->switchTabs()->setCurrentIndex(1);
        QTRY_COMPARE(kv652Content(page)->favoriteKeys(), QStringList{"31"});
        QCOMPARE(page->device()->ports["31"]["name"].get<QString>(), QStringLiteral("Camera 7"));
        QCOMPARE(page->device()->switchAccess("2").password, QStringLiteral("pw two"));
    }

    void statusFromMasks()
    {
        // Set before the page opens, so that its first read finds them. In a mask each port is one
        // bit: port 1 is 1, port 3 is 1 << 2 = 4.
        m_two->vlanMasks.insert(101, {QStringLiteral("1"), QStringLiteral("0")}); // input 1 -> switch 2 port 1
        m_one->vlanMasks.insert(102, {QStringLiteral("4"), QStringLiteral("0")}); // input 2 -> switch 1 port 3
        test::DevicePageFixture env(QSize(800, 600));
        const QList<PoeSwitchSetup> setup = twoSwitches(true);
        Json settings = test::poeSettings(setup, true);
        settings["settings"]["lastViewed"] = "status";
        MainPage *page = open(env, kv652PageRecord(m_one->address(), settings, test::poePorts(setup)));
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"PoE Control", "Routing", "Status"}));
        auto *status = page->findChild<StatusPage *>();
        QVERIFY(status);
        // Two inputs come first, then two outputs. Row 0 is input 1, which feeds output 2 on
        // switch 2, and row 3 is that output, which names input 1 in return.
        QCOMPARE(status->rows().size(), 4);
        QTRY_COMPARE(status->rows().value(0).connected->text(), QStringLiteral("Output 2"));
        QCOMPARE(status->rows().value(1).connected->text(), QStringLiteral("Output 1"));
        QCOMPARE(status->rows().value(3).connected->text(), QStringLiteral("Input 1"));
        env.screenshot(QStringLiteral("kv652_status"));
    }

    // A logout the switch fails is tried three times; the page's instance
    // (its HTTP client among it) is still there for the last try.
    void aFailedLogoutIsTriedThreeTimes()
    {
        m_one->logoutStatus = 500;
        {
            // The inner block ends the fixture and with it the page, which sends the logouts. The
            // fake outlives both, so its requests can be counted afterwards.
            test::DevicePageFixture env(QSize(800, 600));
            QVERIFY(open(env, kv652PageRecord(m_one->address())));
            m_one->peer().clearRecords();
        }
        QList<HttpPeerRequest> logouts;
        // Logins go to the same address as POST, so only the GETs count as logouts.
        for (const HttpPeerRequest &request : m_one->requestsTo(QStringLiteral("/en/login_cookie.htm")))
            if (request.method == "GET")
                logouts << request;
        QCOMPARE(logouts.size(), 3);
    }

    void nameValidation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "Camera 1" << "";
        QTest::newRow("empty") << "" << "Missing name";
        QTest::newRow("accent") << QStringLiteral("Caf\u00e9") << "Invalid character input.";
        QTest::newRow("tab") << "a\tb" << "Invalid character input.";
        QTest::newRow("line break") << "a\nb" << "Invalid character input.";
    }
    void nameValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        // validation() gives an optional error. For a good name it has no value, which becomes the
        // empty string the "plain" row expects.
        QCOMPARE(PortNameChangeModal652::validation(name).value_or(QString()), error);
    }

    void nameEditor_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("499 wide") << QSize(499, 700) << false;
        QTest::newRow("800x600") << QSize(800, 600) << true;
    }
    void nameEditor()
    {
        QFETCH(QSize, size);
        QFETCH(bool, landscape);
        test::DevicePageFixture env(size);
        const QList<PoeSwitchSetup> setup = twoSwitches(false);
        MainPage *page = open(env, kv652PageRecord(m_one->address(), test::poeSettings(setup, false), test::poePorts(setup)));
        QVERIFY(page);
        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        PortNameChangeModal652 *names = nullptr;
        QTRY_VERIFY((names = kv652Top<PortNameChangeModal652>()));
        QCOMPARE(names->landscape(), landscape);
        QLineEdit *first = names->fields().value(0).edit;
        // With the old name selected, typing replaces it. The accented letter goes as an event of
        // its own that carries the text.
        first->selectAll();
        QTest::keyClicks(first, QStringLiteral("Caf"));
        QTest::sendKeyEvent(QTest::Click, first, Qt::Key_unknown, QString(QChar(0xE9)), Qt::NoModifier);
        names->saveButton()->click();
        QTRY_VERIFY(names->fields().value(0).error->isVisible());
        QCOMPARE(names->fields().value(0).error->text(), QStringLiteral("Invalid character input."));
        // Wide, a typed name is in the port at once; tall, only after "Save".
        QCOMPARE(page->device()->ports["1"]["name"].get<QString>() == QStringLiteral("Caf\u00e9"), landscape);
        test::saveScreenshot(names, QStringLiteral("kv652_port_names_%1x%2").arg(size.width()).arg(size.height()));

        // The refused save has left the dialog open, so the reset works on the same one and closes
        // it.
        names->resetButton()->click();
        QVERIFY(kv652Continue());
        QTRY_VERIFY(!kv652Top<PortNameChangeModal652>());
        // A reset name is the switch number and the port in two digits: key 1 is switch 1, port
        // 01, and key 48 is switch 2, port 24.
        QCOMPARE(page->device()->ports["1"]["name"].get<QString>(), QStringLiteral("101"));
        QCOMPARE(page->device()->ports["48"]["name"].get<QString>(), QStringLiteral("224"));
        QTRY_COMPARE(env.message(), QStringLiteral("Port names reset for PoE rack"));
    }

    // One logout, then every switch logs in with its own login and stores
    // its configuration.
    void leavingTheForegroundSavesEverySwitch()
    {
        test::DevicePageFixture env(QSize(800, 600));
        const QList<PoeSwitchSetup> setup = twoSwitches(false);
        MainPage *page = open(env, kv652PageRecord(m_one->address(), test::poeSettings(setup, false), test::poePorts(setup)));
        QVERIFY(page);
        // Opening the page has already sent requests; without clearing them the exact lists below
        // could not match.
        m_one->peer().clearRecords();
        m_two->peer().clearRecords();
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::paused));
        QVERIFY(!page->device()->time);
        // One text per request. An empty body still leaves the space after the target, hence the
        // trailing blank in the expected GET line.
        auto sent = [](FakePoeSwitch &fake) {
            QStringList list;
            for (const auto &request : fake.peer().requests())
                list << QString::fromLatin1(request.method + ' ' + request.target + ' ' + request.body);
            return list;
        };
        // Whole lists are compared, so the order counts: each switch logs in before it saves, and
        // the one logout goes to switch 1.
        QCOMPARE(sent(*m_one), (QStringList{"GET /en/login_cookie.htm ",
                                            "POST /en/login_cookie.htm cookie_exist=true&userName=admin&password=admin",
                                            "POST /en/save_config.cgi CCMD="}));
        QCOMPARE(sent(*m_two), (QStringList{"POST /en/login_cookie.htm cookie_exist=true&userName=tech&password=pw%20two",
                                            "POST /en/save_config.cgi CCMD="}));
    }

    void reboot_data()
    {
        QTest::addColumn<int>("secondSwitch");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("both take it") << 200 << true;
        QTest::newRow("second fails") << 500 << false;
    }
    void reboot()
    {
        QFETCH(int, secondSwitch);
        QFETCH(bool, leaves);
        m_two->rebootStatus = secondSwitch;
        test::DevicePageFixture env(QSize(800, 600));
        const QList<PoeSwitchSetup> setup = twoSwitches(false);
        // The QPointer turns null when the page is deleted, which is how the "both take it" row
        // sees that the page has left.
        QPointer<MainPage> page =
            open(env, kv652PageRecord(m_one->address(), test::poeSettings(setup, false), test::poePorts(setup)));
        QVERIFY(page);
        page->runMenuEntry(QStringLiteral("Reboot"));
        QVERIFY(kv652Continue());
        // Both switches are asked in either row; one refusal is enough to keep the page open and
        // report the failure.
        QTRY_COMPARE(m_two->requestsTo(QStringLiteral("/en/reset.asp")).size(), 1);
        QCOMPARE(m_one->requestsTo(QStringLiteral("/en/reset.asp")).size(), 1);
        if (leaves) {
            QTRY_VERIFY(!page);
            QTRY_COMPARE(env.message(), QStringLiteral("Rebooting PoE rack"));
        } else {
            QTRY_VERIFY(env.message().startsWith(QLatin1String("Reboot failed")));
            QVERIFY(page && page->isVisible());
        }
    }

    void leavingStopsThePoll()
    {
        test::DevicePageFixture env(QSize(800, 600));
        MainPage *page = open(env, kv652PageRecord(m_one->address()));
        QVERIFY(page);
        // Watching the timer through a QPointer shows that leaving deletes it and does not merely
        // stop it.
        QPointer<QTimer> poll = page->device()->time;
        QVERIFY(poll && poll->isActive());
        QVERIFY(env.navigator()->pop());
        QTRY_VERIFY(!poll);
        QTRY_VERIFY(!env.stored(65).modenamelist.get().isEmpty());
        // The user name is also "admin", so the search has to include the key to find a stored
        // password and not the login name.
        QVERIFY(!env.stored(65).modenamelist.get().contains(QLatin1String("\"password\":\"admin\"")));
    }
};

QTEST_MAIN(TestKv652PagesPeer)
#include "tst_kv652_pages_peer.moc"
