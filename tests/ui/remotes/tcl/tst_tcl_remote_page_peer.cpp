// The TCL / Google TV page against the fakes of its transports, driven with
// mouse and keyboard: which look a route and a record give, the extra keys
// and the three sheets with the codes they send over the LAN channel and over
// ADB, Backspace that never types "0", the keyboard's one send at a time, the
// pairing-code dialog, and failures worded for a TCL TV.
#include "core/data/device_data.h"
#include "core/remotes/androidtv/atv_remote_cert.h"
#include "core/remotes/remote_pad_settings.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tcl/tcl_remote_controller.h"
#include "peers/androidtv/script_peer.h"
#include "peers/tcl/fake_tcl_tv.h"
#include "peers/tcp_peer.h"
#include "platform/adb_client.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_pairing_coach.h"
#include "ui/remotes/remote_shortcuts_sheet.h"
#include "ui/remotes/remote_status_banner.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/tcl/main_page.h"
#include "ui/remotes/tcl/tcl_choice_sheet.h"
#include "ui/remotes/tcl/tcl_keyboard_sheet.h"
#include "ui/remotes/tcl/tcl_pin_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::tcl;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

// Builds the record of a TV on this machine. The kind becomes its kvid: the tests use "-14" for a
// TCL set and "-16" for a Google TV. A transport is written only when one is named, so without it
// the page has no stored choice to follow.
DeviceItem tvRecord(const QString &kind, const QString &transport = QString())
{
    Json map = Json::object();
    map["id"] = -2;
    map["tag"] = QStringLiteral("Lounge TV");
    map["ipaddr"] = QStringLiteral("127.0.0.1");
    map["kvid"] = kind;
    map["kvidalt"] = QString();
    map["displayName"] = QStringLiteral("Lounge TV");
    map["modelid"] = 0;
    map["data"] = QStringLiteral("{}");
    DeviceItem item = DeviceItem::staticToItem(map);
    if (!transport.isEmpty())
        RemotePairStore::writeTransport(item, transport);
    return item;
}

// A window with the application's navigator; the page goes on top of it.
class Host
{
public:
    // The database is opened before the window is made. A failed QVERIFY here returns from the
    // constructor only, and the test carries on with the object.
    explicit Host(AppContext &context, QSize size = {800, 600})
    {
        waitTask(context.devices().initDatabase());
        m_window = std::make_unique<MainWindow>(context);
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~Host()
    {
        closeAllSnackbars();
        m_window.reset();
    }

    // Shows a page that the caller has built, which lets a test hand in its own services with the
    // ports of its fakes. The check sits in a lambda because QVERIFY returns without a value,
    // which this function may not do.
    MainPage *open(MainPage *page, const QString &route)
    {
        m_window->navigator()->push(page, route);
        [&] { QTRY_VERIFY(page->isVisible()); }();
        return page;
    }
    MainPage *openNamed(const QString &route, const QVariantMap &args)
    {
        m_window->navigator()->pushNamed(route, args);
        MainPage *page = nullptr;
        [&] { QTRY_VERIFY((page = m_window->findChild<MainPage *>()) && page->isVisible()); }();
        return page;
    }
    // Reads the message bar of the given widget, or of the page on top when none is given. An
    // empty result covers both no bar and a bar without the label, so it can be polled until a
    // message appears.
    QString message(QWidget *in = nullptr) const
    {
        QWidget *bar = pageMessageBar(in ? in : m_window->navigator()->top());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }
    void shot(QWidget *widget, const QString &name) const
    {
        test::saveScreenshot(widget ? widget : m_window.get(), name);
    }
    // Lets the layout settle after the resize, so that screenshots and clicks meet the final
    // positions.
    void resize(QSize size)
    {
        m_window->resize(size);
        test::settle(m_window.get());
    }
    MainWindow *window() const { return m_window.get(); }

private:
    std::unique_ptr<MainWindow> m_window;
};

// Taps an extra tile of the grid pad, scrolled into view.
void tapExtra(MainPage *page, int index)
{
    RemotePad *pad = page->scaffold()->pad();
    QVERIFY(pad);
    QCoreApplication::processEvents();
    std::optional<QPoint> at = pad->extraCentre(index);
    QVERIFY(at);
    QWidget *surface = pad->scrollArea()->widget();
    // The tile's centre comes in pad coordinates, while ensureVisible wants a point on the surface
    // that scrolls.
    const QPoint onSurface = surface->mapFrom(pad, *at);
    pad->scrollArea()->ensureVisible(onSurface.x(), onSurface.y(), 40, 40);
    QCoreApplication::processEvents();
    // The scroll may have moved the tile, so the first position is no longer good for a click.
    at = pad->extraCentre(index);
    QWidget *w = pad->childAt(*at);
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(pad, *at));
}

