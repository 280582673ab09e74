// The KV-633 page against the fake matrix: its four tabs and dialogs at the
// smallest and a wide window, when its Apply button shows and what leaving the
// Operation tab does to the chips picked, the lines its audio and EDID controls send, the
// poll held a second after the last of quick changes, names the matrix
// cannot take refused before sending, and the presets' answers shown.
#include "core/devices/kv633/device.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/drawn_text.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/framework/preset_choice_dialog.h"
#include "ui/devices/kv633/main_page.h"
#include "ui/devices/kv633/status_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv633;
using kelzo::test::FakeSxMatrix;

namespace {

// The dialog a menu entry opened over the page's window.
template <typename Dialog>
Dialog *kv633Dialog(MainPage *page)
{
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

template <typename Dialog>
bool kv633DialogGone(MainPage *page)
{
    return QTest::qWaitFor(
        [page] {
            for (Dialog *dialog : page->window()->findChildren<Dialog *>())
                if (dialog->isVisible())
                    return false;
            return true;
        },
        3000);
}

MatrixOperationTab *kv633Operation(MainPage *page)
{
    return page->currentTab() ? page->currentTab()->findChild<MatrixOperationTab *>() : nullptr;
}

// Taps the chip of that name on one side of the Operation tab.
bool kv633Tap(MainPage *page, PortRole side, const QString &name)
{
    MatrixOperationTab *tab = kv633Operation(page);
    if (!tab)
        return false;
    for (RoutingChip *chip : (side == PortRole::output ? tab->outputs() : tab->inputs())->chips())
        if (chip->name() == name) {
            chip->tap();
            return true;
        }
    return false;
}

QString kv633BarText(QWidget *context)
{
    QWidget *bar = pageMessageBar(context);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

class TestKv633PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeSxMatrix> m_fake;

    MainPage *open(test::DevicePageFixture &env)
    {
        m_fake = std::make_unique<FakeSxMatrix>(sxmatrix::SxFamily::kv633);
        // Output 3 reports an input the matrix does not have.
        m_fake->groups[QStringLiteral("video_mx")] = {0, 1, 9, 3};
        m_fake->groups[QStringLiteral("video_nf")] = {1, 1, 0, 1};
        m_fake->groups[QStringLiteral("audio_hdmi")] = {1, 0, 1, 1};
        m_fake->names[QStringLiteral("inputs")] = QStringList{"Camera", "Laptop", "Blu-ray player", "Stage"};
        m_fake->names[QStringLiteral("outputs")] = QStringList{"Hall projector", "Stage", "Bar", "Lobby screen"};
        if (!m_fake->listen())
            return nullptr;
        auto *page = env.open<MainPage>(test::sxRecord(m_fake->address(), QStringLiteral("633")), QStringLiteral("/MainPageKV633"));
        if (!page)
            return nullptr;
        // The first poll, without waiting for the poll's period.
        test::waitTask(page->device()->getAllSettings());
        page->device()->announce(DeviceChange::status);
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
        m_fake->names[QStringLiteral("inputs")][0] = test::kNameWithScript;
        m_fake->names[QStringLiteral("outputs")][0] = test::kNameInBold;
        test::waitTask(page->device()->getAllSettings());
        page->device()->announce(DeviceChange::status);
        QTRY_COMPARE(test::drawnOnEveryTab(page, {test::kNameWithScript, test::kNameInBold}, QStringLiteral("kv633_names_tab")),
                     QString());
    }

    void tabsAndDialogs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void tabsAndDialogs()
    {
        QFETCH(QSize, size);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Audio", "EDID", "Status"}));
        QCOMPARE(page->menuLabels(),
                 (QStringList{"Product Manual", "Input/Output Setup", "Preset Name Setup", "Save Preset", "Load Preset"}));
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        QVERIFY(kv633Tap(page, PortRole::output, QStringLiteral("Bar")));
        QVERIFY(kv633Tap(page, PortRole::input, QStringLiteral("Laptop")));
        QVERIFY(kv633Operation(page)->applyButton()->isVisible());
        env.screenshot(QStringLiteral("kv633_operation_apply") + suffix);
        const QStringList tabs{"operation", "audio", "edid", "status"};
        for (int i = 0; i < tabs.size(); ++i) {
            page->selectTab(i);
            QCoreApplication::processEvents();
            env.screenshot(QStringLiteral("kv633_") + tabs[i] + suffix);
        }
        auto *status = qobject_cast<StatusTab *>(page->currentTab());
        QVERIFY(status);
        QCOMPARE(status->sourceText(2), QStringLiteral("Laptop"));
        QCOMPARE(status->sourceText(3), QStringLiteral("No Data"));
        QCOMPARE(status->sourceText(4), QStringLiteral("Stage"));
        page->selectTab(1);
        QVERIFY(!page->currentTab()->findChild<QCheckBox *>(QStringLiteral("hdmiAudio2"))->isChecked());
        QVERIFY(page->currentTab()->findChild<QCheckBox *>(QStringLiteral("hdmiAudio3"))->isChecked());

        const QList<QPair<QString, QString>> dialogs{{"Input/Output Setup", "port_names"},
                                                     {"Preset Name Setup", "preset_names"},
                                                     {"Save Preset", "save_preset"},
                                                     {"Load Preset", "load_preset"}};
        for (const auto &[entry, file] : dialogs) {
            page->runMenuEntry(entry);
            QDialog *dialog = kv633Dialog<QDialog>(page);
            QVERIFY2(dialog, qPrintable(entry));
            QVERIFY(page->device()->pollingHeld());
            test::saveScreenshot(dialog, QStringLiteral("kv633_") + file + suffix);
            dialog->reject();
            QVERIFY(kv633DialogGone<QDialog>(page));
        }
        QVERIFY(!page->device()->pollingHeld());
    }

    // Apply shows only while outputs and an input are picked, and a tap
    // sends nothing. Leaving the Operation tab drops the picks; choosing it
    // again while it is shown keeps them.
    void applyShowsWithOutputsAndAnInput()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        struct Tap
        {
            PortRole side;
            QString chip;
            bool applyShown;
        };
        const QList<Tap> taps{
            {PortRole::output, QStringLiteral("Bar"), false},
            {PortRole::input, QStringLiteral("Camera"), true},
            {PortRole::input, QStringLiteral("Camera"), false}, // the input unpicked
            {PortRole::input, QStringLiteral("Laptop"), true},
            {PortRole::input, QStringLiteral("Stage"), true}, // one input at a time
            {PortRole::output, QStringLiteral("Bar"), false}, // no output left
            {PortRole::output, QStringLiteral("Hall projector"), true},
        };
        QVERIFY(!kv633Operation(page)->applyButton()->isVisible());
        for (const Tap &tap : taps) {
            QVERIFY2(kv633Tap(page, tap.side, tap.chip), qPrintable(tap.chip));
            QCOMPARE(kv633Operation(page)->applyButton()->isVisible(), tap.applyShown);
        }
        QCOMPARE(kv633Operation(page)->pickedInput()->port, 4);
        QVERIFY(m_fake->commands.isEmpty());

        page->selectTab(0);
        QCOMPARE(kv633Operation(page)->picked().size(), 1);
        QVERIFY(kv633Operation(page)->applyButton()->isVisible());
        page->selectTab(1);
        page->selectTab(0);
        QVERIFY(kv633Operation(page)->picked().isEmpty());
        QVERIFY(!kv633Operation(page)->pickedInput());
        QVERIFY(!kv633Operation(page)->applyButton()->isVisible());
    }

    // The audio and EDID controls send their lines to their own paths.
    void audioAndEdid()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->selectTab(1);
        page->currentTab()->findChild<QCheckBox *>(QStringLiteral("hdmiAudio2"))->click();
        page->currentTab()->findChild<QCheckBox *>(QStringLiteral("deEmbed4"))->click();
        QTRY_COMPARE(m_fake->lines(), (QStringList{"#audio_d out2 hdmi=1", "#audio_d out4 dec=1"}));
        QCOMPARE(m_fake->commands.value(1).path, QStringLiteral("audio_set"));

        page->selectTab(2);
        auto *edid = page->currentTab()->findChild<QComboBox *>(QStringLiteral("edidInput3"));
        QVERIFY(edid);
        QCOMPARE(edid->count(), kEdidSlots);
        QCOMPARE(edid->itemData(9).toString(), QStringLiteral("2/2"));
        edid->activated(9);
        QTRY_COMPARE(m_fake->lines().value(2), QStringLiteral("#edid in3 cfg=2/2"));
        QCOMPARE(m_fake->commands.value(2).path, QStringLiteral("edid_set"));
        QCOMPARE(edid->currentIndex(), 9);
    }

