// The KV-638 page against its fake matrix: its two tabs and the audio
// decoder dialog in small and wide windows, Apply sending one line for all
// outputs or one post of the picked outputs' lines, the picks given back
// when the matrix refused, the Status tab following the poll, the demo, and
// leaving the page.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv638/device.h"
#include "peers/kv638/fake_kv638_matrix.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/preset_choice_dialog.h"
#include "ui/devices/kv638/audio_dec_dialog.h"
#include "ui/devices/kv638/main_page.h"
#include "ui/devices/kv638/status_tab.h"
#include "ui/widgets/message_bars.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv638;
using kelzo::test::FakeKv638Matrix;

namespace {

// Builds the stored device record that the tests open the page from. The name lists and
// "savemodelist" start empty, so leavingStoresTheRecord() can tell that their later content came
// from the page. That test also reads the record back by the id 38 set here.
DeviceItem kv638PageRecord(const QString &address)
{
    Json map = {{"id", 38},           {"tag", "Matrix 638"},   {"ipaddr", address}, {"username", "admin"},
                {"password", "admin"}, {"modelid", 638},        {"kvId", "638"},     {"kvIdAlt", ""},
                {"displayName", "KV-638"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},       {"layoutData", ""},       {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// Waits up to three seconds for a visible Dialog under the page's window and returns null when
// none shows up. It searches from the window, so a dialog that isn't a child of the page itself is
// found too.
template <typename Dialog>
Dialog *kv638Dialog(MainPage *page)
{
    Dialog *shown = nullptr;
    // No dialog is an answer too: the caller checks for it.
    (void)QTest::qWaitFor(
        [&] {
            // Hidden dialogs of the same type are passed over. The loop has no break, so with
            // several visible ones the last in child order is returned.
            for (Dialog *dialog : page->window()->findChildren<Dialog *>())
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        },
        3000);
    return shown;
}

// The current tab may be the operation tab itself or a widget that holds it, so both are tried.
// The result is null when the tab in front has none, which is why callers go back to tab 0 before
// they ask.
MatrixOperationTab *kv638Operation(MainPage *page)
{
    QWidget *tab = page->currentTab();
    if (auto *operation = qobject_cast<MatrixOperationTab *>(tab))
        return operation;
    return tab ? tab->findChild<MatrixOperationTab *>() : nullptr;
}

// Finds the chip by its port number, not by its place in the list. Returns false when the tab in
// front has no operation part or no chip has that number, so a test fails at its QVERIFY and not
// on a null pointer.
bool kv638Tap(MainPage *page, PortRole side, int number)
{
    MatrixOperationTab *tab = kv638Operation(page);
    if (!tab)
        return false;
    for (RoutingChip *chip : (side == PortRole::output ? tab->outputs() : tab->inputs())->chips())
        if (chip->number() == number) {
            chip->tap();
            return true;
        }
    return false;
}

// Reads the text from the page's own message bar. A missing bar or label gives an empty string, so
// a QTRY_COMPARE can keep asking until the message appears.
QString kv638Message(QWidget *page)
{
    QWidget *bar = pageMessageBar(page);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
    return label ? label->text() : QString();
}

// Keeps the order of the list, so a comparison checks the order of the picks as well as their
// numbers.
QList<int> kv638Numbers(const PortList &ports)
{
    QList<int> numbers;
    for (const MatrixPort &port : ports)
        numbers << port.port;
    return numbers;
}

} // namespace

// Each test builds its own window fixture and, except for the demo, its own fake through open(),
// so no routing or logged post carries over from one test to the next.
class TestKv638PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv638Matrix> m_fake;

    // Starts a fake, opens the page on it and runs one poll to the end, so tests begin with the
    // matrix's state already read. Returns null on failure, because QVERIFY can't be used in a
    // function that returns a value; callers check the pointer.
    MainPage *open(test::DevicePageFixture &env, const QString &address = QString())
    {
        m_fake = std::make_unique<FakeKv638Matrix>();
        // Output 1 is put on input 3 while the outputs the tests look at otherwise start on the
        // input of their own number. The "Input3" expected in screens() therefore has to come from
        // this reply.
        m_fake->state["video.get"]["o1"] = "3";
        if (!m_fake->listen())
            return nullptr;
        auto *page = env.open<MainPage>(kv638PageRecord(address.isEmpty() ? m_fake->address() : address),
                                        QStringLiteral("/MainPageKV638"));
        if (!page)
            return nullptr;
        // The first poll, without waiting for the poll's period.
        test::waitTask(page->device()->getAllSettings());
        return page;
    }

    // Taps the outputs in the given order, then the input, then clicks Apply. The order matters,
    // as the posted lines follow it. True only means that the click was made: the answer comes
    // later, so callers wait for the message before checking results.
    bool apply(MainPage *page, const QList<int> &outputs, int input)
    {
        for (const int o : outputs)
            if (!kv638Tap(page, PortRole::output, o))
                return false;
        // A successful tap proves that the operation tab exists, so the pointer can be used right
        // after it without another null check.
        if (!kv638Tap(page, PortRole::input, input) || !kv638Operation(page)->applyButton()->isVisible())
            return false;
        QTest::mouseClick(kv638Operation(page)->applyButton(), Qt::LeftButton);
        return true;
    }

private Q_SLOTS:
    // Runs after every test function and data row. The fixture is local to the test and has
    // already closed the page by then, so the fake goes away only after its client.
    void cleanup() { m_fake.reset(); }

    void screens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void screens()
    {
        QFETCH(QSize, size);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Status"}));
        QCOMPARE(page->menuLabels(), (QStringList{"Product Manual", "Audio DEC", "Input/Output Setup", "Preset Name Setup",
                                                  "Save Preset", "Load Preset"}));
        // Gives for example "_800x600", so the two rows write separate screenshots.
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        MatrixOperationTab *operation = kv638Operation(page);
        QVERIFY(operation);
        QCOMPARE(operation->outputs()->chips().size(), 8);
        QCOMPARE(operation->inputs()->chips().size(), 8);
        QVERIFY(kv638Tap(page, PortRole::output, 2));
        // Outputs alone don't bring up Apply; it shows only once an input has been picked too, as
        // the check after the taps on 5 and 6 confirms.
        QVERIFY(!operation->applyButton()->isVisible());
        QVERIFY(kv638Tap(page, PortRole::output, 5));
        QVERIFY(kv638Tap(page, PortRole::input, 6));
        QVERIFY(operation->applyButton()->isVisible());
        env.screenshot(QStringLiteral("kv638_operation") + suffix);

        page->selectTab(1);
        auto *status = qobject_cast<StatusTab *>(page->currentTab());
        QVERIFY(status);
        // Output 1 shows the input set in open(), and output 8, which open() leaves alone, shows
        // the input of its own number.
        QCOMPARE(status->sourceText(1), QStringLiteral("Input3"));
        QCOMPARE(status->sourceText(8), QStringLiteral("Input8"));
        env.screenshot(QStringLiteral("kv638_status") + suffix);

        page->runMenuEntry(QStringLiteral("Audio DEC"));
        auto *audio = kv638Dialog<AudioDecDialog>(page);
        QVERIFY(audio);
        // Nine entries, from "DEC 1" at index 0 to "Mute" at index 8. muteFromTheAudioDialog()
        // picks by that last index.
        QCOMPARE(audio->sources()->count(), 9);
        QCOMPARE(audio->sources()->itemText(0), QStringLiteral("DEC 1"));
        QCOMPARE(audio->sources()->itemText(8), QStringLiteral("Mute"));
        QCOMPARE(audio->sources()->currentText(), QStringLiteral("DEC 1"));
        test::saveScreenshot(audio, QStringLiteral("kv638_audio_dec") + suffix);
        audio->reject();
    }

    void applySendsThePicks_data()
    {
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("body");
        // All eight outputs collapse into a single line for out0, and the shuffled pick order
        // shows that this doesn't depend on the order of the taps.
        QTest::newRow("all eight") << QList<int>{4, 1, 2, 3, 5, 6, 7, 8} << 3 << "#video_d out0 matrix=3";
        // A smaller pick gets one line per output, in tap order (5 before 3), joined into one
        // body.
        QTest::newRow("5 then 3") << QList<int>{5, 3} << 2 << "#video_d out5 matrix=2#video_d out3 matrix=2";
    }
    void applySendsThePicks()
    {
        QFETCH(QList<int>, outputs);
        QFETCH(int, input);
        QFETCH(QString, body);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        QVERIFY(apply(page, outputs, input));
        QTRY_COMPARE(env.message(), QStringLiteral("Command sent"));
        // Comparing with a list of one also proves that there was just one post, not one for each
        // output.
        QCOMPARE(m_fake->bodies(), QStringList{body});
        QVERIFY(kv638Operation(page)->picked().isEmpty());
        QVERIFY(!kv638Operation(page)->pickedInput());
        QVERIFY(!kv638Operation(page)->applyButton()->isVisible());
        QVERIFY(!page->device()->pollingHeld());
        page->selectTab(1);
        auto *status = qobject_cast<StatusTab *>(page->currentTab());
        QVERIFY(status);
        // No poll is run by the test between Apply and this check; the Status tab is expected to
        // show the new routing already.
        for (const int o : outputs)
            QCOMPARE(status->sourceText(o), QStringLiteral("Input%1").arg(input));
    }

    void aRefusedApplyGivesThePicksBack()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        // Has to come after open(), which creates the fake. From here on the write is answered
        // with status 500.
        m_fake->writeStatus = 500;
        QVERIFY(apply(page, {2, 5}, 4));
        QTRY_COMPARE(env.message(), QStringLiteral("Communication error"));
        QTRY_VERIFY(kv638Operation(page)->applyButton()->isVisible());
        QCOMPARE(kv638Numbers(kv638Operation(page)->picked()), (QList<int>{2, 5}));
        QCOMPARE(kv638Operation(page)->pickedInput()->port, 4);
        // Index 1 is output 2. It still has its starting input 2, so the refused input 4 did not
        // stay in the device's state.
        QCOMPARE(page->device()->outputPorts().at(1).feed, 2);
        QVERIFY(!page->device()->pollingHeld());
        env.screenshot(QStringLiteral("kv638_operation_refused"));
    }

    // Choosing Status drops the picks.
    void leavingTheOperationTabDropsThePicks()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        QVERIFY(kv638Tap(page, PortRole::output, 3));
        QVERIFY(kv638Tap(page, PortRole::input, 1));
        // Choosing the tab that is already in front keeps the picks; only the trip to Status and
        // back below drops them.
        page->selectTab(0);
        QVERIFY(kv638Operation(page)->applyButton()->isVisible());
        page->selectTab(1);
        page->selectTab(0);
        QVERIFY(kv638Operation(page)->picked().isEmpty());
        QVERIFY(!kv638Operation(page)->applyButton()->isVisible());
    }

