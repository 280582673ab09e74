// The KV-751 page's "More" menu against a decoder on loopback: each entry
// is offered and run only while the installer's lock allows it; the display
// output, label, identification and name screens send their commands; reboot
// and factory reset go out only after their confirmation; a picture chosen
// through the file picker is uploaded to the decoder's TCP 11003 port.
#include "core/app/app_context.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/ip694/ip694_nv12.h"
#include "core/devices/kv751/device.h"
#include "peers/kv751/fake_ip694_decoder.h"
#include "platform/services.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/devices/kv751/main_page.h"
#include "ui/devices/kv751/unit_sheets.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/message_bars.h"

#include "support/ui/widget_steps.h"
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>

using namespace kelzo;
using kelzo::test::shownMessages;
using namespace kelzo::kv751;
using kelzo::test::FakeIp694Decoder;

namespace {

// Wall channel id stored in the test records. At 23 characters it is short enough for channelLabel
// to leave it whole, so the "MAC" row can be compared with the constant itself.
const QString kWallChannel = QStringLiteral("aa-bb-cc-dd-ee-01-00-00");

// The ten setup functions the menu tests can lock. Ten keys cover twelve menu entries, because
// editSources holds back both source entries and wallBackground both background entries. A key
// missing here would leave its entry visible in the "all locked" case.
const QStringList kSetupKeys{QStringLiteral("editSources"),   QStringLiteral("decoderChannel"),
                             QStringLiteral("infoOsd"),       QStringLiteral("idOsd"),
                             QStringLiteral("decoderName"),   QStringLiteral("managePresets"),
                             QStringLiteral("clearDisplay"),  QStringLiteral("wallBackground"),
                             QStringLiteral("reboot"),        QStringLiteral("factoryReset")};

// Builds a source whose fields all derive from n, so two sources never share an id. tx(1) gives
// "enc1", "Camera 1", channel "11-22-33-44-55-01-00-01" and address 10.0.0.11.
Ip694Source tx(int n)
{
    Ip694Source s;
    s.id = QStringLiteral("enc%1").arg(n);
    s.label = QStringLiteral("Camera %1").arg(n);
    // Pads n to two decimal digits with a zero, so 1 becomes "01" and the group keeps its width up
    // to 99.
    s.encoderChannel = QStringLiteral("11-22-33-44-55-%1-00-01").arg(n, 2, 10, QChar(u'0'));
    s.encoderIp = QStringLiteral("10.0.0.%1").arg(10 + n);
    return s;
}

// The record's data with the installer's lock over the given setup functions.
void lockFunctions(DeviceItem &item, const QStringList &keys)
{
    // Decodes what the record already holds and adds to it, so other entries in the data survive.
    // The item is changed in place, which lets a test lock functions on the record of a page that
    // is already open.
    Json data = jsonDecode(item.data.get());
    if (!data.is_object())
        data = Json::object();
    // The lock needs both parts: this switch, and an enabled mark under each locked function. The
    // switch is set even when keys is empty, which is why wallDecoderRecord skips the call for an
    // empty list.
    data["installer"]["userLock"] = true;
    for (const QString &key : keys)
        data["installer"]["lockedFunctions"]["setup"][key.toStdString()]["enabled"] = true;
    item.data = jsonEncode(data);
}

// Makes a decoder record with a channel and two sources. An empty address is allowed and is what
// recordWithoutAddress uses; with locked left out, no lock data is written.
DeviceItem wallDecoderRecord(const QString &address, const QStringList &locked = {})
{
    DeviceItem item = test::homeRecord(5, QStringLiteral("Wall left"), QString::fromLatin1(kKv751), 10018, 0, address);
    Ip694ScenePersistence::setDecoderChannel(item, kWallChannel);
    Ip694ScenePersistence::setSources(item, {tx(1), tx(2)});
    if (!locked.isEmpty())
        lockFunctions(item, locked);
    return item;
}

// Shows the home screen, then pushes the page with the first stored device as its argument. The
// fixture's store() must have run with at least one record before this, since first() needs a
// non-empty list. Returns null when the home screen does not come up, so callers verify the
// result.
MainPage *openPage(test::HomeFixture &f)
{
    if (!f.showHome())
        return nullptr;
    QWidget *top = f.navigator()->pushNamed(
        QStringLiteral("/MainPageKV751"),
        {{QStringLiteral("deviceItem"), QVariant::fromValue(f.devices().allDevices.first())}});
    // The navigator may hand back the page itself or a widget that contains it; both are accepted.
    return qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
}

// Pops the page and waits until it is really gone. The QPointer turns null when the page is
// destroyed, and a by-value copy tracks that just as the caller's own does. A failed check in here
// returns from this helper only, and the calling test carries on.
void closePage(test::HomeFixture &f, QPointer<MainPage> page)
{
    QVERIFY(f.navigator()->pop());
    QTRY_VERIFY(!page);
    // Waits for the write left over from disposing the page, so it does not run on into the
    // teardown of the fixture, whose context it uses.
    test::waitTask(awaitPendingStandardDisposeWrite(f.context()));
}

// The menu as the user sees it: "-" for a divider, else the entry's text.
QStringList menuShape(MainPage *page)
{
    QMenu *menu = page->menuButton()->menu();
    // Emits the signal by hand so that whatever is connected to it runs as it would on a real
    // opening, without a popup on screen.
    Q_EMIT menu->aboutToShow();
    QStringList shape;
    for (QAction *action : menu->actions())
        shape << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return shape;
}

// Finds an entry by object name, not by its text, and returns null when the menu has none. As in
// menuShape, the signal is emitted first so the lookup sees the menu as it would be on opening.
QAction *menuEntry(MainPage *page, const QString &name)
{
    QMenu *menu = page->menuButton()->menu();
    Q_EMIT menu->aboutToShow();
    return menu->findChild<QAction *>(name);
}

// Looks a dialog up among the top-level widgets by object name. Hidden ones are skipped, so a
// dialog that was closed but not yet deleted does not match. The result is null if nothing matches
// or the match is not a T, which makes the function fit for polling with QTRY_VERIFY.
template <typename T = QDialog>
T *openDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<T *>(w);
    return nullptr;
}

