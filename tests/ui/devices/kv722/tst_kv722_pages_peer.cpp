// The KV-722 page against the fake matrix: its tabs at the smallest and a
// wide window with each catalogue tab's details, the lines the routing, the
// presets area and the IO Settings and Audio controls send, the menu's names
// and presets with their outcome on the page, and what leaving the page does.
#include "core/devices/kv722/device.h"
#include "peers/kv722/fake_kv722_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "peers/sxmatrix/sx_status_frame.h"
#include "ui/devices/framework/reach_banner.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/drawn_text.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/framework/preset_choice_dialog.h"
#include "ui/devices/kinds/status_matrix/aspect_box.h"
#include "ui/devices/kv722/main_page.h"
#include "ui/devices/kv722/settings_list.h"
#include "ui/devices/kinds/status_matrix/layout_picture.h"
#include "ui/devices/kinds/status_matrix/presets_area.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv722;
using kelzo::test::FakeKv722Matrix;

namespace {

// The dialog shown, held so that its deletion once answered leaves it null.
template <typename Dialog>
QPointer<Dialog> kv722Dialog(MainPage *page)
{
    // Polls for up to three seconds, because a dialog may open some time after its menu entry is
    // run. Hidden dialogs are passed over, as one answered earlier may still await deletion, and
    // if several are visible the last one found is returned.
    Dialog *shown = nullptr;
    // No dialog is an answer too: the caller checks for it.
    (void)QTest::qWaitFor(
        [&] {
            for (Dialog *dialog : page->window()->findChildren<Dialog *>())
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        },
        3000);
    return shown;
}

// Looks in the tab now shown and nowhere else, so a tab has to be selected before its controls are
// asked for. findChild() searches descendants only, hence the check of the tab itself first. An
// empty name matches any widget of the type, and the result is null when there is no tab or no
// match.
template <typename T>
T *kv722Find(MainPage *page, const QString &name = QString())
{
    QWidget *tab = page->currentTab();
    if (auto *self = qobject_cast<T *>(tab); self && (name.isEmpty() || self->objectName() == name))
        return self;
    return tab ? tab->findChild<T *>(name) : nullptr;
}

// QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so a choice made
// in code has to emit it by hand to reach whatever listens for the user.
void kv722Choose(QComboBox *choice, int index)
{
    choice->setCurrentIndex(index);
    Q_EMIT choice->activated(index);
}

} // namespace

// Drives a MainPage through its widgets and reads the result from the fake's recorded commands,
// from the device's settings or from the page. Tests that need the fake call open(), which
// replaces it with a fresh one, so no command or name carries over from one test to the next.
class TestKv722PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv722Matrix> m_fake;

    // Fills a fake with known values, opens the page on a record with the fake's address and waits
    // for one full read. The page is handed back only when the first output's name has arrived, so
    // a caller that got one knows the reply was read; null means the fake, the page or the read
    // failed.
    MainPage *open(test::DevicePageFixture &env)
    {
        m_fake = std::make_unique<FakeKv722Matrix>();
        // Name posts and menu presets go without the session, as the unit takes them.
        m_fake->requireSession = false;
        // One source per output, with inputs counted from 0: {0, 1, 0, 3} puts the first and the
        // third output on the first input.
        m_fake->groups[QStringLiteral("source_mx")] = {0, 1, 0, 3};
        m_fake->groups[QStringLiteral("onoff_in")] = {1, 1, 0, 1};
        m_fake->groups[QStringLiteral("onoff_out")] = {1, 1, 1, 0};
        m_fake->groups[QStringLiteral("format")] = {2, 0, 1, 3};
        // Eight values for four inputs: the third input's delay is the 51 at index 4, which the
        // page shows as Auto.
        m_fake->groups[QStringLiteral("audio_delay_val")] = {0, 0, 12, 0, 51, 0, 3, 0};
        m_fake->groups[QStringLiteral("audio_hdmi_onoff")] = {1, 0, 1, 1};
        m_fake->groups[QStringLiteral("audio_hdmi_src")] = {0, 5, 8, 9};
        m_fake->groups[QStringLiteral("audio_dec_onoff")] = {1, 1, 0, 0};
        // The third output's 6 has no entry in the page's DEC drop-down, which is why that one
        // must show no choice.
        m_fake->groups[QStringLiteral("audio_dec_src")] = {0, 8, 6, 3};
        m_fake->names[QStringLiteral("inputs")] = QStringList{"Camera", "Laptop", "Blu-ray player", "Stage"};
        m_fake->names[QStringLiteral("outputs")] = QStringList{"Hall projector", "Stage", "Bar", "Lobby screen"};
        m_fake->names[QStringLiteral("presets")] = QStringList{"Morning", "Lunch", "Show", "Night", "Scene5", "Scene6", "Scene7", "Late"};
        if (!m_fake->listen())
            return nullptr;
        auto *page = env.open<MainPage>(test::sxRecord(m_fake->address(), QStringLiteral("722")), QStringLiteral("/MainPageKV722"));
        if (!page)
            return nullptr;
        test::waitTask(page->device()->getAllSettings());
        return page->device()->outputPorts().value(0).name == QLatin1String("Hall projector") ? page : nullptr;
    }

