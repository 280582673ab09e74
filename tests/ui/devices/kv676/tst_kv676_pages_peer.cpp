// The KV-676 and KV-684 pages against the fake matrix: their three tabs, the
// presets dialogs and the progress overlay at the smallest and a wide window,
// the lines the controls send with each model's words, both kinds of preset,
// an app preset sent output by output, and a matrix that stops answering.
#include "core/devices/kv676/app_preset_sender.h"
#include "core/devices/kv676/device.h"
#include "peers/sxmatrix/fake_sx_matrix.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/drawn_text.h"
#include "ui/devices/framework/reach_banner.h"
#include "ui/devices/kv676/main_page.h"
#include "ui/devices/kv676/presets_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv676;
using kelzo::test::FakeSxMatrix;

namespace {

// Searches the current tab only, so a test must select the right tab first. A control on another
// tab gives null, as does a page without a current tab.
template <typename Widget>
Widget *kv676Find(MainPage *page, const QString &name)
{
    return page->currentTab() ? page->currentTab()->findChild<Widget *>(name) : nullptr;
}

// Waits up to three seconds for a visible dialog with this name and gives null if none comes. All
// matches are scanned, because a dialog that has been closed may still be a child of the window
// for a while.
QDialog *kv676Shown(QWidget *window, const QString &name)
{
    QDialog *shown = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QDialog *dialog : window->findChildren<QDialog *>(name))
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        },
        3000);
    return shown;
}

// Answers the confirmation that shows now with "Continue".
bool kv676Confirm(QWidget *window)
{
    // Looks for a visible button for up to three seconds, passing over those of hidden dialogs.
    // The result is false when none turned up, so the caller's QVERIFY fails there.
    QPushButton *button = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QPushButton *b : window->findChildren<QPushButton *>(QStringLiteral("continueButton")))
                if (b->isVisible())
                    button = b;
            return button != nullptr;
        },
        3000);
    // Clicked after the wait and not inside the predicate, which qWaitFor() may call many times
    // and which should have no effect of its own.
    if (button)
        button->click();
    return button != nullptr;
}

// Answers for this moment and does not wait, unlike kv676Shown(). Tests that expect a dialog to go
// away put it inside QTRY_VERIFY.
bool kv676AnyShown(QWidget *window, const QString &name)
{
    for (QDialog *dialog : window->findChildren<QDialog *>(name))
        if (dialog->isVisible())
            return true;
    return false;
}

// The overlay is found in the list of message bars and not through the page. Other bars can be in
// that list, hence the check of the name. Null means no run is being shown.
QWidget *kv676Overlay()
{
    for (QWidget *overlay : overlayMessageBars())
        if (overlay->objectName() == QLatin1String("loadingOverlay") && overlay->isVisible())
            return overlay;
    return nullptr;
}

} // namespace

// The tests share m_fake. Each calls startFake() before record() or open(), as record() takes the
// address from it. The fixture is a local of the test and is therefore gone before cleanup() drops
// the matrix.
class TestKv676PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeSxMatrix> m_fake;

    // Needs a running fake, because its address goes into the record.
    DeviceItem record(const QString &kind)
    {
        DeviceItem item = test::sxRecord(m_fake->address(), kind);
        item.tag = QStringLiteral("Hall matrix");
        return item;
    }

    // Fills the fake with known names, routes and switches and starts it last, so the first client
    // already finds them. Any kind other than "684" gives a KV-676.
    bool startFake(const QString &kind)
    {
        m_fake = std::make_unique<FakeSxMatrix>(kind == QLatin1String("684") ? sxmatrix::SxFamily::kv684 : sxmatrix::SxFamily::kv676);
        m_fake->requireSession = false;
        QStringList inputs{"Camera", "Laptop", "Player", "Stage"};
        QStringList outputs{"Projector", "Lobby", "Bar"};
        QList<int> routes;
        // Sends each input to the output of the same number and fills up the names: the fifth
        // input is "Input5" and the fourth output "Output4".
        for (int n = 1; n <= kPorts; ++n) {
            routes << n - 1;
            if (n > 4)
                inputs << QStringLiteral("Input%1").arg(n);
            if (n > 3)
                outputs << QStringLiteral("Output%1").arg(n);
        }
        // Breaks the one-to-one pattern for output 1, which now shows index 3, "Stage". The tests
        // can thus tell a routing that was really read from a default one, and they look for this
        // 3 in sent lines and stored records.
        routes[0] = 3;
        m_fake->groups[QStringLiteral("source_mx")] = routes;
        // These switches start on, so the first click on one must send an "off".
        m_fake->groups[QStringLiteral("onoff_out")] = QList<int>(kPorts, 1);
        m_fake->groups[QStringLiteral("onoff_in")] = QList<int>(kPorts, 1);
        m_fake->groups[QStringLiteral("audio_dec_onoff")] = QList<int>(kPorts, 1);
        m_fake->names[QStringLiteral("inputs")] = inputs;
        m_fake->names[QStringLiteral("outputs")] = outputs;
        return m_fake->listen();
    }

    // Opens the page and waits for a complete read. Null comes back if the page did not open or
    // the first input is not "Camera", which would mean the fake's data had not arrived.
    MainPage *open(test::DevicePageFixture &env, const DeviceItem &item, const QString &kind)
    {
        auto *page = env.open<MainPage>(item, QStringLiteral("/MainPageKV") + kind);
        if (!page)
            return nullptr;
        test::waitTask(page->device()->getAllSettings());
        return page->device()->inputPorts().value(0).name == QLatin1String("Camera") ? page : nullptr;
    }

    QDialog *openPresets(MainPage *page, const QString &entry)
    {
        // The menu entry is started and not awaited, so the test can go on to look for the dialog
        // while the entry is still running.
        detachShown(page, page->runMenuEntry(entry), entry);
        return kv676Shown(page->window(), QStringLiteral("presetsDialog"));
    }