// Waits for the named dialog and clicks one of its two buttons: answer("wallClearConfirm", false)
// clicks the child named "cancelButton". The click is the real input path, so the dialog has to be
// visible and the button present.
void answer(const QString &dialog, bool confirm)
{
    QDialog *d = nullptr;
    // The assignment is inside the polled expression, so d is looked up afresh on each try.
    QTRY_VERIFY((d = openDialog(dialog)));
    auto *button = d->findChild<QPushButton *>(confirm ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The upload port of a decoder: acknowledges each request frame and keeps
// the picture's bytes.
class FakeWallPort : public QObject
{
public:
    // Starts listening at once on the fixed port 11003. The bind fails if the port is taken on
    // that address, so callers check listening before they rely on the object.
    explicit FakeWallPort(const QHostAddress &address)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        listening = m_server.listen(address, 11003);
    }
    bool listening = false;
    // Counts answered frames of any type, which is how the tests tell how far an upload has got.
    int acks = 0;
    // Payloads of the type 0x04 frames, in order of arrival and without frame header and trailer.
    QList<QByteArray> pictures;

private:
    // Cuts the byte stream into frames. TCP keeps no message borders, so one readyRead may bring
    // part of a frame or several at once; the buffer holds the rest until more arrives. One buffer
    // serves every socket, so uploads must come one after the other.
    void read(QTcpSocket *socket)
    {
        m_buffer += socket->readAll();
        // The length field occupies bytes 8 to 11, so it can be read only once 12 bytes are there.
        while (m_buffer.size() >= 12) {
            // The length is little-endian and counts the whole frame, header and trailer included,
            // so it is also the number of bytes to take from the buffer.
            const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + 8);
            if (m_buffer.size() < qsizetype(length))
                return;
            const QByteArray frame = m_buffer.left(length);
            m_buffer.remove(0, length);
            const quint8 type = quint8(frame.at(7));
            // The payload starts at byte 20 and two trailing bytes follow it, hence 22 less than
            // the frame: a 30-byte frame would yield 8 bytes.
            if (type == 0x04)
                pictures << frame.mid(20, frame.size() - 22);
            // The reply repeats the request's type with the top bit set, so 0x04 is answered with
            // 0x84. Its length field reads 14: seven leading bytes, the type, four length bytes
            // and two trailing ones.
            socket->write(QByteArray::fromHex("ffff5343484401") + char(type | 0x80) + QByteArray::fromHex("0e000000fefe"));
            ++acks;
        }
    }
    QTcpServer m_server;
    QByteArray m_buffer;
};