    void theStatusTabFollowsThePoll()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->selectTab(1);
        auto *status = qobject_cast<StatusTab *>(page->currentTab());
        QVERIFY(status);
        QCOMPARE(status->sourceText(2), QStringLiteral("Input2"));
        // Changes the matrix behind the page's back. The tab object fetched earlier must show the
        // new input after the next poll, without being selected again.
        m_fake->state["video.get"]["o2"] = "5";
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(status->sourceText(2), QStringLiteral("Input5"));
    }

    void muteFromTheAudioDialog()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->runMenuEntry(QStringLiteral("Audio DEC"));
        auto *audio = kv638Dialog<AudioDecDialog>(page);
        QVERIFY(audio);
        QVERIFY(!page->device()->pollingHeld());
        audio->sources()->setCurrentIndex(8);
        // QComboBox emits activated() only for a choice made by the user, not for
        // setCurrentIndex(), so the test emits it itself.
        Q_EMIT audio->sources()->activated(8);
        // Checked without waiting, so the device has to take the choice at once, before the post
        // is seen at the fake. That post then sets both audio outputs in one line.
        QCOMPARE(page->device()->audioSource(), 8);
        QTRY_COMPARE(m_fake->bodies(QStringLiteral("/audio_set")), QStringList{"#audio_d iis=8 spdif=8"});
        QCOMPARE(audio->sources()->currentText(), QStringLiteral("Mute"));
        audio->reject();
    }

    void presetsGoToTheMatrix()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->runMenuEntry(QStringLiteral("Load Preset"));
        auto *load = kv638Dialog<PresetChoiceDialog>(page);
        QVERIFY(load);
        load->choose(3);
        load->actionButton()->click();
        QTRY_COMPARE(env.message(), QStringLiteral("Preset loaded: Preset3"));
        // The number chosen in the dialog is the one after "group" in the line and also the one in
        // the message: 3 gives "#group3" and "Preset3".
        QCOMPARE(m_fake->bodies(QStringLiteral("/video.set")), QStringList{"#group3 exe=2"});
    }

    // The demo's unit is in the process: Apply says "Command sent" and the
    // next poll keeps the new routing.
    void demoKeepsTheRouting()
    {
        // The login dispatch hands no device for the demo address: the page makes its own.
        test::DevicePageFixture env;
        DevicePageArguments arguments;
        arguments.deviceItem = kv638PageRecord(QStringLiteral("999.999.999.999"));
        // Declared after the fixture, so the page is destroyed first, while the context it was
        // given still exists.
        auto owner = std::make_unique<MainPage>(env.context(), arguments);
        MainPage *page = owner.get();
        page->resize(800, 600);
        page->show();
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(page->device()->outputPorts().at(3).feed, 4);
        QVERIFY(apply(page, {4}, 7));
        QTRY_COMPARE(kv638Message(page), QStringLiteral("Command sent"));
        // A second poll reads the demo's unit again. Had Apply changed only the page, output 4
        // (index 3) would fall back from input 7 to its starting input 4.
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(page->device()->outputPorts().at(3).feed, 7);
    }

    // Leaving the page stops the poll and keeps the state in the record.
    void leavingStoresTheRecord()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        QVERIFY(apply(page, {4}, 2));
        QTRY_COMPARE(env.message(), QStringLiteral("Command sent"));
        const DeviceObjectPtr device = page->deviceObject();
        QVERIFY(device->time);
        QVERIFY(env.navigator()->pop());
        // The record is written while the page is being disposed of. Reading the store before that
        // write has ended could still give the old, empty lists.
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        QTRY_VERIFY(!device->time);
        const DeviceItem kept = env.stored(38);
        // Output 4 was applied to input 2, and both lists must hold it as the string "2", not as a
        // number.
        QCOMPARE(Json::parse(kept.portnamelist.get().toStdString())["outputs"]["4"]["in"], Json("2"));
        QCOMPARE(Json::parse(kept.savemodelist.get().toStdString())["video.get"]["o4"], Json("2"));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so moc's output has to be included at the end of
// the file for its slots to be found.
QTEST_MAIN(TestKv638PagesPeer)
#include "tst_kv638_pages_peer.moc"