// Turns an id into the position that tapExtra() needs, counted in the order of the pad's options.
// Returns -1 for an id the pad does not have.
int extraIndex(MainPage *page, const QString &id)
{
    const QList<RemotePadAction> extras = page->scaffold()->pad()->options().extras;
    for (int i = 0; i < extras.size(); ++i)
        if (extras[i].id == id)
            return i;
    return -1;
}

// Clicks a row by its id. Items of a list are painted and are no widgets of their own, so the
// click goes to the viewport at the middle of the row, and the row has to be scrolled into view
// first.
void tapRow(TclChoiceSheet *sheet, const QString &id)
{
    QListWidgetItem *item = sheet->row(id);
    QVERIFY(item);
    sheet->list()->scrollToItem(item);
    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, sheet->list()->visualItemRect(item).center());
}

// Waits until the page has a visible child of this sheet type and returns it, or whatever was last
// found when the wait runs out. It goes by type alone, so an earlier sheet of the same type must
// be gone before the next one is looked for.
template <typename Sheet>
Sheet *shownSheet(MainPage *page)
{
    Sheet *sheet = nullptr;
    [&] { QTRY_VERIFY((sheet = page->findChild<Sheet *>()) && sheet->isVisible()); }();
    return sheet;
}

} // namespace

class TestTclRemotePage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The client certificate and key, made once for all tests. The fake Android TV is given the
    // same certificate by file, and the record under test carries both parts.
    androidtv::AtvIdentity m_identity;
    // An ADB key made once, off the screens: making one takes seconds on a loaded machine.
    QMap<QString, QString> m_adbKey;

    // Every port closed: a page that fails fast without touching a real set.
    static TclRemoteServices closedPorts()
    {
        TclRemoteServices services;
        // One closed port serves all four transports. A test then replaces just the ports of the
        // fakes it runs, so the page can connect only through those.
        services.lanPort = services.adbPort = services.atvPairingPort = services.atvControlPort =
            test::TcpPeer::closedPort();
        // Waking the set finishes at once and sends nothing.
        services.wake = [](DeviceItem) -> QCoro::Task<> { co_return; };
        return services;
    }

    // The `input` commands the fake adbd was asked to run, in order. A destination "shell:input
    // keyevent 19" gives "input keyevent 19", as the six characters of "shell:" are cut off.
    // Destinations that start otherwise, such as other shell commands, are left out.
    static QStringList adbActions(test::ScriptPeer &adbd)
    {
        QStringList out;
        for (const QJsonObject &e : adbd.events(QStringLiteral("open"))) {
            const QString d = e.value("destination").toString();
            if (d.startsWith(QStringLiteral("shell:input")))
                out << d.mid(6);
        }
        return out;
    }

    // Whether a shell command the adbd ran names `needle`.
    static bool opened(test::ScriptPeer &adbd, const QString &needle)
    {
        for (const QJsonObject &e : adbd.events(QStringLiteral("open")))
            if (e.value("destination").toString().contains(needle))
                return true;
        return false;
    }

    // The key codes received on the LAN channel, in order: the payload "149>>11" gives "11".
    // Payloads with another prefix are not counted.
    static QList<QByteArray> lanKeys(test::FakeTclTv &lan)
    {
        QList<QByteArray> out;
        for (const QByteArray &p : lan.payloads())
            if (p.startsWith("149>>"))
                out << p.mid(5);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        m_identity = waitTask(androidtv::AtvRemoteCert::generateIdentity());
        AdbService adb;
        const AdbKeyPair key = waitTask(adb.generateKeyPair());
        // The key is kept as hexadecimal text by part name, the form in which
        // RemotePairStore::writeAdbKey() is given it later.
        m_adbKey = {{"n", key.n.toHex()}, {"e", key.e.toHex()}, {"d", key.d.toHex()}, {"p", key.p.toHex()}, {"q", key.q.toHex()}};
        // The fake Android TV runs as a script and gets the certificate as a path, so it has to be
        // a file. The directory is a member and lasts as long as the test object.
        QFile file(m_dir.filePath(QStringLiteral("client.pem")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_identity.certPem.toLatin1());
    }

    // A record's kind decides the look even against the route, as the last row shows: the TCL
    // route with a "-16" record looks like a Google TV. Without a record the page makes one of
    // kind "-14" and names it itself.
    void routeAndKindChooseTheLook_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("kind"); // empty: no record
        QTest::addColumn<bool>("googleTv");
        QTest::addColumn<QString>("name");
        QTest::newRow("Google TV route, TCL record") << "/MainPageRemoteGoogleTv" << "-14" << true << "Lounge TV";
        QTest::newRow("TCL route, no record") << "/MainPageRemoteTcl" << "" << false << "TCL Google TV Remote";
        QTest::newRow("TCL route, Google TV record") << "/MainPageRemoteTcl" << "-16" << true << "Lounge TV";
    }
    void routeAndKindChooseTheLook()
    {
        QFETCH(QString, route);
        QFETCH(QString, kind);
        QFETCH(bool, googleTv);
        QFETCH(QString, name);
        test::Sandbox sandbox;
        Host host(sandbox.context());
        DevicePageArguments args;
        if (!kind.isEmpty())
            args.deviceItem = tvRecord(kind);
        MainPage *page = host.open(new MainPage(sandbox.context(), args, route, closedPorts()), route);
        QCOMPARE(page->isGoogleTv(), googleTv);
        QCOMPARE(page->controller()->record()->kvId.get(), kind.isEmpty() ? QStringLiteral("-14") : kind);
        QCOMPARE(page->controller()->record()->tag.get(), name);
        // The same id is expected whether the record was handed in or made by the page.
        QCOMPARE(page->controller()->record()->id.get(), -2);
        QStringList ids;
        for (const RemotePadAction &a : page->extras())
            ids << a.id;
        // The order matters as well as the content, because tiles are found by their position in
        // this list.
        QCOMPARE(ids, (QStringList{"guide", "menu", "ch_up", "ch_down", "digit_0", "digit_1", "digit_2", "digit_3",
                                   "digit_4", "digit_5", "digit_6", "digit_7", "digit_8", "digit_9", "keyboard",
                                   "apps", "inputs"}));
        // Position 3 is "ch_down". Its label ends in a real minus sign, not in a hyphen.
        QCOMPARE(page->extras().value(3).label, QStringLiteral("Channel \u2212"));
        // Nothing answers on any transport: no pairing coach but the pad, a banner
        // that says the set does not answer, and messages name the set of the look.
        QTRY_COMPARE_WITH_TIMEOUT(page->controller()->connectionState(), State::failed, 20000);
        const QString brand = googleTv ? QStringLiteral("Google TV") : QStringLiteral("TCL TV");
        QVERIFY(page->controller()->tvUnreached());
        QVERIFY(!page->scaffold()->coach()->isVisibleTo(page));
        QVERIFY(page->scaffold()->padWidget()->isVisibleTo(page));
        // A record made by the page has no address, so the sentence ends without one.
        const QString where = kind.isEmpty() ? QString() : QStringLiteral(" at 127.0.0.1");
        QVERIFY2(page->scaffold()->banner()->text().startsWith(QStringLiteral("The %1 does not answer%2.").arg(brand, where)),
                 qPrintable(page->scaffold()->banner()->text()));
        // The shortcuts can be opened on a failed page too. Choosing one there makes a send that
        // cannot succeed, and its message has to name the brand of the look, not that of the
        // route.
        RemoteShortcutsSheet *shortcuts = page->scaffold()->openShortcuts();
        QVERIFY(shortcuts);
        QTRY_VERIFY(shortcuts->isVisible());
        QListWidget *rows = shortcuts->list();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(shortcuts->row(QStringLiteral("menu"))).center());
        QTRY_VERIFY2(host.message().contains(brand), qPrintable(host.message()));
        if (kind == QLatin1String("-14"))
            host.shot(nullptr, QStringLiteral("tcl_remote_page_failed_googletv_look"));
    }

    // Both rows press the same ten keys and split them differently. On the LAN row seven go as LAN
    // codes, while Guide, the text and Backspace go over ADB. On the ADB row all ten are `input`
    // commands.
    void padExtrasAndSheetsSendTheirCodes_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QStringList>("lanSent");
        QTest::addColumn<QStringList>("adbSent");
        // `input text` takes "%s" for a space, so "hi there" is sent as hi%sthere, in quotes for
        // the shell.
        const QString text = QStringLiteral("input text 'hi%sthere'");
        // In the order pressed: Up, Menu, Channel +, Channel -, 7, Guide, HDMI 2, text, Backspace, Enter.
        QTest::newRow("lan") << "lan" << QStringList{"11", "18", "27", "28", "7", "31", "15"}
                             << QStringList{"input keyevent 172", text, "input keyevent 67"};
        // Android key codes in the order pressed: 19 is Up, 82 Menu, 166 and 167 the channel keys,
        // 14 the digit 7, 172 Guide, 244 HDMI 2, 67 Backspace and 66 Enter.
        QTest::newRow("adb") << "adb" << QStringList{}
                             << QStringList{"input keyevent 19", "input keyevent 82", "input keyevent 166",
                                            "input keyevent 167", "input keyevent 14", "input keyevent 172",
                                            "input keyevent 244", text, "input keyevent 67",
                                            "input keyevent 66"};
    }
    void padExtrasAndSheetsSendTheirCodes()
    {
        QFETCH(QString, transport);
        QFETCH(QStringList, lanSent);
        QFETCH(QStringList, adbSent);
        test::FakeTclTv lan;
        lan.setReply("159>>ok");
        test::ScriptPeer adbd;
        // The adbd is a script. When it cannot be started the test is skipped, not failed.
        const QString why = adbd.start(QStringLiteral("tcl/fake_adbd.py"),
                                       {{"mode", "approve"}, {"outputs", QJsonObject()}, {"prefixOutputs", QJsonObject()}});
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        TclRemoteServices services = closedPorts();
        // Both fakes are up in both rows, so the transport stored in the record decides how the
        // page connects, not which port happens to answer. It also leaves ADB within reach for the
        // three presses that the LAN row sends there.
        services.lanPort = lan.port();
        services.adbPort = quint16(adbd.listening().value("port").toInt());
        test::Sandbox sandbox;
        Host host(sandbox.context());
        DevicePageArguments args;
        args.deviceItem = tvRecord(QStringLiteral("-14"), transport);
        MainPage *page = host.open(new MainPage(sandbox.context(), args, QStringLiteral("/MainPageRemoteTcl"), services),
                                   QStringLiteral("/MainPageRemoteTcl"));
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        QCOMPARE(page->controller()->statusText(),
                 transport == QLatin1String("lan") ? QStringLiteral("Connected via TCL LAN") : QStringLiteral("Connected via ADB"));
        host.shot(nullptr, QStringLiteral("tcl_remote_page_graphic_%1").arg(transport));

        // Each press waits for the one before it to arrive, so the order is the order pressed.
        const auto sentCount = [&] { return lanKeys(lan).size() + adbActions(adbd).size(); };
        // This first key is pressed on the graphic pad, so the expected lists begin with Up.
        QTest::keyClick(page->scaffold(), Qt::Key_Up);
        QTRY_COMPARE(sentCount(), 1);
        // The extras are tapped as tiles, so the page changes to the grid before the first of them
        // is looked up.
        page->scaffold()->choose(QStringLiteral("layout-grid"));
        for (const char *id : {"menu", "ch_up", "ch_down", "digit_7", "guide"}) {
            // The count is taken before the tap. It covers both channels, so the same wait works
            // whether the key goes over the LAN or over ADB.
            const qsizetype before = sentCount();
            tapExtra(page, extraIndex(page, QLatin1String(id)));
            QTRY_VERIFY(sentCount() > before);
        }
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            host.resize(size);
            host.shot(nullptr, QStringLiteral("tcl_remote_page_grid_%1_%2x%3").arg(transport).arg(size.width()).arg(size.height()));
        }
        host.resize({800, 600});

        tapExtra(page, extraIndex(page, QStringLiteral("inputs")));
        TclChoiceSheet *inputs = shownSheet<TclChoiceSheet>(page);
        QCOMPARE(inputs->list()->count(), 6);
        host.shot(inputs, QStringLiteral("tcl_inputs_sheet"));
        const qsizetype beforeInput = sentCount();
        tapRow(inputs, QStringLiteral("hdmi_2"));
        // Waits for the sheet to be destroyed, not just hidden. The apps sheet has the same type,
        // and shownSheet() could otherwise find this one again.
        QTRY_VERIFY(!page->findChild<TclChoiceSheet *>());
        QTRY_VERIFY(sentCount() > beforeInput);

        tapExtra(page, extraIndex(page, QStringLiteral("apps")));
        TclChoiceSheet *apps = shownSheet<TclChoiceSheet>(page);
        QCOMPARE(apps->list()->count(), 15);
        host.shot(apps, QStringLiteral("tcl_apps_sheet"));
        tapRow(apps, QStringLiteral("netflix"));
        // The sheet is gone before the launch starts.
        QVERIFY(!apps->isVisible());
        // The launch is looked for among the adbd's commands in both rows, so apps start over ADB
        // even when the keys go over the LAN.
        QTRY_VERIFY(opened(adbd, QStringLiteral("'com.netflix.ninja'")));

        tapExtra(page, extraIndex(page, QStringLiteral("keyboard")));
        auto *keyboard = shownSheet<TclKeyboardSheet>(page);
        // Enter in an empty field sends nothing.
        QTest::keyClick(keyboard->field(), Qt::Key_Return);
        // Checked without a wait: an empty field must not even begin a send.
        QVERIFY(!keyboard->busy());
        QTest::keyClicks(keyboard->field(), QStringLiteral("hi there"));
        host.shot(keyboard, QStringLiteral("tcl_keyboard_sheet"));
        QTest::keyClick(keyboard->field(), Qt::Key_Return);
        // The send has to mark the sheet busy within the key press itself; a later mark would let
        // a second Enter through.
        QVERIFY(keyboard->busy());
        // One send at a time: while it runs, Enter and every button do nothing.
        QVERIFY(!keyboard->backspaceButton()->isEnabled() && !keyboard->enterButton()->isEnabled()
                && !keyboard->sendButton()->isEnabled());
        QTest::keyClick(keyboard->field(), Qt::Key_Return);
        // Called directly, because the button is disabled and would ignore a click. The sheet has
        // to refuse by itself; the final lists show that, with the text once and a single
        // Backspace.
        keyboard->sendBackspace();
        QTRY_VERIFY(!keyboard->busy());
        // A send that succeeds empties the field.
        QCOMPARE(keyboard->field()->text(), QString());
        // With the field empty, Backspace and Enter go to the TV as keys. Each waits for the sheet
        // to be free again, since a press during a send would be dropped.
        QTest::mouseClick(keyboard->backspaceButton(), Qt::LeftButton);
        QTRY_VERIFY(!keyboard->busy());
        QTest::mouseClick(keyboard->enterButton(), Qt::LeftButton);
        QTRY_VERIFY(!keyboard->busy());

        QList<QByteArray> lanExpected;
        for (const QString &code : lanSent)
            lanExpected << code.toLatin1();
        // The whole LAN list is compared, so a key that went over the wrong channel or was sent
        // twice shows up here.
        QTRY_COMPARE(lanKeys(lan), lanExpected);
        // Compares the tail of the list, as long as the expected one. With ten expected and only
        // seven received, the start is negative and all seven come back, which differs, so the
        // check tries again.
        QTRY_COMPARE(adbActions(adbd).mid(adbActions(adbd).size() - adbSent.size()), adbSent);
        // Backspace never types a "0" on the LAN channel.
        QVERIFY(!lanKeys(lan).contains("0"));
        // A failed send would have put up a message, so an empty text means that every press went
        // through.
        QVERIFY(host.message().isEmpty());
    }

    void keyboardKeepsTheTextWhenASendFails()
    {
        test::FakeTclTv lan;
        lan.setReply("159>>ok");
        TclRemoteServices services = closedPorts();
        // Only the LAN port answers. The page can connect, but the text and Backspace have nowhere
        // to go.
        services.lanPort = lan.port();
        test::Sandbox sandbox;
        Host host(sandbox.context());
        DevicePageArguments args;
        args.deviceItem = tvRecord(QStringLiteral("-16"), QStringLiteral("lan"));
        // The set's ADB key is kept: the send goes to the closed ADB port at once.
        RemotePairStore::writeAdbKey(*args.deviceItem, m_adbKey);
        MainPage *page = host.open(new MainPage(sandbox.context(), args, QStringLiteral("/MainPageRemoteGoogleTv"), services),
                                   QStringLiteral("/MainPageRemoteGoogleTv"));
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        TclKeyboardSheet *keyboard = page->openKeyboard();
        QTRY_VERIFY(keyboard->isVisible());
        keyboard->field()->setText(QStringLiteral("secret search"));
        QTest::mouseClick(keyboard->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!keyboard->busy());
        // The user must not have to type the text again after a failure, unlike after a successful
        // send, which clears the field.
        QCOMPARE(keyboard->field()->text(), QStringLiteral("secret search"));
        // The message is looked for on the sheet itself, because the sheet covers the page.
        QTRY_VERIFY2(host.message(keyboard).contains(QStringLiteral("ADB")), qPrintable(host.message(keyboard)));
        // Without ADB, Backspace fails rather than typing "0" on the LAN channel.
        QTest::mouseClick(keyboard->backspaceButton(), Qt::LeftButton);
        QTRY_VERIFY(!keyboard->busy());
        // Covers both attempts: neither the text nor Backspace was turned into LAN keys.
        QVERIFY(lanKeys(lan).isEmpty());
        host.shot(keyboard, QStringLiteral("tcl_keyboard_sheet_failed"));
    }

    void pairingCodeDialog_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("code typed") << true;
        // Here the pairing request ends before Pair is clicked, so there is nothing left to
        // answer.
        QTest::newRow("Pair after the request ran out") << false;
    }
    void pairingCodeDialog()
    {
        QFETCH(bool, typed);
        test::ScriptPeer tv;
        const QString why = tv.start(QStringLiteral("androidtv/fake_android_tv.py"),
                                     {{"clientCert", m_dir.filePath(QStringLiteral("client.pem"))},
                                      {"mode", "normal"},
                                      {"features", 0xFFFF},
                                      {"power", 1}});
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        TclRemoteServices services = closedPorts();
        // Only the pairing and control ports lead to the fake. LAN and ADB stay closed, so a
        // connection can come about only through the Google TV remote service.
        services.atvPairingPort = quint16(tv.listening().value("pairing").toInt());
        services.atvControlPort = quint16(tv.listening().value("control").toInt());
        // Shortened so that the request runs out during the test; the row that types the code
        // keeps the normal time.
        if (!typed)
            services.pinTimeout = std::chrono::milliseconds(400);
        test::Sandbox sandbox;
        Host host(sandbox.context());
        DevicePageArguments args;
        args.deviceItem = tvRecord(QStringLiteral("-16"));
        // The record gets the identity whose certificate was given to the fake as client.pem, so
        // both sides work from the same certificate.
        RemotePairStore::writeAtvIdentity(*args.deviceItem, m_identity.certPem, m_identity.keyPem);
        MainPage *page = host.open(new MainPage(sandbox.context(), args, QStringLiteral("/MainPageRemoteGoogleTv"), services),
                                   QStringLiteral("/MainPageRemoteGoogleTv"));
        QTRY_VERIFY(page->pinDialog() && page->pinDialog()->isVisible());
        TclPinDialog *dialog = page->pinDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Google TV pairing code"));
        QCOMPARE(dialog->field()->maxLength(), 6);
        // Escape does not close it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        if (typed) {
            // The fake reports the code it would show on its screen, and the test reads it there
            // as a user would.
            QVERIFY(tv.waitForEvents(QStringLiteral("code"), 1));
            QTest::keyClicks(dialog->field(), tv.events(QStringLiteral("code")).value(0).value("code").toString().toLower());
            // Typed in small letters but expected as the fake reported it, so the field turns
            // letters into capitals.
            QCOMPARE(dialog->field()->text(), tv.events(QStringLiteral("code")).value(0).value("code").toString());
            host.shot(dialog, QStringLiteral("tcl_pairing_code_dialog"));
            QTest::keyClick(dialog->field(), Qt::Key_Return);
            // The page's pointer becomes null once the dialog is closed, which is how a finished
            // dialog is recognised.
            QTRY_VERIFY(!page->pinDialog());
            QTRY_COMPARE(page->controller()->statusText(), QStringLiteral("Connected via Google TV Remote"));
            // The fake's own verdict: the secret made from the typed code was right.
            QCOMPARE(tv.events(QStringLiteral("secret")).value(0).value("ok").toBool(), true);
            return;
        }
        // The request is over, yet the dialog stays open until the user acts, so the click below
        // can still happen.
        QTRY_VERIFY(!page->controller()->awaitingPin());
        // Six characters fill the field. Their value does not matter, since no request is waiting
        // for them.
        dialog->field()->setText(QStringLiteral("ABCDEF"));
        QTest::mouseClick(dialog->pairButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->pinDialog());
        QTRY_COMPARE_WITH_TIMEOUT(page->controller()->connectionState(), State::failed, 20000);
        // The late code must not reach the TV; the page fails without sending a secret.
        QVERIFY(tv.events(QStringLiteral("secret")).isEmpty());
    }
};

QTEST_MAIN(TestTclRemotePage)
#include "tst_tcl_remote_page_peer.moc"