private Q_SLOTS:
    // QtTest calls this after each test and each data row, also after a failed one, so the next
    // row starts with a new matrix.
    void cleanup() { m_fake.reset(); }

    // The _data ending keeps QtTest from running this as a test. video_data() and
    // silentMatrix_data() call it to get the same two rows.
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("676") << QStringLiteral("676");
        QTest::newRow("684") << QStringLiteral("684");
    }

    // Names the matrix holds are drawn as they stand, never as rich text,
    // on every tab.
    void namesAreDrawnAsTheyStand()
    {
        QVERIFY(startFake(QStringLiteral("676")));
        test::DevicePageFixture env;
        MainPage *page = open(env, record(QStringLiteral("676")), QStringLiteral("676"));
        QVERIFY(page);
        // Changed after open(), which insists on "Camera" as the first input. The extra read below
        // then brings the new names to the page.
        m_fake->names[QStringLiteral("inputs")][0] = test::kNameWithScript;
        m_fake->names[QStringLiteral("outputs")][0] = test::kNameInBold;
        test::waitTask(page->device()->getAllSettings());
        // An empty result means that no tab drew a name differently from how it is written.
        QTRY_COMPARE(test::drawnOnEveryTab(page, {test::kNameWithScript, test::kNameInBold}, QStringLiteral("kv676_names_tab")),
                     QString());
    }

    void screens_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        for (const char *kind : {"676", "684"}) {
            // Gives rows such as "676 800x600". The temporary byte array lives to the end of the
            // statement, long enough for newRow() to copy the name.
            QTest::newRow(QByteArray(kind).append(" 800x600").constData()) << QString::fromLatin1(kind) << QSize(800, 600);
            QTest::newRow(QByteArray(kind).append(" 1920x1080").constData()) << QString::fromLatin1(kind) << QSize(1920, 1080);
        }
    }
    void screens()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QVERIFY(startFake(kind));
        test::DevicePageFixture env(size);
        MainPage *page = open(env, record(kind), kind);
        QVERIFY(page);
        // Both models must show the same tabs and menu entries in the same order, so these lists
        // do not depend on the kind.
        QCOMPARE(page->tabLabels(), (QStringList{"Video", "Audio", "Input"}));
        QCOMPARE(page->menuLabels(), (QStringList{"Product Manual", "Input/Output Setup", "Device Presets", "App Presets", "About"}));
        const QString suffix = QStringLiteral("kv%1_%2x%3").arg(kind).arg(size.width()).arg(size.height());
        const QStringList tabs{"video", "audio", "input"};
        for (int i = 0; i < tabs.size(); ++i) {
            page->selectTab(i);
            QTRY_VERIFY(page->currentTab() && page->currentTab()->isVisible());
            qInfo().noquote() << env.screenshot(suffix + QStringLiteral("_") + tabs[i]);
        }
        for (const QString &entry : {QStringLiteral("Device Presets"), QStringLiteral("App Presets")}) {
            QDialog *dialog = openPresets(page, entry);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), entry);
            // The first three letters of the entry tell the two pictures apart:
            // "kv676_800x600_dev_presets" and "kv676_800x600_app_presets".
            qInfo().noquote() << test::saveScreenshot(dialog, suffix + QStringLiteral("_") + entry.left(3).toLower() + QStringLiteral("_presets"));
            dialog->reject();
            // Both entries open a dialog with the same object name, so the first must be gone
            // before the second is looked for.
            QTRY_VERIFY(!kv676AnyShown(page->window(), QStringLiteral("presetsDialog")));
        }
        // The overlay of an app preset's run, then its Cancel.
        QVERIFY(test::waitTask(page->device()->saveAppPreset(9)).ok);
        // The preset was saved just above, so loading it yields a routing to send. This starts the
        // run directly, without going through the dialog.
        page->sendAppPreset(page->device()->loadAppPreset(9));
        QTRY_VERIFY(kv676Overlay());
        page->selectTab(0);
        qInfo().noquote() << env.screenshot(suffix + QStringLiteral("_overlay"));
        // Cancel ends the run at its next tick and nothing goes out after it;
        // what went before are the outputs whose tick came while the pictures
        // were taken, and at most one more under way as Cancel is pressed.
        kv676::AppPresetSender *run = page->appPresetRun();
        // Read just before Cancel because the run goes on while the pictures are taken. With two
        // outputs sent by then, two or three are accepted at the end.
        const int sentBefore = run->sent();
        kv676Overlay()->findChild<QPushButton *>(QStringLiteral("loadingCancelButton"))->click();
        QTRY_VERIFY(!run->running());
        QVERIFY(run->sent() <= sentBefore + 1);
        // The test sends nothing else, so the matrix must have received exactly as many lines as
        // the run counted.
        QCOMPARE(m_fake->lines().size(), run->sent());
    }

    // "All" sends one port-255 line and shows every output on that input; an
    // output's drop-down and switch send their own lines.
    void video_data() { kinds_data(); }
    void video()
    {
        QFETCH(QString, kind);
        QVERIFY(startFake(kind));
        test::DevicePageFixture env;
        MainPage *page = open(env, record(kind), kind);
        QVERIFY(page);
        auto *tab = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(tab);
        // Output 1 starts on index 3, "Stage", as startFake() set it.
        QCOMPARE(tab->rowChoices().value(0)->currentText(), QStringLiteral("Stage"));
        QComboBox *all = tab->routeAllChoice();
        QVERIFY(all);
        // Setting the index from code would not emit activated(), so the signal is sent by hand as
        // a user's choice would. The entry is found by its data, which counts inputs from 1: input
        // 2 becomes source=1.
        Q_EMIT all->activated(all->findData(2));
        QTRY_COMPARE(m_fake->lines(), QStringList{"#video_d out255 source=1"});
        QCOMPARE(m_fake->commands.value(0).path, QStringLiteral("video_set"));
        // The rows must follow the single "all" line at once, the sixteenth as well as the first.
        for (QComboBox *choice : tab->rowChoices())
            QCOMPARE(choice->currentText(), QStringLiteral("Laptop"));
        // The "all" box falls back to no selection, so it shows no input as if that were a lasting
        // state.
        QCOMPARE(all->currentIndex(), -1);
        QComboBox *first = tab->rowChoices().value(0);
        // The same counting from 1 applies to a row: choice 3 becomes source=2, and the first row
        // is out0.
        Q_EMIT first->activated(first->findData(3));
        QTRY_COMPARE(m_fake->lines().value(1), QStringLiteral("#video_d out0 source=2"));
        // Object names count from 1 and lines from 0, so "videoHdmi16" sends out15.
        auto *hdmi = kv676Find<ToggleSwitch>(page, QStringLiteral("videoHdmi16"));
        QVERIFY(hdmi && hdmi->isChecked());
        hdmi->click();
        QTRY_COMPARE(m_fake->lines().value(2), QStringLiteral("#video_d out15 onoff=0"));
        QCOMPARE(m_fake->commands.value(2).path, QStringLiteral("output.set"));
        QVERIFY(!hdmi->isChecked());
        auto *allHdmi = kv676Find<QComboBox>(page, QStringLiteral("videoAllHdmi"));
        QVERIFY(allHdmi);
        Q_EMIT allHdmi->activated(0);
        QTRY_COMPARE(m_fake->lines().value(3), QStringLiteral("#video_d out255 onoff=1"));
        // This switch was turned off on its own above. Seeing it on again shows that the "all"
        // choice also updates the rows.
        QTRY_VERIFY(hdmi->isChecked());
    }

    // An EDID choice says whether the matrix took it.
    void inputEdid_data()
    {
        // The status is what the fake answers to a command, and the message is what the page must
        // then tell the user.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << 200 << QStringLiteral("Command sent");
        QTest::newRow("refused") << 500 << QStringLiteral("Communication error");
    }
    void inputEdid()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QVERIFY(startFake(QStringLiteral("676")));
        test::DevicePageFixture env;
        MainPage *page = open(env, record(QStringLiteral("676")), QStringLiteral("676"));
        QVERIFY(page);
        page->selectTab(2);
        auto *edid = kv676Find<QComboBox>(page, QStringLiteral("inputEdid4"));
        QVERIFY(edid);
        // Entries count from 0 and the matrix's names from 1, so entry 5 carries "edids6". By the
        // same step the entry 23 chosen below must show "edids24".
        QCOMPARE(edid->itemText(5), QStringLiteral("User 2:\nedids6"));
        // Set once the page has been read, so the refusal meets the command and not the opening.
        m_fake->commandStatus = status;
        Q_EMIT edid->activated(23);
        QTRY_COMPARE(m_fake->lines(), QStringList{"#edid_d in3 source=23"});
        QCOMPARE(m_fake->commands.value(0).path, QStringLiteral("input.set"));
        QTRY_COMPARE(env.message(), message);
        // Checked for both rows: the chosen EDID's name stands in the box whether the matrix took
        // it or refused it.
        QCOMPARE(edid->placeholderText(), QStringLiteral("edids24"));
        auto *video = kv676Find<ToggleSwitch>(page, QStringLiteral("inputVideo2"));
        QVERIFY(video && video->isChecked());
        // The switch below is not part of the refusal case, so the fake accepts commands again
        // first.
        m_fake->commandStatus = 200;
        video->click();
        QTRY_COMPARE(m_fake->lines().value(1), QStringLiteral("#video_d in1 onoff=0"));
        QCOMPARE(m_fake->commands.value(1).path, QStringLiteral("video.set"));
    }

    // Each model's words; on the KV-684 ARC on for output 1 switches its
    // analog audio off on screen and sends only the ARC line.
    void audio_data()
    {
        // The lines are listed in the order the test works the controls: source of output 2, HDMI
        // of output 16 and, on the KV-684, ARC of output 1.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("676") << QStringLiteral("676") << QStringList{"#audio_d out1 dec_source=16", "#audio_d out15 hdmi_onoff=0"};
        QTest::newRow("684") << QStringLiteral("684")
                             << QStringList{"#audio_d out1 source_analog=16", "#audio_d out15 onoff_hdmi=0", "#audio_d out0 onoff_arc=1"};
    }
    void audio()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, lines);
        QVERIFY(startFake(kind));
        // startFake() leaves this group out, so it is set here, before the page reads it. The test
        // needs output 16's HDMI audio to start as on.
        m_fake->groups[QStringLiteral("audio_hdmi_onoff")] = QList<int>(kPorts, 1);
        test::DevicePageFixture env;
        MainPage *page = open(env, record(kind), kind);
        QVERIFY(page);
        page->selectTab(1);
        auto *source = kv676Find<QComboBox>(page, QStringLiteral("audioSource2"));
        QVERIFY(source);
        // The sixteen inputs take entries 0 to 15, so "Auto" is entry 16 and goes out as source
        // 16. The KV-684 lists inputs by name, the KV-676 by socket.
        QCOMPARE(source->itemText(16), QStringLiteral("Auto"));
        QCOMPARE(source->itemText(0), kind == QLatin1String("684") ? QStringLiteral("Camera") : QStringLiteral("HDMI1"));
        Q_EMIT source->activated(16);
        auto *hdmi = kv676Find<ToggleSwitch>(page, QStringLiteral("audioHdmi16"));
        QVERIFY(hdmi && hdmi->isChecked());
        hdmi->click();
        // The ARC switch must exist on the KV-684 and be missing on the KV-676, where the block
        // below is skipped.
        QCOMPARE(kv676Find<ToggleSwitch>(page, QStringLiteral("audioArc1")) != nullptr, kind == QLatin1String("684"));
        if (auto *arc = kv676Find<ToggleSwitch>(page, QStringLiteral("audioArc1"))) {
            auto *dec = kv676Find<ToggleSwitch>(page, QStringLiteral("audioDec1"));
            QVERIFY(dec && dec->isChecked());
            arc->click();
            QVERIFY(!dec->isChecked());
            QVERIFY(arc->isChecked());
        }
        // The full list is compared, so a separate line for the analog switch that changed with
        // ARC would show up as one too many.
        QTRY_COMPARE(m_fake->lines(), lines);
        QCOMPARE(source->currentText(), QStringLiteral("Auto"));
    }

    // Row 3's load sends "#preset scene2 exe=2", closes the dialog and opens no overlay.
    void devicePresets()
    {
        QVERIFY(startFake(QStringLiteral("684")));
        test::DevicePageFixture env;
        MainPage *page = open(env, record(QStringLiteral("684")), QStringLiteral("684"));
        QVERIFY(page);
        QDialog *dialog = openPresets(page, QStringLiteral("Device Presets"));
        QVERIFY(dialog);
        auto *presets = qobject_cast<PresetsDialog *>(dialog);
        // Rows count from 0, so row 3 is index 2, and the same 2 appears in the line and in the
        // message. The name in the message counts from 1, hence "presets3".
        presets->button(2, PresetsDialog::Action::load)->click();
        QTRY_COMPARE(m_fake->lines(), QStringList{"#preset scene2 exe=2"});
        QCOMPARE(m_fake->commands.value(0).path, QStringLiteral("preset.set"));
        QTRY_COMPARE(env.message(), QStringLiteral("Preset 2 load: presets3"));
        QTRY_VERIFY(!kv676AnyShown(page->window(), QStringLiteral("presetsDialog")));
        QVERIFY(!kv676Overlay());
    }

    // Saved, renamed, loaded: sixteen routing lines in output order, paced
    // by the overlay's ticks; Cancel after the fifth stops the rest.
    void appPresetRun()
    {
        QVERIFY(startFake(QStringLiteral("676")));
        test::DevicePageFixture env;
        MainPage *page = open(env, record(QStringLiteral("676")), QStringLiteral("676"));
        QVERIFY(page);
        // Used to look up the stored record as the test goes on.
        const qint64 id = page->device()->item.id.get();
        auto *dialog = qobject_cast<PresetsDialog *>(openPresets(page, QStringLiteral("App Presets")));
        QVERIFY(dialog);
        dialog->nameFields().value(0)->setText(QStringLiteral("Keynote"));
        // setText() does not emit editingFinished(), so it is sent by hand. The new name must
        // reach the stored record from this alone, before Save is pressed.
        Q_EMIT dialog->nameFields().value(0)->editingFinished();
        QTRY_VERIFY(env.stored(id).modenamelist.get().contains(QStringLiteral("Keynote")));
        dialog->button(0, PresetsDialog::Action::save)->click();
        QVERIFY(kv676Confirm(page->window()));
        QTRY_VERIFY(page->device()->appPresets().value(0).saved);
        // Saving puts the current routing into the stored record. The checks below make sure that
        // it sends the matrix nothing and leaves the dialog open.
        QTRY_VERIFY(env.stored(id).modenamelist.get().contains(QStringLiteral("source_mx")));
        QVERIFY(m_fake->lines().isEmpty());
        QVERIFY(dialog->isVisible());
        QSignalSpy changes(page->device(), &DeviceObject::changed);
        dialog->button(0, PresetsDialog::Action::load)->click();
        QTRY_VERIFY(kv676Overlay());
        // Counted once the overlay is up, so changes caused by pressing Load are not taken for the
        // one that ends the run.
        const qsizetype toldBeforeTheRun = changes.size();
        QVERIFY(!kv676AnyShown(page->window(), QStringLiteral("presetsDialog")));
        // Sixteen lines with at least 1900 ms between them take 28.5 seconds or more, far beyond
        // the default timeout of the QTRY macros.
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->commands.size(), kPorts, 60000);
        QTRY_VERIFY(!kv676Overlay());
        // The pages were told once the run ended.
        QVERIFY(changes.size() > toldBeforeTheRun);
        QVERIFY(changes.last().first().value<DeviceChanges>().testFlag(DeviceChange::status));
        // Output 0 must carry source 3, the odd route from startFake(), and each other output its
        // own index. The gap is checked from the second line on, as the first has none before it.
        for (int o = 0; o < kPorts; ++o) {
            QCOMPARE(m_fake->commands[o].line, QStringLiteral("#video_d out%1 source=%2").arg(o).arg(o == 0 ? 3 : o));
            QCOMPARE(m_fake->commands[o].path, QStringLiteral("video_set"));
            if (o > 0)
                QVERIFY(m_fake->commands[o].arrived_ms - m_fake->commands[o - 1].arrived_ms >= 1900);
        }

        // Cleared so that the second run is counted from zero. Number 9 is the first app preset,
        // the one saved above in row 0.
        m_fake->commands.clear();
        page->sendAppPreset(page->device()->loadAppPreset(9));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->commands.size(), 5, 30000);
        kv676Overlay()->findChild<QPushButton *>(QStringLiteral("loadingCancelButton"))->click();
        // The overlay goes at once, but the run itself ends a little later, so its end is waited
        // for before the lines are counted a last time.
        QVERIFY(!kv676Overlay());
        QTRY_VERIFY_WITH_TIMEOUT(!page->appPresetRun()->running(), 10000);
        QCOMPARE(m_fake->commands.size(), 5);
    }

    // A silent matrix keeps the last routing on screen under the reach band,
    // and the app preset names, also after leaving and coming back; leaving
    // stops the poll and stores the record.
    void silentMatrix_data() { kinds_data(); }
    void silentMatrix()
    {
        QFETCH(QString, kind);
        QVERIFY(startFake(kind));
        test::DevicePageFixture env;
        MainPage *page = open(env, record(kind), kind);
        QVERIFY(page);
        const qint64 id = page->device()->item.id.get();
        // App presets are numbered from 9, so 12 is the entry at index 3, where the checks below
        // look for "Gala".
        QVERIFY(test::waitTask(page->device()->renamePreset(12, QStringLiteral("Gala"))).ok);
        // Remembered so that the fake can listen on the same port again: the stored record still
        // holds this address.
        const quint16 port = m_fake->peer().port();
        m_fake->peer().close();
        // This read meets a closed port. It must bring up the banner without wiping the routing
        // and names the page already has.
        test::waitTask(page->device()->getAllSettings());
        QTRY_VERIFY(page->reachBanner()->isVisible());
        auto *tab = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(tab);
        QCOMPARE(tab->rowChoices().value(0)->currentText(), QStringLiteral("Stage"));
        QCOMPARE(page->device()->appPresets().value(3).name, QStringLiteral("Gala"));
        qInfo().noquote() << env.screenshot(QStringLiteral("kv%1_unreachable").arg(kind));
        // Keeps the device alive after the page is popped, so the test can see its poll stop.
        std::shared_ptr<Device> device = std::dynamic_pointer_cast<Device>(page->deviceObject());
        QVERIFY(device->time);
        env.navigator()->pop();
        QTRY_VERIFY(!device->time);
        QTRY_VERIFY(env.stored(id).modenamelist.get().contains(QStringLiteral("Gala")));
        // The record must hold the last routing that was read; the leading 3 is output 1 on
        // "Stage".
        QVERIFY(env.stored(id).savemodelist.get().contains(QStringLiteral("\"source_mx\":[3,")));

        QVERIFY(m_fake->peer().listen(port));
        // Opened through the fixture and not through open(), whose full read would need the
        // matrix. It is closed again before the next read, and "Gala" can come from nowhere but
        // the record, as the fake was never given that name.
        auto *again = env.open<MainPage>(env.stored(id), QStringLiteral("/MainPageKV") + kind);
        QVERIFY(again);
        m_fake->peer().close();
        test::waitTask(again->device()->getAllSettings());
        QCOMPARE(again->device()->appPresets().value(3).name, QStringLiteral("Gala"));
        // Feeds count inputs from 1, so index 3 in the stored routing comes back as 4.
        if (kind == QLatin1String("684"))
            QCOMPARE(again->device()->outputPorts().value(0).feed, 4);
    }
};

// The main() made here runs one test class, and the moc include must stay below that class.
QTEST_MAIN(TestKv676PagesPeer)
#include "tst_kv676_pages_peer.moc"