private Q_SLOTS:
    // Names the matrix holds are drawn as they stand, never as rich text,
    // on every tab.
    void namesAreDrawnAsTheyStand()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        // Set after open(), which writes its own names and gives no page unless the first output
        // reads "Hall projector". The page learns of them through the second read.
        m_fake->names[QStringLiteral("inputs")][0] = test::kNameWithScript;
        m_fake->names[QStringLiteral("outputs")][0] = test::kNameInBold;
        m_fake->names[QStringLiteral("presets")][0] = test::kNameInBold;
        test::waitTask(page->device()->getAllSettings());
        QTRY_COMPARE(test::drawnOnEveryTab(page, {test::kNameWithScript, test::kNameInBold}, QStringLiteral("kv722_names_tab")),
                     QString());
    }

    // QtTest calls this after each test function and data row. The test's fixture is a local and
    // is gone by then, so the fake outlives the fixture.
    void cleanup() { m_fake.reset(); }

    void tabs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void tabs()
    {
        QFETCH(QSize, size);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        QCOMPARE(page->tabLabels(), (QStringList{"Routing", "IO Settings", "Audio"}));
        QCOMPARE(page->menuLabels(), (QStringList{"Product Manual", "Input/Output Setup", "App Presets", "Save Preset", "Load Preset"}));
        QCOMPARE(page->selectedTab(), 0);
        auto *area = kv722Find<sxmatrix::PresetsArea>(page);
        QVERIFY(area);
        QCOMPARE(area->category(), QStringLiteral("User"));
        QVERIFY(!area->selected());
        QTRY_VERIFY(kv722Find<sxmatrix::AspectBox>(page) && kv722Find<sxmatrix::AspectBox>(page)->sideBySide());
        QCOMPARE(area->userButtons().value(2)->text(), QStringLiteral("Show"));
        env.screenshot(QStringLiteral("kv722_routing_user") + suffix);
        const QStringList tabs{"matrix", "video_wall", "multiview"};
        for (int t = 1; t <= 3; ++t) {
            area->tabBar()->setCurrentIndex(t);
            QVERIFY(area->hint()->isVisible());
            area->layoutList()->setCurrentRow(0);
            // chooseLayout() takes the layout's number, kept in the item's user role, and not the
            // row: row 0 of the video wall tab is layout 5.
            area->chooseLayout(area->layoutList()->item(0)->data(Qt::UserRole).toInt());
            QTRY_VERIFY(area->picture()->isVisible());
            QVERIFY(area->applyButton()->isVisible());
            env.screenshot(QStringLiteral("kv722_routing_") + tabs[t - 1] + suffix);
        }
        page->selectTab(1);
        QTRY_VERIFY(kv722Find<SettingsList>(page, QStringLiteral("inputVideoList")));
        // Control names count ports from 1, the commands from 0: inputVideoChoice3 belongs to in2.
        auto *delay = kv722Find<QComboBox>(page, QStringLiteral("inputVideoChoice3"));
        QCOMPARE(delay->currentText(), QStringLiteral("Auto"));
        QCOMPARE(delay->count(), 52);
        QVERIFY(!kv722Find<ToggleSwitch>(page, QStringLiteral("inputVideoSwitch3"))->isChecked());
        QCOMPARE(kv722Find<QComboBox>(page, QStringLiteral("outputVideoChoice4"))->currentText(), QStringLiteral("720p60"));
        env.screenshot(QStringLiteral("kv722_io_settings") + suffix);
        page->selectTab(2);
        QTRY_VERIFY(kv722Find<SettingsList>(page, QStringLiteral("decAudioList")));
        QCOMPARE(kv722Find<QComboBox>(page, QStringLiteral("hdmiAudioChoice4"))->currentText(), QStringLiteral("Auto ENC"));
        // The DEC drop-down has no ENC sources: a reported one shows the hint.
        auto *decSource = kv722Find<QComboBox>(page, QStringLiteral("decAudioChoice3"));
        QCOMPARE(decSource->currentIndex(), -1);
        QCOMPARE(decSource->placeholderText(), QStringLiteral("-"));
        QCOMPARE(decSource->count(), 5);
        env.screenshot(QStringLiteral("kv722_audio") + suffix);
        // A window higher than wide puts the presets under the outputs.
        page->selectTab(0);
        env.resize(QSize(600, 900));
        QTRY_VERIFY(kv722Find<sxmatrix::AspectBox>(page) && !kv722Find<sxmatrix::AspectBox>(page)->sideBySide());
        env.screenshot(QStringLiteral("kv722_routing_upright_600x900"));
    }

    // Routing, user presets and layouts as the routing page sends them.
    void routingPage()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        auto *outputs = kv722Find<MatrixPortListTab>(page);
        QVERIFY(outputs);
        QCOMPARE(outputs->rowChoices().size(), 4);
        // Index 1 is the second output, out1 in the command, which open() left on the second
        // input.
        QComboBox *second = outputs->rowChoices().value(1);
        QCOMPARE(second->itemText(2), QStringLiteral("Blu-ray player"));
        kv722Choose(second, 2);
        QTRY_COMPARE(m_fake->lines(), QStringList{"#video_d out1 source=2"});
        QCOMPARE(m_fake->commands.value(0).path, QStringLiteral("video.set"));
        // Routing sends the session cookie even though the fake does not ask for one here.
        QCOMPARE(m_fake->commands.value(0).cookie, m_fake->sessionCookie());
        QCOMPARE(page->device()->settings["source_mx"][1], Json(2));
        // The entry for the source in use has a foreground set, and the entry for the source
        // before the change, index 1, must not keep one.
        QVERIFY(second->itemData(2, Qt::ForegroundRole).isValid());
        QVERIFY(!second->itemData(1, Qt::ForegroundRole).isValid());

        QComboBox *all = outputs->routeAllChoice();
        QVERIFY(all);
        QCOMPARE(all->currentIndex(), -1);
        QCOMPARE(all->placeholderText(), QStringLiteral("-"));
        // 255 in place of an output number addresses all outputs. The drop-down holds no state of
        // its own, so it must fall back to no choice while the rows take the new input.
        kv722Choose(all, 0);
        QTRY_COMPARE(m_fake->lines().size(), 2);
        QCOMPARE(m_fake->lines().value(1), QStringLiteral("#video_d out255 source=0"));
        QCOMPARE(all->currentIndex(), -1);
        for (QComboBox *row : outputs->rowChoices())
            QCOMPARE(row->currentIndex(), 0);

        auto *area = kv722Find<sxmatrix::PresetsArea>(page);
        // User presets are sent as scene and a number from 0, with exe=2 for loading; the third
        // button is scene2.
        area->userButtons().value(2)->click();
        QTRY_COMPARE(m_fake->lines().size(), 3);
        QCOMPARE(m_fake->lines().value(2), QStringLiteral("#preset scene2 exe=2"));
        QCOMPARE(area->selected(), std::optional(2));

        area->tabBar()->setCurrentIndex(2);
        // Changing the category drops the selection, so the preset picked under "User" is no
        // longer marked.
        QVERIFY(!area->selected());
        QCOMPARE(area->layoutList()->count(), 20);
        QCOMPARE(area->layoutList()->item(0)->data(Qt::UserRole).toInt(), 5);
        QVERIFY(area->layoutList()->item(0)->text().startsWith(QLatin1String("5")));
        area->chooseLayout(5);
        QCOMPARE(area->detailsTitle()->text(), QStringLiteral("2x2"));
        QCOMPARE(area->detailsText()->text(), QStringLiteral("Standard 2x2 Video Wall"));
        area->applyButton()->click();
        QTRY_COMPARE(m_fake->lines().size(), 4);
        // A layout goes out as mode with its own catalogue number, where a user preset goes out as
        // scene with its index.
        QCOMPARE(m_fake->lines().value(3), QStringLiteral("#preset mode5 exe=2"));
        QCOMPARE(m_fake->commands.value(3).path, QStringLiteral("video.set"));

        area->tabBar()->setCurrentIndex(3);
        QCOMPARE(area->hint()->text(), QStringLiteral("Select a preset for details"));
        QList<int> numbers;
        for (int row = 0; row < area->layoutList()->count(); ++row)
            numbers << area->layoutList()->item(row)->data(Qt::UserRole).toInt();
        QCOMPARE(numbers, (QList<int>{25, 26, 27, 28, 29}));
        // Another tab and back: the presets area starts again at "User".
        page->selectTab(1);
        page->selectTab(0);
        // Looked up again instead of using area, which may be gone once its tab was left.
        QTRY_VERIFY(kv722Find<sxmatrix::PresetsArea>(page));
        QCOMPARE(kv722Find<sxmatrix::PresetsArea>(page)->category(), QStringLiteral("User"));
    }

    // The expected values follow from what open() put in the fake. A switch row sends the opposite
    // of the stored state: the second output's video is 1 and the click sends 0, the third input's
    // is 0 and the click sends 1.
    void settingsControls_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");  // -1: the switch is clicked
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("line");
        QTest::newRow("third input's delay automatic") << 1 << "inputVideoChoice3" << 51 << "audio_set" << "#audio_d in2 delay_value=51";
        QTest::newRow("second output's video off") << 1 << "outputVideoSwitch2" << -1 << "output.set" << "#video_d out1 onoff=0";
        QTest::newRow("third input's video on") << 1 << "inputVideoSwitch3" << -1 << "input.set" << "#video_d in2 onoff=1";
        QTest::newRow("720p60 on the first output") << 1 << "outputVideoChoice1" << 3 << "output.set" << "#video_d out0 resolution=3";
        // The entry's position is not the value sent: the fifth entry of the DEC list stands for
        // source 8, while in the HDMI list below position 9 is also source 9.
        QTest::newRow("auto HDMI as DEC source") << 2 << "decAudioChoice1" << 4 << "output.set" << "#audio_d out0 dec_source=8";
        QTest::newRow("auto ENC as HDMI source") << 2 << "hdmiAudioChoice1" << 9 << "output.set" << "#audio_d out0 hdmi_source=9";
        QTest::newRow("HDMI audio of output 2 on") << 2 << "hdmiAudioSwitch2" << -1 << "output.set" << "#audio_d out1 hdmi_onoff=1";
    }
    void settingsControls()
    {
        QFETCH(int, tab);
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(QString, line);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->selectTab(tab);
        if (index < 0) {
            auto *toggle = kv722Find<ToggleSwitch>(page, control);
            QTRY_VERIFY(toggle && toggle->isVisible());
            toggle->click();
        } else {
            auto *choice = kv722Find<QComboBox>(page, control);
            QTRY_VERIFY(choice && choice->isVisible());
            kv722Choose(choice, index);
        }
        QTRY_COMPARE(m_fake->lines(), QStringList{line});
        QCOMPARE(m_fake->commands.value(0).path, path);
        // Unlike the routing commands, these go without a session cookie.
        QVERIFY(m_fake->commands.value(0).cookie.isEmpty());
        QTRY_VERIFY(!page->device()->pollingHeld());
    }

    // Names that did not change send nothing and are saved; a changed one is
    // sent alone. A refused preset says so in its dialog, a taken one on the page.
    void menu()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        auto names = kv722Dialog<PortNamesDialog>(page);
        QVERIFY(names);
        names->saveButton()->click();
        // The QPointer turns null when the dialog is deleted, so either a deleted or a hidden
        // dialog counts as closed.
        QTRY_VERIFY(!names || !names->isVisible());
        QVERIFY(m_fake->commands.isEmpty());
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Port names saved for Matrix 633"));

        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        names = kv722Dialog<PortNamesDialog>(page);
        QVERIFY(names);
        names->fields().value(1)->setText(QStringLiteral("Notebook"));
        names->saveButton()->click();
        QTRY_VERIFY(!names || !names->isVisible());
        QCOMPARE(m_fake->lines(), QStringList{"#name input1 str=Notebook"});
        QCOMPARE(m_fake->commands.value(0).path, QStringLiteral("input.set"));

        page->runMenuEntry(QStringLiteral("App Presets"));
        auto aliases = kv722Dialog<PresetAliasesDialog>(page);
        QVERIFY(aliases);
        aliases->fields().value(2)->setText(QStringLiteral("Concert"));
        aliases->saveButton()->click();
        QTRY_VERIFY(!aliases || !aliases->isVisible());
        QCOMPARE(m_fake->lines().value(1), QStringLiteral("#name scene2 str=Concert"));
        QCOMPARE(page->device()->presetList().presets.value(2).name, QStringLiteral("Concert"));

        // Earlier commands stay in the fake's list, so the preset lines are compared from this
        // position on.
        const qsizetype before = m_fake->commands.size();
        // With this status the fake refuses commands, and the dialog has to stay open with the
        // reason so that the same choice can be tried again.
        m_fake->commandStatus = 500;
        page->runMenuEntry(QStringLiteral("Load Preset"));
        auto load = kv722Dialog<PresetChoiceDialog>(page);
        QVERIFY(load);
        // choose() counts presets from 1 while the command counts from 0: choose(1) sends scene0,
        // and choose(8) further down sends scene7.
        load->choose(1);
        load->actionButton()->click();
        QTRY_VERIFY(load->problem().startsWith(QStringLiteral("Communication error")));
        test::saveScreenshot(load, QStringLiteral("kv722_load_preset_refused"));
        m_fake->commandStatus = 200;
        load->actionButton()->click();
        QTRY_VERIFY(!load || !load->isVisible());
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Preset loaded: Morning"));
        // The line appears twice because the refused attempt reached the fake as well.
        QCOMPARE(m_fake->lines().mid(before), (QStringList{"#preset scene0 exe=2", "#preset scene0 exe=2"}));
        QCOMPARE(m_fake->commands.value(before).path, QStringLiteral("preset.set"));

        page->runMenuEntry(QStringLiteral("Save Preset"));
        auto save = kv722Dialog<PresetChoiceDialog>(page);
        QVERIFY(save);
        save->choose(8);
        save->actionButton()->click();
        QTRY_VERIFY(!save || !save->isVisible());
        // exe=1 saves to the preset, where exe=2 loads it.
        QCOMPARE(m_fake->lines().last(), QStringLiteral("#preset scene7 exe=1"));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Preset saved: Late"));
    }

    // A reply that ends at its marker keeps what the page shows, under the band that says why.
    void unreadableReply()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        const QByteArray whole = test::buildSxStatus(sxmatrix::dialect(sxmatrix::SxFamily::kv722), {}, {}).bytes;
        // The reply has status 200 and fails by its content alone. It is queued for one request,
        // so the next read gets the fake's usual answer and the band must go again.
        m_fake->peer().enqueue(test::HttpPeerReply::text(200, whole.left(whole.indexOf("WEB") + 3), "application/octet-stream"));
        test::waitTask(page->device()->getAllSettings());
        QTRY_VERIFY(page->reachBanner()->isVisible());
        QVERIFY(!page->reachBanner()->text().isEmpty());
        QCOMPARE(kv722Find<MatrixPortListTab>(page)->rowNames().value(0)->text(), QStringLiteral("Hall projector"));
        QCOMPARE(page->device()->settings["source_mx"], Json::parse("[0,1,0,3]"));
        env.screenshot(QStringLiteral("kv722_unreadable_reply_800x600"));
        test::waitTask(page->device()->getAllSettings());
        QTRY_VERIFY(!page->reachBanner()->isVisible());
    }

    // A demo opens on the demo's unit: its settings, and the changes it takes.
    void demoPage()
    {
        test::DevicePageFixture env;
        DevicePageArguments arguments;
        // No fake is started here: the host in this record is no valid IPv4 address, and the
        // answers come from the demo unit.
        arguments.deviceItem = test::sxRecord(QStringLiteral("999.999.999.999"), QStringLiteral("722"));
        // Declared after env, so the page is destroyed before the context it was given.
        auto owner = std::make_unique<MainPage>(env.context(), arguments);
        MainPage *page = owner.get();
        page->resize(800, 600);
        page->show();
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(page->device()->reach(), DeviceReach::reachable);
        // feed counts inputs from 1: 4 is the fourth input, and entry 2 of the drop-down below
        // gives feed 3.
        QCOMPARE(page->device()->outputPorts().value(3).feed, 4);
        auto *area = kv722Find<sxmatrix::PresetsArea>(page);
        QVERIFY(area);
        QCOMPARE(area->userButtons().value(0)->text(), QStringLiteral("Scene1"));
        area->tabBar()->setCurrentIndex(1);
        area->chooseLayout(2);
        area->applyButton()->click();
        kv722Choose(kv722Find<MatrixPortListTab>(page)->routeAllChoice(), 2);
        QTRY_COMPARE(page->device()->outputPorts().value(0).feed, 3);
        // Read back from the unit, so that the route is shown to be held there and not just on the
        // page.
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(page->device()->outputPorts().value(3).feed, 3);
        // Neither the layout nor the route failed.
        QWidget *bar = pageMessageBar(page);
        QVERIFY(!bar || !bar->isVisible());
    }

    // Leaving the page stops its poll and keeps the names and settings in the record.
    void leaving()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        // Holds the device past the life of its page; without it the poll timer could not be
        // looked at after the pop.
        std::shared_ptr<DeviceObject> device = page->deviceObject();
        const qint64 id = device->item.id.get();
        QVERIFY(device->time);
        QVERIFY(env.navigator()->pop());
        QTRY_VERIFY(!device->time);
        // The record may be written some time after the page is left, so the first field is
        // awaited and the others are read from one copy.
        QTRY_VERIFY(env.stored(id).portnamelist.get().contains(QStringLiteral("Hall projector")));
        const DeviceItem kept = env.stored(id);
        QVERIFY(kept.savemodelist.get().contains(QStringLiteral("\"audio_delay_val\"")));
        QVERIFY(kept.modenamelist.get().contains(QStringLiteral("\"factoryPresets\"")));
    }
};

QTEST_MAIN(TestKv722PagesPeer)
#include "tst_kv722_pages_peer.moc"
