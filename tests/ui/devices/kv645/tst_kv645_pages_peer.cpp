// The KV-645 page against the fake matrix: its three tabs and its dialogs at
// the smallest and a wide window; the lines its drop-downs, power buttons and
// switches send, each holding the poll until a second after its answer; what
// a refused change shows; names and presets; and the record kept on leaving.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv645/device.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/drawn_text.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/framework/preset_choice_dialog.h"
#include "ui/devices/kv645/main_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv645;
using kelzo::test::FakeSxMatrix;

namespace {

// The dialog a menu entry opened over the page's window.
template <typename Dialog>
Dialog *kv645Dialog(MainPage *page)
{
    // Each try scans again and keeps the last visible match, so a test must see one dialog gone
    // before it asks for the next of the same type.
    Dialog *shown = nullptr;
    // No dialog is an answer too: the caller checks for it.
    (void)QTest::qWaitFor(
        [&] {
            for (Dialog *dialog : page->window()->findChildren<Dialog *>())
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        },
        test::kPeerWait_ms);
    return shown;
}

// Waits until the window has no visible child dialog of the type. A dialog that is hidden but not
// yet deleted counts as gone; false means one was still open when the wait ran out.
template <typename Dialog>
bool kv645DialogGone(MainPage *page)
{
    return QTest::qWaitFor(
        [page] {
            for (Dialog *dialog : page->window()->findChildren<Dialog *>())
                if (dialog->isVisible())
                    return false;
            return true;
        },
        test::kPeerWait_ms);
}

MatrixPortListTab *kv645List(MainPage *page)
{
    return qobject_cast<MatrixPortListTab *>(page->currentTab());
}

} // namespace

// The fixture, and with it the page, is local to each test, while the fake is a member that lives
// until cleanup(). The page is therefore gone before the server it talks to, and no state passes
// from one test to the next.
class TestKv645PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeSxMatrix> m_fake;

    // Loads the fake with a known state before it listens, opens the page on it and makes one full
    // read. Null stands for a failed listen, a failed open or a read that did not bring the names,
    // so callers check it first.
    MainPage *open(test::DevicePageFixture &env)
    {
        m_fake = std::make_unique<FakeSxMatrix>(sxmatrix::SxFamily::kv645);
        // Output 4 reports an input the matrix does not have.
        m_fake->groups[QStringLiteral("out_souece")] = {0, 1, 3, 9};
        // These output switches all start on, so one click on any of them in changesHoldThePoll
        // must send a 0. Embedding starts on for input 1 only, so a click on input 4 must send a
        // 1.
        for (const char *group : {"out_onff", "out_onff2", "out_audio_hdmi", "out_audio_hdmi2", "out_audio_dec"})
            m_fake->groups[QLatin1String(group)] = {1, 1, 1, 1};
        m_fake->groups[QStringLiteral("in_audio_embed")] = {1, 0, 0, 0};
        m_fake->names[QStringLiteral("inputs")] = QStringList{"Camera", "Laptop", "Blu-ray player", "Stage"};
        m_fake->names[QStringLiteral("outputs")] =
            QStringList{"Hall projector", "Stage", "Bar", "Lobby screen", "Hall HDBT", "Stage HDBT", "Bar HDBT", "Lobby HDBT"};
        m_fake->names[QStringLiteral("presets")] = QStringList{"Show", "Talk", "Film", "Party", "P5", "P6", "P7", "P8"};
        if (!m_fake->listen())
            return nullptr;
        DeviceItem record = test::sxRecord(m_fake->address(), QStringLiteral("645"));
        record.tag = QStringLiteral("Conference matrix");
        auto *page = env.open<MainPage>(record, QStringLiteral("/MainPageKV645"));
        if (!page)
            return nullptr;
        // The first poll, without waiting for the poll's period.
        test::waitTask(page->device()->getAllSettings());
        page->device()->announce(DeviceChange::status);
        // The name comes from the fake's list, so finding it proves that the read reached the
        // device. On an empty port list value(0) yields a default port, which fails the comparison
        // instead of reading out of range.
        return page->device()->outputPorts().value(0).name == QLatin1String("Hall projector") ? page : nullptr;
    }