    // Each change holds the poll on its own: after two quick changes the
    // poll resumes a second after the answer to the second, not the first.
    void quickChangesHoldThePollUntilASecondAfterTheLast()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        Device *device = page->device();
        QVERIFY(!device->pollingHeld());
        test::waitTask(page->change(device->setHdmiAudio(1, false), QStringLiteral("HDMI audio")));
        QVERIFY(device->pollingHeld());
        QTest::qWait(MainPage::kChangeHold_ms / 2);
        test::waitTask(page->change(device->setDeEmbed(1, true), QStringLiteral("De-Embed")));
        QElapsedTimer sinceLast;
        sinceLast.start();
        QTRY_VERIFY_WITH_TIMEOUT(!device->pollingHeld(), 5 * MainPage::kChangeHold_ms);
        QVERIFY2(sinceLast.elapsed() >= MainPage::kChangeHold_ms - 50, qPrintable(QString::number(sinceLast.elapsed())));
        QCOMPARE(m_fake->lines(), (QStringList{"#audio_d out1 hdmi=0", "#audio_d out1 dec=1"}));
    }

    // A name with ";" or "#" would start a new command on the matrix: it is
    // refused under its field and nothing is sent; good names go in one body.
    void namesTheMatrixCannotTakeAreRefused()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        auto *ports = kv633Dialog<PortNamesDialog>(page);
        QVERIFY(ports);
        QCOMPARE(ports->fields().size(), 8);
        ports->fields().at(1)->setText(QStringLiteral("Laptop;#video_d out0 matrix=1"));
        ports->saveButton()->click();
        QTRY_VERIFY(ports->fieldError(1).contains(QStringLiteral("\";\"")));
        test::saveScreenshot(ports, QStringLiteral("kv633_port_names_refused"));
        QVERIFY(m_fake->commands.isEmpty());
        ports->fields().at(1)->setText(QStringLiteral("Laptop 2"));
        ports->saveButton()->click();
        QVERIFY(kv633DialogGone<PortNamesDialog>(page));
        QCOMPARE(m_fake->lines().size(), 8);
        QCOMPARE(m_fake->lines().at(1), QStringLiteral("#name1 str=Laptop 2"));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Port names saved for Matrix 633"));
        QCOMPARE(page->device()->inputPorts().at(1).name, QStringLiteral("Laptop 2"));

        page->runMenuEntry(QStringLiteral("Preset Name Setup"));
        auto *presets = kv633Dialog<PresetAliasesDialog>(page);
        QVERIFY(presets);
        presets->fields().at(0)->setText(QStringLiteral("Show#1"));
        presets->saveButton()->click();
        // The dialog says why and stays open.
        QTRY_VERIFY(presets->problem().contains(QStringLiteral("\"#\"")));
        QVERIFY(presets->isVisible());
        QCOMPARE(m_fake->lines().size(), 8);
        presets->reject();
    }

    // Storing and loading a preset say what the matrix answered.
    void presetsSayWhatTheMatrixAnswered()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        m_fake->presetStatus = 500;
        page->runMenuEntry(QStringLiteral("Save Preset"));
        auto *save = kv633Dialog<PresetChoiceDialog>(page);
        QVERIFY(save);
        QCOMPARE(save->windowTitle(), QStringLiteral("Save App Preset"));
        QCOMPARE(save->choices().size(), kPresets);
        save->choose(2);
        save->actionButton()->click();
        QTRY_VERIFY(save->problem().startsWith(QStringLiteral("Communication error")));
        QVERIFY(save->isVisible());
        QVERIFY(env.message().isEmpty());
        test::saveScreenshot(save, QStringLiteral("kv633_save_preset_refused"));
        m_fake->presetStatus = 200;
        save->actionButton()->click();
        QVERIFY(kv633DialogGone<PresetChoiceDialog>(page));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Preset saved: presets2"));

        page->runMenuEntry(QStringLiteral("Load Preset"));
        auto *load = kv633Dialog<PresetChoiceDialog>(page);
        QVERIFY(load);
        load->choose(3);
        load->actionButton()->click();
        QVERIFY(kv633DialogGone<PresetChoiceDialog>(page));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Preset loaded: presets3"));
        QCOMPARE(m_fake->lines(), (QStringList{"#preset:2 exe=1", "#preset:2 exe=1", "#preset:3 exe=0"}));
        QVERIFY(m_fake->commands.last().cookie.isEmpty());
    }

    // A demo matrix shows its built-in state and stores no preset.
    void demoPresetsAreReadOnly()
    {
        // The login dispatch hands no device for the demo address: the page makes its own.
        test::DevicePageFixture env;
        DevicePageArguments arguments;
        arguments.deviceItem = test::sxRecord(QStringLiteral("999.999.999.999"), QStringLiteral("633"));
        auto owner = std::make_unique<MainPage>(env.context(), arguments);
        MainPage *page = owner.get();
        page->resize(800, 600);
        page->show();
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(page->device()->presetList().presets.value(7).name, QStringLiteral("Preset 8"));
        QCOMPARE(page->device()->outputPorts().value(3).feed, 1);
        page->runMenuEntry(QStringLiteral("Save Preset"));
        auto *save = kv633Dialog<PresetChoiceDialog>(page);
        QVERIFY(save);
        save->actionButton()->click();
        QVERIFY(kv633DialogGone<PresetChoiceDialog>(page));
        QCOMPARE(kv633BarText(page), QStringLiteral("Demo mode is read only"));
    }
};

QTEST_MAIN(TestKv633PagesPeer)
#include "tst_kv633_pages_peer.moc"