// Stands in for the file dialog and answers at once with path, ignoring both arguments. An empty
// path plays the user who picks nothing. The test keeps its own shared pointer, so it can change
// path between two runs of the menu.
class ChosenFile : public FilePicker
{
public:
    QString path;
    QString pickFile(const QString &, const QString &) override { return path; }
};

} // namespace

// Each test builds its own fixture and record, opens the page and closes it again, so no state
// passes from one test to the next. Where a fake decoder is used it is declared before the fixture
// and therefore outlives it, and the test is skipped if no loopback address can be bound.
class TestKv751Menu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Compares the whole menu, order and dividers included, for three lock states. The address and
    // channel rows stay under a full lock. With only reboot free there is a single divider, so
    // groups without entries must not leave dividers behind.
    void menuFollowsTheLock()
    {
        struct Case {
            const char *name;
            QStringList locked;
            QStringList shape;
        };
        const QStringList rows{QStringLiteral("IP 127.0.0.1"), QStringLiteral("MAC ") + kWallChannel};
        QStringList allButReboot = kSetupKeys;
        allButReboot.removeAll(QStringLiteral("reboot"));
        const QList<Case> cases{
            {"all locked", kSetupKeys, rows},
            {"only reboot", allButReboot, rows + QStringList{QStringLiteral("-"), QStringLiteral("Reboot")}},
            {"none locked",
             {},
             rows + QStringList{QStringLiteral("-"), QStringLiteral("Add / edit sources"),
                                QStringLiteral("Show / hide sources"), QStringLiteral("Display output"),
                                QStringLiteral("On-screen label…"), QStringLiteral("Identification overlay…"),
                                QStringLiteral("Decoder name…"), QStringLiteral("Presets"), QStringLiteral("Clear display"),
                                QStringLiteral("-"), QStringLiteral("Set wall background…"),
                                QStringLiteral("Clear wall background"), QStringLiteral("-"), QStringLiteral("Reboot"),
                                QStringLiteral("Factory reset…")}},
        };
        for (const Case &c : cases) {
            test::HomeFixture f;
            f.store({wallDecoderRecord(QStringLiteral("127.0.0.1"), c.locked)});
            QPointer<MainPage> page = openPage(f);
            QVERIFY(page);
            QCOMPARE(page->menuButton()->toolTip(), QStringLiteral("More"));
            QCOMPARE(menuShape(page), c.shape);
            if (QByteArray(c.name) == "none locked") {
                f.window()->resize(900, 700);
                QMenu *menu = page->menuButton()->menu();
                // popup() returns at once, where exec() would block the test before the
                // screenshot.
                menu->popup(page->menuButton()->mapToGlobal(QPoint(0, page->menuButton()->height())));
                QTRY_VERIFY(menu->isVisible());
                test::saveScreenshot(menu, QStringLiteral("kv751_menu"));
                menu->close();
            }
            closePage(f, page);
        }
    }

    // Pairs each entry's object name with the setup function that locks it. Two keys occur twice
    // because each of them guards two entries. The column names must match the QFETCH names in the
    // test.
    void lockedEntryRefusesAndSendsNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("key");
        QTest::newRow("display") << "menuDisplay" << "decoderChannel";
        QTest::newRow("osd") << "menuOsd" << "infoOsd";
        QTest::newRow("idOsd") << "menuIdOsd" << "idOsd";
        QTest::newRow("name") << "menuName" << "decoderName";
        QTest::newRow("presets") << "menuPresets" << "managePresets";
        QTest::newRow("clear") << "menuClear" << "clearDisplay";
        QTest::newRow("bg") << "menuBg" << "wallBackground";
        QTest::newRow("bgClear") << "menuBgClear" << "wallBackground";
        QTest::newRow("reboot") << "menuReboot" << "reboot";
        QTest::newRow("factoryReset") << "menuFactoryReset" << "factoryReset";
        QTest::newRow("sources") << "menuEditSources" << "editSources";
        QTest::newRow("filter") << "menuFilter" << "editSources";
    }

    // The lock set while the menu is open still holds the entry back.
    void lockedEntryRefusesAndSendsNothing()
    {
        QFETCH(QString, entry);
        QFETCH(QString, key);
        FakeIp694Decoder decoder;
        if (!decoder.listen())
            QSKIP("no loopback address of 127.0.0.0/8 could be bound");
        test::HomeFixture f;
        // The record starts unlocked, otherwise the entry would not be offered and there would be
        // nothing to trigger.
        f.store({wallDecoderRecord(decoder.address())});
        QPointer<MainPage> page = openPage(f);
        QVERIFY(page);
        QAction *open = menuEntry(page, entry);
        QVERIFY(open);
        // Locks the open page's own record after the entry was fetched. The menu is not asked for
        // again in between, so the refusal has to come from a check made when the entry runs.
        lockFunctions(page->device()->item, {key});
        open->trigger();
        QTRY_VERIFY(shownMessages(page).contains(kLockedByInstaller));
        // The checks below prove that something did not happen, so the page gets time to settle
        // first; a late command or dialog would otherwise go unnoticed.
        test::settle(page);
        QVERIFY(decoder.commands.isEmpty());
        QVERIFY(decoder.raws.isEmpty());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<QDialog *>(w) || !w->isVisible(), qPrintable(w->objectName()));
        closePage(f, page);
    }

    // Walks through four screens on one open page. The order matters: the scene applied first
    // gives the display output change its windows to refresh, and each section takes its own
    // command count just before the step it measures or looks only at the last command.
    void sheetsSendTheirCommands()
    {
        FakeIp694Decoder decoder;
        if (!decoder.listen())
            QSKIP("no loopback address of 127.0.0.0/8 could be bound");
        test::HomeFixture f;
        f.store({wallDecoderRecord(decoder.address())});
        QPointer<MainPage> page = openPage(f);
        QVERIFY(page);
        f.window()->resize(1024, 720);
        // Cuts the controller's delay to 1 ms before the first command of this test, to keep the
        // multi-command steps short.
        page->device()->controller().interFrameDelay = std::chrono::milliseconds(1);
        // A scene on the decoder first.
        test::waitTask(page->device()->assignSlot(1, tx(1).id));
        const Ip694OpsResult applied = test::waitTask(page->device()->apply());
        QVERIFY2(applied.ok, qPrintable(applied.message));

        // Display output: a new profile re-applies the recorded windows.
        const qsizetype beforeCanvas = decoder.commands.size();
        menuEntry(page, QStringLiteral("menuDisplay"))->trigger();
        DisplayOutputSheet *display = nullptr;
        QTRY_VERIFY((display = openDialog<DisplayOutputSheet>(QStringLiteral("displayOutputSheet"))));
        QCOMPARE(display->selected(), Ip694Canvas::p1080);
        QVERIFY(display->chip(Ip694Canvas::p1080)->isChecked());
        QTest::mouseClick(display->chip(Ip694Canvas::p720), Qt::LeftButton);
        QVERIFY(display->chip(Ip694Canvas::p720)->isChecked());
        // Choosing a chip only marks the choice; commands may go out only after Apply and the
        // confirmation.
        QCOMPARE(decoder.commands.size(), beforeCanvas);
        test::saveScreenshot(display, QStringLiteral("kv751_display_output_sheet"));
        QTest::mouseClick(display->applyButton(), Qt::LeftButton);
        answer(QStringLiteral("displayOutputConfirm"), true);
        // Both conditions are needed: the sheet is also not busy before the work starts, and only
        // a status text shows that it has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!display->busy() && !display->status().isEmpty(), 15000);
        QCOMPARE(display->status(), QStringLiteral("Display output set to 720p60 · windows refreshed"));
        QCOMPARE(Ip694ScenePersistence::canvasOf(page->device()->item), Ip694Canvas::p720);
        QCOMPARE(display->appProfile()->text(), QStringLiteral("720p60"));
        QStringList after;
        // Collects the command names since beforeCanvas. They serve the count and the failure
        // message, and the count is checked before the command at beforeCanvas + 1 is indexed.
        for (qsizetype i = beforeCanvas; i < decoder.commands.size(); ++i)
            after << decoder.commands[i].cmd();
        // The resolution, then the window reopened and bound again.
        QVERIFY2(after.size() >= 3, qPrintable(after.join(u',')));
        QVERIFY(!decoder.commands[beforeCanvas + 1].handles().isEmpty());
        display->close();

        // On-screen label: bottom right, white.
        const qsizetype beforeOsd = decoder.commands.size();
        menuEntry(page, QStringLiteral("menuOsd"))->trigger();
        InfoOsdSheet *osd = nullptr;
        QTRY_VERIFY((osd = openDialog<InfoOsdSheet>(QStringLiteral("infoOsdSheet"))));
        QVERIFY(osd->cornerChip(Ip694OsdCorner::rb)->isChecked() && osd->colorChip(Ip694OsdColor::white)->isChecked());
        test::saveScreenshot(osd, QStringLiteral("kv751_info_osd_sheet"));
        QTest::mouseClick(osd->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(osd->status(), QStringLiteral("Info OSD · RB · White"));
        // Corner and colour must travel together in one command, as two entries of its params.
        QCOMPARE(decoder.commands.size(), beforeOsd + 1);
        const Json params = decoder.commands.last().body["params"];
        // The corner comes first and the colour second: bottom right is sent as 4, white as 1.
        QCOMPARE(params[0]["video channels[0]/text pos"].get<int>(), 4);
        QCOMPARE(params[1]["video channels[0]/text color"].get<int>(), 1);
        osd->close();

        // Identification overlay on.
        menuEntry(page, QStringLiteral("menuIdOsd"))->trigger();
        IdOsdSheet *id = nullptr;
        QTRY_VERIFY((id = openDialog<IdOsdSheet>(QStringLiteral("idOsdSheet"))));
        test::saveScreenshot(id, QStringLiteral("kv751_id_osd_sheet"));
        QTest::mouseClick(id->showButton(), Qt::LeftButton);
        QTRY_COMPARE(id->status(), QStringLiteral("Identification overlay on"));
        QCOMPARE(decoder.commands.last().body["params"][0]["video channels[0]/test pattern"].get<int>(), 4);
        id->close();

        // Decoder name: the field takes 16 characters; the name is sent trimmed.
        menuEntry(page, QStringLiteral("menuName"))->trigger();
        DecoderNameDialog *name = nullptr;
        QTRY_VERIFY((name = openDialog<DecoderNameDialog>(QStringLiteral("decoderNameDialog"))));
        // Types 17 characters, of which the field must drop the last.
        QTest::keyClicks(name->field(), QStringLiteral("12345678901234567"));
        QCOMPARE(name->field()->text().size(), 16);
        QCOMPARE(name->counter()->text(), QStringLiteral("16/16"));
        // The text is 14 characters with its blanks, so it fits the field whole and the trimming
        // to "Lobby west" is left to the code that sends it.
        name->field()->setText(QStringLiteral("  Lobby west  "));
        test::saveScreenshot(name, QStringLiteral("kv751_decoder_name_dialog"));
        QTest::keyClick(name->field(), Qt::Key_Return);
        QTRY_VERIFY(shownMessages(page).contains(QStringLiteral("Name set to Lobby west")));
        QCOMPARE(QString::fromStdString(decoder.commands.last().body["name"].get<std::string>()),
                 QStringLiteral("Lobby west"));

        // A 17-character name is refused before anything is sent.
        const qsizetype beforeLong = decoder.commands.size();
        // Calls the device directly, because the dialog's field cannot hold 17 characters. This
        // checks that the device enforces the limit by itself.
        const Ip694OpsResult tooLong = test::waitTask(page->device()->setDeviceName(QStringLiteral("12345678901234567")));
        QCOMPARE(tooLong.message, QStringLiteral("Name must be 1–16 characters"));
        test::settle(page);
        QCOMPARE(decoder.commands.size(), beforeLong);
        closePage(f, page);
    }

    // Runs both actions twice, first cancelled and then confirmed, on the same page.
    void rebootAndFactoryResetAskFirst()
    {
        FakeIp694Decoder decoder;
        if (!decoder.listen())
            QSKIP("no loopback address of 127.0.0.0/8 could be bound");
        test::HomeFixture f;
        f.store({wallDecoderRecord(decoder.address())});
        QPointer<MainPage> page = openPage(f);
        QVERIFY(page);
        struct Step {
            QString entry;
            QString dialog;
            bool confirm;
            // Running total of raw frames after the step, not the number the step adds: 0, 0, 1,
            // then 3, because a factory reset sends two frames.
            int raws;
        };
        const QList<Step> steps{{QStringLiteral("menuReboot"), QStringLiteral("rebootConfirm"), false, 0},
                                {QStringLiteral("menuFactoryReset"), QStringLiteral("factoryResetConfirm"), false, 0},
                                {QStringLiteral("menuReboot"), QStringLiteral("rebootConfirm"), true, 1},
                                {QStringLiteral("menuFactoryReset"), QStringLiteral("factoryResetConfirm"), true, 3}};
        for (const Step &step : steps) {
            menuEntry(page, step.entry)->trigger();
            QTRY_VERIFY(openDialog(step.dialog));
            // Busy while asking: the menu cannot start another action.
            QVERIFY(page->busy());
            QVERIFY(!page->menuButton()->isEnabled());
            // The picture is taken before the dialog is answered, since the answer closes it.
            if (step.confirm && step.entry == QStringLiteral("menuFactoryReset"))
                test::saveScreenshot(openDialog(step.dialog), QStringLiteral("kv751_factory_reset_confirm"));
            answer(step.dialog, step.confirm);
            QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 10000);
            QTRY_COMPARE(decoder.raws.size(), step.raws);
        }
        // Reboot is command 3; factory reset sends 7, then 3.
        QCOMPARE(quint8(decoder.raws.at(0).bytes.at(20)), quint8(3));
        QCOMPARE(quint8(decoder.raws.at(1).bytes.at(20)), quint8(7));
        QCOMPARE(quint8(decoder.raws.at(2).bytes.at(20)), quint8(3));
        QVERIFY(shownMessages(page).contains(QStringLiteral("Factory reset sent — unit will return at 192.168.0.200")));
        // Both actions use raw frames only, so the list of JSON commands stays empty through all
        // four steps.
        QVERIFY(decoder.commands.isEmpty());
        closePage(f, page);
    }

    // Goes through the cases that must send nothing before the real upload, so the acknowledgement
    // count can be compared with plain totals: 0 up to the upload, 8 after it.
    void wallBackgroundUploadsThePickedPicture()
    {
        FakeIp694Decoder decoder;
        if (!decoder.listen())
            QSKIP("no loopback address of 127.0.0.0/8 could be bound");
        // Binds the decoder's own address, since the page uploads to the address in the record.
        FakeWallPort port{QHostAddress(decoder.address())};
        if (!port.listening)
            QSKIP("TCP 11003 on the decoder's loopback address is taken");
        // Declared before the fixture, so the files still exist while the page is alive; the
        // directory is removed when this object goes out of scope.
        QTemporaryDir dir;
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString picturePath = dir.filePath(QStringLiteral("wall.png"));
        QVERIFY(picture.save(picturePath));
        // The name ends in .png but the content is text, so the refusal has to come from reading
        // the file, not from its extension.
        const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
        {
            // The inner scope closes the file, which flushes the text to disk before the page
            // reads it.
            QFile file(notPicture);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        test::HomeFixture f;
        auto picker = std::make_shared<ChosenFile>();
        // Registered before the page is opened, so the page finds this picker whenever it asks for
        // the service.
        f.context().platform().registerService<FilePicker>(QStringLiteral("file_picker"), picker);
        f.store({wallDecoderRecord(decoder.address())});
        QPointer<MainPage> page = openPage(f);
        QVERIFY(page);
        // Replaces the page's bind step with a coroutine that finishes at once with no value. The
        // lambda captures nothing, so the coroutine does not depend on the lambda object's
        // lifetime.
        page->setWallBackgroundBind([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });

        // Nothing picked, then a file that is no picture: nothing is sent.
        menuEntry(page, QStringLiteral("menuBg"))->trigger();
        QTRY_VERIFY(!page->busy());
        picker->path = notPicture;
        menuEntry(page, QStringLiteral("menuBg"))->trigger();
        // One list of the shown messages, searched from its own begin to its own end.
        const auto saidUnreadable = [&page] {
            const QStringList texts = shownMessages(page);
            return std::any_of(texts.begin(), texts.end(),
                               [](const QString &t) { return t.startsWith(QStringLiteral("Could not read image: ")); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(saidUnreadable(), 15000);
        QTRY_VERIFY(!page->busy());
        QCOMPARE(port.acks, 0);

        // Clearing asks; "Cancel" sends nothing.
        menuEntry(page, QStringLiteral("menuBgClear"))->trigger();
        answer(QStringLiteral("wallClearConfirm"), false);
        QTRY_VERIFY(!page->busy());
        QCOMPARE(port.acks, 0);

        // The picture: two passes of four acknowledged steps, the page busy throughout.
        picker->path = picturePath;
        menuEntry(page, QStringLiteral("menuBg"))->trigger();
        QTRY_VERIFY(page->busy());
        // The poll has to see exactly 4, so it relies on the pause between the two passes being
        // longer than a polling interval. The page must still be busy at that point.
        QTRY_VERIFY_WITH_TIMEOUT(port.acks == 4, 10000);
        QVERIFY(page->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 40000);
        QCOMPARE(port.acks, 8);
        QTRY_VERIFY(shownMessages(page).contains(QStringLiteral("Background uploaded")));
        QCOMPARE(port.pictures.size(), 2);
        // The picture is only 64 by 36 pixels, yet the payload has the fixed NV12 size, so it must
        // have been scaled before sending.
        QCOMPARE(port.pictures.first().size(), ip694::Ip694Nv12::kNv12Bytes);
        // NV12 starts with the brightness plane, so the first byte is the top left pixel's luma.
        // White gives 255 in full range; limited range would give 235.
        QCOMPARE(quint8(port.pictures.first().at(0)), quint8(255));
        closePage(f, page);
    }

    // No address and no channel: both rows end in a dash, the wall
    // background stops before its dialog.
    void recordWithoutAddress()
    {
        test::HomeFixture f;
        DeviceItem item = wallDecoderRecord(QString());
        // Overwrites the channel that wallDecoderRecord has just stored, so both rows lack a
        // value.
        Ip694ScenePersistence::setDecoderChannel(item, QString());
        f.store({item});
        QPointer<MainPage> page = openPage(f);
        QVERIFY(page);
        // Only the two leading rows are compared; the entries after them are covered by
        // menuFollowsTheLock.
        QCOMPARE(menuShape(page).mid(0, 2), (QStringList{QStringLiteral("IP —"), QStringLiteral("MAC —")}));
        menuEntry(page, QStringLiteral("menuBgClear"))->trigger();
        QTRY_VERIFY(shownMessages(page).contains(QStringLiteral("Decoder IP not set")));
        QTRY_VERIFY(!page->busy());
        // Checked after the message has appeared and the page is idle again, when a dialog would
        // already have been opened.
        QVERIFY(!openDialog(QStringLiteral("wallClearConfirm")));
        closePage(f, page);
    }

    // An empty channel becomes a dash and 23 characters pass unchanged. The 26-character id keeps
    // its first 11 and last 8 characters around an ellipsis, 20 in all, so both ends stay
    // readable.
    void channelLabelIsShortenedInTheMiddle()
    {
        QCOMPARE(MainPage::channelLabel(QString()), QStringLiteral("—"));
        QCOMPARE(MainPage::channelLabel(kWallChannel), kWallChannel);
        QCOMPARE(MainPage::channelLabel(QStringLiteral("stream-0123456789abcdefXYZ")), QStringLiteral("stream-0123…bcdefXYZ"));
    }
};

// The class is declared in this source file, so its generated moc code has to be included below it
// for the slots to be found and run.
QTEST_MAIN(TestKv751Menu)
#include "tst_kv751_menu_peer.moc"