private Q_SLOTS:
    void cleanup() { m_fake.reset(); }

    // Names the matrix holds are drawn as they stand, never as rich text,
    // on every tab.
    void namesAreDrawnAsTheyStand()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        // The names change only now because open() itself looks for "Hall projector" on output 1
        // and would return null for another name. The second read then brings the new ones to the
        // page.
        m_fake->names[QStringLiteral("inputs")][0] = test::kNameWithScript;
        m_fake->names[QStringLiteral("outputs")][0] = test::kNameInBold;
        m_fake->names[QStringLiteral("presets")][0] = test::kNameInBold;
        test::waitTask(page->device()->getAllSettings());
        page->device()->announce(DeviceChange::status);
        QTRY_COMPARE(test::drawnOnEveryTab(page, {test::kNameWithScript, test::kNameInBold}, QStringLiteral("kv645_names_tab")),
                     QString());
    }

    void tabsAndDialogs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // Visits the tabs, then opens and cancels each listed dialog, and proves at the end that
    // looking around sent no command. The expected values are the state that open() put in the
    // fake.
    void tabsAndDialogs()
    {
        QFETCH(QSize, size);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Routing", "Input", "Output"}));
        QCOMPARE(page->menuLabels(),
                 (QStringList{"Product Manual", "Input/Output Setup", "App Presets", "Save Preset", "Load Preset"}));
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());

        // Routing: outputs 1 to 4 only, each with its input, none for output 4.
        MatrixPortListTab *routing = kv645List(page);
        QVERIFY(routing);
        QCOMPARE(routing->rowNames().size(), kRoutedOutputs);
        // Rows and reported inputs both count from zero: output 3 reports 3, the fourth name,
        // "Stage". Output 4 reports 9, beyond the last index 3, so its drop-down has no current
        // entry.
        QCOMPARE(routing->rowChoices().at(2)->currentText(), QStringLiteral("Stage"));
        QCOMPARE(routing->rowChoices().at(3)->currentIndex(), -1);
        QCOMPARE(routing->rowExtras().size(), kRoutedOutputs);
        QVERIFY(routing->findChild<QPushButton *>(QStringLiteral("pocOn")));
        QVERIFY(!routing->routeAllButton()->isVisible());
        env.screenshot(QStringLiteral("kv645_routing") + suffix);

        page->selectTab(1);
        QCoreApplication::processEvents();
        QVERIFY(page->currentTab()->findChild<QCheckBox *>(QStringLiteral("audioEmbed1"))->isChecked());
        QVERIFY(!page->currentTab()->findChild<QCheckBox *>(QStringLiteral("audioEmbed2"))->isChecked());
        env.screenshot(QStringLiteral("kv645_input") + suffix);
        page->selectTab(2);
        QCoreApplication::processEvents();
        QVERIFY(page->currentTab()->findChild<QCheckBox *>(QStringLiteral("videoHdbt3"))->isChecked());
        env.screenshot(QStringLiteral("kv645_output") + suffix);

        const QList<QPair<QString, QString>> dialogs{{"Input/Output Setup", "port_names"},
                                                     {"App Presets", "preset_names"},
                                                     {"Save Preset", "save_preset"},
                                                     {"Load Preset", "load_preset"}};
        for (const auto &[entry, file] : dialogs) {
            page->runMenuEntry(entry);
            // Searching by QDialog finds whatever dialog the entry opened, which is why the loop
            // must see each one gone before it runs the next entry.
            QDialog *dialog = kv645Dialog<QDialog>(page);
            QVERIFY2(dialog, qPrintable(entry));
            QVERIFY(page->device()->pollingHeld());
            test::saveScreenshot(dialog, QStringLiteral("kv645_") + file + suffix);
            dialog->reject();
            QVERIFY(kv645DialogGone<QDialog>(page));
        }
        QVERIFY(!page->device()->pollingHeld());
        QVERIFY(m_fake->commands.isEmpty());
    }

    // Each row works one control and gives the single line it must send. For the switches the last
    // digit is the new state. HDBT rows 1 to 4 are outputs 5 to 8, so row 2 gives out6 and row 4
    // gives out8. The route row picks index 1, which goes out as matrix=2.
    void changesHoldThePoll_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");  // a switch's name, or "route" / "pocOn4" / "pocOff1"
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("path");
        QTest::newRow("second input for output 3") << 0 << "route" << "#video_d out3 matrix=2" << "output.set";
        QTest::newRow("power over cable on, output 4") << 0 << "pocOn4" << "#power poc4=1" << "output.set";
        QTest::newRow("power over cable off, output 1") << 0 << "pocOff1" << "#power poc1=0" << "output.set";
        QTest::newRow("audio embedding, input 4") << 1 << "audioEmbed4" << "#audio_d in4 enc=1" << "input.set";
        QTest::newRow("video HDBT, second row") << 2 << "videoHdbt2" << "#video_d out6 onoff=0" << "output.set";
        QTest::newRow("video HDMI, first row") << 2 << "videoHdmi1" << "#video_d out1 onoff=0" << "output.set";
        QTest::newRow("audio DEC, third row") << 2 << "audioDec3" << "#audio_d out3 dec=0" << "output.set";
        QTest::newRow("audio HDMI, fourth row") << 2 << "audioHdmi4" << "#audio_d out4 hdmi=0" << "output.set";
        QTest::newRow("audio HDBT, fourth row") << 2 << "audioHdbt4" << "#audio_d out8 hdmi=0" << "output.set";
    }
    // Every change goes through the page: it is sent, the page says so, and
    // the poll stays held after the answer until a second has passed.
    void changesHoldThePoll()
    {
        QFETCH(int, tab);
        QFETCH(QString, control);
        QFETCH(QString, line);
        QFETCH(QString, path);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->selectTab(tab);
        Device *device = page->device();
        QVERIFY(!device->pollingHeld());
        // Null for the route and power rows, whose controls are not check boxes; the later checks
        // use the pointer to tell whether a switch was pressed.
        QCheckBox *toggle = page->currentTab()->findChild<QCheckBox *>(control);
        if (control == QLatin1String("route")) {
            // Emitting activated() reports a user's choice without moving the drop-down itself.
            kv645List(page)->rowChoices().at(2)->activated(1);
        } else if (control.startsWith(QLatin1String("poc"))) {
            // "pocOn4" splits into the row "poc4" and the button "pocOn" inside it. Only the last
            // character is taken as the output, so this works for one-digit outputs.
            const QString output = control.right(1);
            QWidget *row = page->currentTab()->findChild<QWidget *>(QStringLiteral("poc") + output);
            QVERIFY(row);
            row->findChild<QPushButton *>(control.chopped(1))->click();
        } else {
            QVERIFY(toggle);
            toggle->click();
        }
        // Checked without a wait: the hold has to start with the click, before the answer, or a
        // poll in between could draw the old state.
        QVERIFY(device->pollingHeld());
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->lines(), QStringList{line}, test::kPeerWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(env.message(), QStringLiteral("Command sent"), test::kPeerWait_ms);
        QVERIFY(m_fake->commands.value(0).path.startsWith(path));
        // Answered: still held, so no status read can show the old state.
        QVERIFY(device->pollingHeld());
        if (toggle)
            QCOMPARE(toggle->isChecked(), line.endsWith(QLatin1Char('1')));
        QTRY_VERIFY_WITH_TIMEOUT(!device->pollingHeld(), test::kPeerWait_ms);
        // This read comes after the release, so the checks below compare with what the fake
        // stored, not merely with what the click drew.
        test::waitTask(device->getAllSettings());
        if (control == QLatin1String("route"))
            QCOMPARE(kv645List(page)->rowChoices().at(2)->currentText(), QStringLiteral("Laptop"));
        if (toggle)
            QCOMPARE(toggle->isChecked(), line.endsWith(QLatin1Char('1')));
    }

    // A change the matrix refuses says so; the page keeps the new choice
    // until the matrix's next report.
    void refusedChangeSaysChangeFailed()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        // Queued after open(), whose own read has to succeed, so that the 500 is there for the
        // change that follows.
        m_fake->peer().enqueue(test::HttpPeerReply::text(500, "busy"));
        kv645List(page)->rowChoices().at(2)->activated(1);
        QTRY_VERIFY_WITH_TIMEOUT(env.message().startsWith(QStringLiteral("Change failed")), test::kPeerWait_ms);
        env.screenshot(QStringLiteral("kv645_change_failed"));
        // The fake still has output 3 on index 3, yet the page shows index 1, "Laptop". The read
        // below brings "Stage" back.
        QCOMPARE(kv645List(page)->rowChoices().at(2)->currentText(), QStringLiteral("Laptop"));
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(kv645List(page)->rowChoices().at(2)->currentText(), QStringLiteral("Stage"));
    }

    // The port names dialog sends only the changed names, once; a name with
    // ";" is refused before anything is sent. Preset names and presets go
    // through their dialogs and say what the matrix answered.
    void namesAndPresets()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        auto *ports = kv645Dialog<PortNamesDialog>(page);
        QVERIFY(ports);
        QCOMPARE(ports->fields().size(), kInputs + kOutputs);
        ports->fields().at(1)->setText(QStringLiteral("Laptop;#video_d out1 matrix=1"));
        ports->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(ports->fieldError(1).contains(QStringLiteral("\";\"")), test::kPeerWait_ms);
        test::saveScreenshot(ports, QStringLiteral("kv645_port_names_refused"));
        QVERIFY(m_fake->commands.isEmpty());
        // Back to the name the matrix already has, so this field counts as unchanged and only
        // "Gallery" may be sent. The fields list the inputs first, so kInputs + 5 is output 6.
        ports->fields().at(1)->setText(QStringLiteral("Laptop"));
        ports->fields().at(kInputs + 5)->setText(QStringLiteral("Gallery"));
        ports->saveButton()->click();
        QVERIFY(kv645DialogGone<PortNamesDialog>(page));
        // The matrix numbers all names in one row: inputs 0 to 3, outputs from 4, presets from 12.
        // Output 6 is therefore 4 + 5 = 9, and the first preset, renamed below, is 12.
        QCOMPARE(m_fake->lines(), QStringList{"#name9 str=Gallery"});
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Port names saved for ") + page->device()->item.tag.get());
        QCOMPARE(page->device()->outputPorts().at(5).name, QStringLiteral("Gallery"));

        page->runMenuEntry(QStringLiteral("App Presets"));
        auto *presets = kv645Dialog<PresetAliasesDialog>(page);
        QVERIFY(presets);
        presets->fields().at(0)->setText(QStringLiteral("Concert"));
        presets->saveButton()->click();
        QVERIFY(kv645DialogGone<PresetAliasesDialog>(page));
        QCOMPARE(m_fake->lines().mid(1), QStringList{"#name12 str=Concert"});

        page->runMenuEntry(QStringLiteral("Save Preset"));
        auto *save = kv645Dialog<PresetChoiceDialog>(page);
        QVERIFY(save);
        QCOMPARE(save->choices().size(), kPresets);
        // The fake now refuses preset commands. The dialog has to stay open and keep its choice,
        // because the second click below comes without another choose().
        m_fake->presetStatus = 500;
        save->choose(3);
        save->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(save->problem().startsWith(QStringLiteral("Change failed")), test::kPeerWait_ms);
        test::saveScreenshot(save, QStringLiteral("kv645_save_preset_refused"));
        m_fake->presetStatus = 200;
        save->actionButton()->click();
        QVERIFY(kv645DialogGone<PresetChoiceDialog>(page));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Preset saved: Film"));

        page->runMenuEntry(QStringLiteral("Load Preset"));
        auto *load = kv645Dialog<PresetChoiceDialog>(page);
        QVERIFY(load);
        load->choose(1);
        load->actionButton()->click();
        QVERIFY(kv645DialogGone<PresetChoiceDialog>(page));
        // Preset 1 was "Show" until the dialog above renamed it, so this also shows that the page
        // uses the new name.
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Preset loaded: Concert"));
        // The refused save is recorded as well, so preset 3 stands twice. A save ends in exe=1, a
        // load in exe=0.
        QCOMPARE(m_fake->lines().mid(2), (QStringList{"#preset:3 exe=1", "#preset:3 exe=1", "#preset:1 exe=0"}));
        QVERIFY(m_fake->commands.value(4).path.startsWith(QStringLiteral("preset.set")));
    }

    // Leaving the page stops the poll and keeps the state in the record.
    void leavingStoresTheRecord()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->selectTab(2);
        page->currentTab()->findChild<QCheckBox *>(QStringLiteral("videoHdbt1"))->click();
        // The change must have arrived before the page is left, or the stored state could still be
        // the old one.
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->lines(), QStringList{"#video_d out5 onoff=0"}, test::kPeerWait_ms);
        const DeviceObjectPtr device = page->deviceObject();
        const qint64 id = device->item.id.get();
        QVERIFY(device->time);
        QVERIFY(env.navigator()->pop());
        // Leaving writes the record in a task of its own; reading the store before it ends could
        // find the old record.
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        QTRY_VERIFY(!device->time);
        const DeviceItem kept = env.stored(id);
        const Json settings = Json::parse(kept.savemodelist.get().toStdString());
        // The click turned off the first HDBT switch, so [1,1,1,1] becomes [0,1,1,1]. The routing
        // list is stored as reported, with the 9 that matches no input.
        QCOMPARE(settings["binary"]["out_onff2"], Json::parse("[0,1,1,1]"));
        QCOMPARE(settings["binary"]["out_souece"], Json::parse("[0,1,3,9]"));
        const Json ports = Json::parse(kept.portnamelist.get().toStdString());
        // The port record is keyed by number from one: output 5 is the first HDBT output, just
        // switched off, and input 3 has the third name.
        QCOMPARE(ports["outputs"]["5"]["out_onff"], Json(0));
        QCOMPARE(ports["inputs"]["3"]["name"], Json("Blu-ray player"));
        QCOMPARE(Json::parse(kept.modenamelist.get().toStdString())["2"]["name"], Json("Talk"));
    }

    // A demo matrix works on the page as a matrix does, in the process.
    void demoWorksLocally()
    {
        test::DevicePageFixture env;
        DevicePageArguments arguments;
        // This is no valid IPv4 address, so no real device can answer and the values below must
        // come from the demo.
        DeviceItem record = test::sxRecord(QStringLiteral("999.999.999.999"), QStringLiteral("645"));
        record.tag = QStringLiteral("Demo KV-645");
        arguments.deviceItem = record;
        auto owner = std::make_unique<MainPage>(env.context(), arguments);
        MainPage *page = owner.get();
        page->resize(800, 600);
        page->show();
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(kv645List(page)->rowChoices().at(3)->currentText(), QStringLiteral("Input4"));
        kv645List(page)->rowChoices().at(3)->activated(0);
        QTRY_COMPARE_WITH_TIMEOUT(page->device()->outputPorts().at(3).feed, 1, test::kPeerWait_ms);
        page->selectTab(1);
        page->currentTab()->findChild<QCheckBox *>(QStringLiteral("audioEmbed2"))->click();
        // Reading after the release makes the values below the ones the demo kept. The click
        // turned off embedding for input 2, which is index 1; feed counts inputs from one, so
        // index 0 became 1.
        QTRY_VERIFY_WITH_TIMEOUT(!page->device()->pollingHeld(), test::kPeerWait_ms);
        test::waitTask(page->device()->getAllSettings());
        QVERIFY(!page->device()->switches().audioEmbed[1]);
        QCOMPARE(page->device()->outputPorts().at(3).feed, 1);
        test::saveScreenshot(page, QStringLiteral("kv645_demo_input"));
    }
};

QTEST_MAIN(TestKv645PagesPeer)
#include "tst_kv645_pages_peer.moc"
