// The KV-634 page against its fake matrix: its two tabs and dialogs in wide,
// small and tall windows, Apply sending one request for all outputs or one
// per output in the order picked, the picks kept when the matrix took none,
// leaving the Operation tab, the names and presets through the menu, and
// leaving the page.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv634/device.h"
#include "peers/kv634/fake_kv634_matrix.h"
#include "peers/matrix/preset_names_cases.h"
#include "support/peer_write.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/framework/preset_choice_dialog.h"
#include "ui/devices/kv634/main_page.h"
#include "ui/devices/kv634/status_tab.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv634;
using kelzo::test::FakeKv634Matrix;

namespace {

DeviceItem kv634PageRecord(const QString &address)
{
    Json map = {{"id", 34},           {"tag", "Matrix 634"},   {"ipaddr", address}, {"username", "admin"},
                {"password", "admin"}, {"modelid", 634},        {"kvId", "634"},     {"kvIdAlt", ""},
                {"displayName", "KV-634"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},       {"layoutData", ""},       {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

template <typename Dialog>
Dialog *kv634Dialog(MainPage *page)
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
bool kv634DialogGone(MainPage *page)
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

MatrixOperationTab *kv634Operation(MainPage *page)
{
    QWidget *tab = page->currentTab();
    if (auto *operation = qobject_cast<MatrixOperationTab *>(tab))
        return operation;
    return tab ? tab->findChild<MatrixOperationTab *>() : nullptr;
}

// Taps the chip numbered `number` (from 1) on one side of the Operation tab.
bool kv634Tap(MainPage *page, PortRole side, int number)
{
    MatrixOperationTab *tab = kv634Operation(page);
    if (!tab)
        return false;
    for (RoutingChip *chip : (side == PortRole::output ? tab->outputs() : tab->inputs())->chips())
        if (chip->number() == number) {
            chip->tap();
            return true;
        }
    return false;
}

// A record used before: it keeps the names of its eight presets.
DeviceItem kv634NamedRecord(const QString &address)
{
    DeviceItem record = kv634PageRecord(address);
    Json modes = Json::object();
    for (int n = 1; n <= 8; ++n)
        modes[std::to_string(n)] = Json{{"name", "Preset" + std::to_string(n)}, {"data", Json::object()}};
    record.modenamelist = jsonEncode(modes);
    return record;
}

// "Preset Name Setup" of the page. The matrix keeps no preset names: what
// it was sent is every command since the dialog opened.
test::matrix::PresetNamesHost kv634PresetNames(test::DevicePageFixture &env, MainPage *page, FakeKv634Matrix *fake)
{
    auto seen = std::make_shared<int>(0);
    const qint64 id = page->device()->item.id.get();
    test::matrix::PresetNamesHost host;
    host.open = [page, fake, seen]() -> PresetAliasesDialog * {
        if (fake)
            *seen = int(fake->commands().size());
        page->runMenuEntry(QStringLiteral("Preset Name Setup"));
        return kv634Dialog<PresetAliasesDialog>(page);
    };
    host.stored = [&env, id] {
        const Json modes = test::storedMap(env.devices(), id, "modenamelist");
        QStringList names;
        if (modes.is_object() && !modes.empty())
            for (int n = 1; n <= 8; ++n)
                names << jsonText(modes[std::to_string(n)], "name");
        return names;
    };
    host.sent = [fake, seen] {
        const QStringList commands = fake ? fake->commands().mid(*seen) : QStringList();
        if (fake)
            *seen = int(fake->commands().size());
        return commands;
    };
    host.shown = [page] {
        QStringList names;
        for (const PresetAliases::Alias &alias : page->device()->presetAliases())
            names << alias.alias;
        return names;
    };
    host.tag = page->device()->item.tag.get();
    host.shot = QStringLiteral("kv634_preset_names");
    return host;
}

// A peer renames preset `number` in the stored record.
bool kv634PeerRenames(test::DevicePageFixture &env, qint64 id, int number, const QString &name)
{
    return test::peerChangesStoredMap(env.devices(), id, "modenamelist",
                                      [number, name](Json &modes) { modes[std::to_string(number)]["name"] = name.toStdString(); });
}

} // namespace

class TestKv634PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv634Matrix> m_fake;

    MainPage *open(test::DevicePageFixture &env)
    {
        m_fake = std::make_unique<FakeKv634Matrix>();
        m_fake->routes[0] = 3;
        // The matrix takes no blank in a name.
        m_fake->inputNames = QStringList{"Camera", "Laptop", "Blu-ray", "Stage-left", "Stage-right", "Podium", "Signage", "Spare"};
        m_fake->outputNames = QStringList{"Projector", "Stage", "Bar", "Lobby-screen", "Foyer", "Green-room", "Studio", "Booth"};
        if (!m_fake->listen())
            return nullptr;
        auto *page = env.open<MainPage>(kv634PageRecord(m_fake->address()), QStringLiteral("/MainPageKV634"));
        if (!page)
            return nullptr;
        // The first poll, without waiting for the poll's period.
        test::waitTask(page->device()->getAllSettings());
        return page->device()->outputPorts().value(0).name == QLatin1String("Projector") ? page : nullptr;
    }

    // Picks the outputs in order and the input, then presses Apply; false
    // when the button was not offered.
    bool apply(MainPage *page, const QList<int> &outputs, int input)
    {
        for (const int o : outputs)
            if (!kv634Tap(page, PortRole::output, o))
                return false;
        if (!kv634Tap(page, PortRole::input, input) || !kv634Operation(page)->applyButton()->isVisible())
            return false;
        QTest::mouseClick(kv634Operation(page)->applyButton(), Qt::LeftButton);
        return true;
    }

private Q_SLOTS:
    void cleanup() { m_fake.reset(); }

    void screens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("600x800") << QSize(600, 800);
    }
    void screens()
    {
        QFETCH(QSize, size);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Status"}));
        QCOMPARE(page->menuLabels(),
                 (QStringList{"Product Manual", "Input/Output Setup", "Preset Name Setup", "Save Preset", "Load Preset"}));
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        MatrixOperationTab *operation = kv634Operation(page);
        QVERIFY(operation);
        QCOMPARE(operation->outputs()->chips().size(), 8);
        QCOMPARE(operation->inputs()->chips().size(), 8);
        // In a tall window the inputs are below the outputs, else beside them.
        const QPoint outputsAt = operation->outputs()->mapTo(operation, QPoint());
        const QPoint inputsAt = operation->inputs()->mapTo(operation, QPoint());
        QCOMPARE(inputsAt.y() > outputsAt.y() + 100, size.height() > size.width());
        QVERIFY(kv634Tap(page, PortRole::output, 2));
        QVERIFY(kv634Tap(page, PortRole::input, 6));
        QVERIFY(operation->applyButton()->isVisible());
        env.screenshot(QStringLiteral("kv634_operation") + suffix);

        page->selectTab(1);
        QCoreApplication::processEvents();
        env.screenshot(QStringLiteral("kv634_status") + suffix);
        auto *status = qobject_cast<StatusTab *>(page->currentTab());
        QVERIFY(status);
        QCOMPARE(status->sourceText(1), QStringLiteral("Blu-ray"));
        QCOMPARE(status->sourceText(2), QStringLiteral("Laptop"));

        const QList<QPair<QString, QString>> dialogs{{"Input/Output Setup", "port_names"},
                                                     {"Preset Name Setup", "preset_names"},
                                                     {"Save Preset", "save_preset"},
                                                     {"Load Preset", "load_preset"}};
        for (const auto &[entry, file] : dialogs) {
            page->runMenuEntry(entry);
            QDialog *dialog = kv634Dialog<QDialog>(page);
            QVERIFY2(dialog, qPrintable(entry));
            QVERIFY(page->device()->pollingHeld());
            test::saveScreenshot(dialog, QStringLiteral("kv634_") + file + suffix);
            dialog->reject();
            QVERIFY(kv634DialogGone<QDialog>(page));
        }
        QVERIFY(!page->device()->pollingHeld());
    }

    // All eight outputs: one request; seven: one each, in the order picked.
    // A sent route clears the picks and shows on the Status tab.
    void applySendsThePicks_data()
    {
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("all eight") << QList<int>{4, 1, 2, 3, 5, 6, 7, 8} << QStringList{"/@PORTAll=6.0"};
        QTest::newRow("seven") << QList<int>{8, 1, 7, 2, 6, 3, 5}
                               << QStringList{"/@PORT8=6.0", "/@PORT1=6.0", "/@PORT7=6.0", "/@PORT2=6.0",
                                              "/@PORT6=6.0", "/@PORT3=6.0", "/@PORT5=6.0"};
    }
    void applySendsThePicks()
    {
        QFETCH(QList<int>, outputs);
        QFETCH(QStringList, sent);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        m_fake->targets.clear();
        QVERIFY(apply(page, outputs, 6));
        QTRY_COMPARE(env.message(), QStringLiteral("Command sent"));
        QCOMPARE(m_fake->commands(), sent);
        QVERIFY(kv634Operation(page)->picked().isEmpty());
        QVERIFY(!kv634Operation(page)->applyButton()->isVisible());
        QVERIFY(!page->device()->pollingHeld());
        page->selectTab(1);
        auto *status = qobject_cast<StatusTab *>(page->currentTab());
        QVERIFY(status);
        for (const int o : outputs)
            QCOMPARE(status->sourceText(o), QStringLiteral("Podium"));
    }

    // When the matrix takes none of the routes the user learns it, Apply
    // stays with the picks, the poll goes on, and a second press can send.
    void failedApplyKeepsThePicks()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        m_fake->takeCommands = false;
        QVERIFY(apply(page, {2, 5}, 4));
        QTRY_VERIFY(env.message().startsWith(QStringLiteral("Command failed")));
        QVERIFY(env.message().size() > QStringLiteral("Command failed: ").size());
        QTRY_VERIFY(kv634Operation(page)->applyButton()->isVisible());
        QCOMPARE(kv634Operation(page)->picked().size(), 2);
        QCOMPARE(kv634Operation(page)->pickedInput()->port, 4);
        QVERIFY(!page->device()->pollingHeld());
        QCOMPARE(page->device()->outputPorts().at(1).feed, 2);
        env.screenshot(QStringLiteral("kv634_operation_failed"));

        m_fake->takeCommands = true;
        m_fake->targets.clear();
        QTest::mouseClick(kv634Operation(page)->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(env.message(), QStringLiteral("Command sent"));
        QCOMPARE(m_fake->commands(), (QStringList{"/@PORT2=4.0", "/@PORT5=4.0"}));
        QCOMPARE(page->device()->outputPorts().at(1).feed, 4);
    }

    // Choosing Status drops the picks; choosing Operation again keeps them.
    void leavingTheOperationTabDropsThePicks()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        QVERIFY(kv634Tap(page, PortRole::output, 3));
        QVERIFY(kv634Tap(page, PortRole::input, 1));
        page->selectTab(0);
        QVERIFY(kv634Operation(page)->applyButton()->isVisible());
        page->selectTab(1);
        page->selectTab(0);
        QVERIFY(kv634Operation(page)->picked().isEmpty());
        QVERIFY(!kv634Operation(page)->applyButton()->isVisible());
    }

    // Names go to the matrix through the menu; presets are kept in the
    // record: an empty slot says so, a saved one replays its routes.
    void namesAndPresets()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        auto *names = kv634Dialog<PortNamesDialog>(page);
        QVERIFY(names);
        QCOMPARE(names->fields().size(), 16);
        names->fields().at(0)->setText(QStringLiteral("Cam.1"));
        names->saveButton()->click();
        QTRY_VERIFY(names->fieldError(0).startsWith(QStringLiteral("Invalid character input.")));
        QVERIFY(m_fake->commands().isEmpty());
        names->fields().at(0)->setText(QStringLiteral("Cam#1"));
        names->fields().at(9)->setText(QStringLiteral("Stage%2"));
        names->saveButton()->click();
        QVERIFY2(kv634DialogGone<PortNamesDialog>(page), qPrintable(names->problem()));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Port names saved for Matrix 634"));
        QCOMPARE(m_fake->commands().size(), 16);
        QCOMPARE(m_fake->inputNames.at(0), QStringLiteral("Cam#1"));
        QCOMPARE(m_fake->outputNames.at(1), QStringLiteral("Stage%2"));

        page->runMenuEntry(QStringLiteral("Load Preset"));
        auto *load = kv634Dialog<PresetChoiceDialog>(page);
        QVERIFY(load);
        load->choose(1);
        load->actionButton()->click();
        QTRY_COMPARE(load->problem(), QStringLiteral("No preset saved in position 1"));
        load->reject();
        QVERIFY(kv634DialogGone<PresetChoiceDialog>(page));

        // Preset names are kept in the record only; a repeated one is refused.
        page->runMenuEntry(QStringLiteral("Preset Name Setup"));
        auto *presetNames = kv634Dialog<PresetAliasesDialog>(page);
        QVERIFY(presetNames);
        presetNames->fields().at(1)->setText(QStringLiteral("Preset1"));
        presetNames->saveButton()->click();
        test::settle(presetNames);
        QVERIFY(presetNames->isVisible());
        presetNames->fields().at(1)->setText(QStringLiteral("Show"));
        presetNames->saveButton()->click();
        QVERIFY(kv634DialogGone<PresetAliasesDialog>(page));
        QVERIFY(env.stored(34).modenamelist.get().contains(QStringLiteral("\"Show\"")));
        QCOMPARE(m_fake->commands().size(), 16);

        page->runMenuEntry(QStringLiteral("Save Preset"));
        auto *save = kv634Dialog<PresetChoiceDialog>(page);
        QVERIFY(save);
        save->choose(2);
        save->actionButton()->click();
        QVERIFY(kv634DialogGone<PresetChoiceDialog>(page));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Preset saved: Show"));
        QVERIFY(env.stored(34).modenamelist.get().contains(QStringLiteral("AutoGetAllData")));

        m_fake->routes = {8, 8, 8, 8, 8, 8, 8, 8};
        m_fake->targets.clear();
        page->runMenuEntry(QStringLiteral("Load Preset"));
        load = kv634Dialog<PresetChoiceDialog>(page);
        QVERIFY(load);
        load->choose(2);
        load->actionButton()->click();
        QVERIFY(kv634DialogGone<PresetChoiceDialog>(page));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Preset loaded: Show"));
        QCOMPARE(m_fake->commands(), (QStringList{"/@PORT1=3.0", "/@PORT2=2.0", "/@PORT3=3.0", "/@PORT4=4.0", "/@PORT5=5.0",
                                                  "/@PORT6=6.0", "/@PORT7=7.0", "/@PORT8=8.0"}));
    }

    // The preset names dialog of a matrix that keeps no names: each field
    // checked as it is typed, the names kept in the record only, Reset after asking.
    void presetNamesEditor_data() { test::matrix::addPresetNamesCases(); }
    void presetNamesEditor()
    {
        QFETCH(test::matrix::PresetNamesCase, row);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        test::matrix::runPresetNamesCase(kv634PresetNames(env, page, m_fake.get()), row, false);
    }

    // A reset of the names keeps what the presets saved: only their names go
    // back, also where a preset held another one's default name.
    void presetNamesResetKeepsSavedPresets()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        const qint64 id = page->device()->item.id.get();
        page->runMenuEntry(QStringLiteral("Save Preset"));
        auto *save = kv634Dialog<PresetChoiceDialog>(page);
        QVERIFY(save);
        save->choose(2);
        save->actionButton()->click();
        QVERIFY(kv634DialogGone<PresetChoiceDialog>(page));
        QTRY_VERIFY(env.stored(id).modenamelist.get().contains(QStringLiteral("AutoGetAllData")));

        test::matrix::PresetNamesHost host = kv634PresetNames(env, page, m_fake.get());
        PresetAliasesDialog *dialog = host.open();
        QVERIFY(dialog);
        dialog->fields().at(1)->setText(QStringLiteral("Stage"));
        QVERIFY(test::waitTask(dialog->save()));
        dialog = host.open();
        QVERIFY(dialog);
        dialog->fields().at(4)->setText(QStringLiteral("Preset2"));
        QVERIFY(test::waitTask(dialog->save()));
        QCOMPARE(host.stored().value(4), QStringLiteral("Preset2"));
        dialog = host.open();
        QVERIFY(dialog);
        auto asking = dialog->reset();
        QVERIFY(test::matrix::answerConfirmation(true));
        QVERIFY(test::waitTask(std::move(asking)));
        QCOMPARE(host.stored(), (QStringList{"Preset1", "Preset2", "Preset3", "Preset4", "Preset5", "Preset6", "Preset7", "Preset8"}));
        QVERIFY(test::storedMap(env.devices(), id, "modenamelist")["2"]["data"].contains("settings"));
        // The preset saved still loads: the dialog closes without a complaint.
        page->runMenuEntry(QStringLiteral("Load Preset"));
        auto *load = kv634Dialog<PresetChoiceDialog>(page);
        QVERIFY(load);
        load->choose(2);
        load->actionButton()->click();
        QVERIFY2(kv634DialogGone<PresetChoiceDialog>(page), qPrintable(load->problem()));
    }

    // A demo's names change in memory only: nothing is stored.
    void presetNamesOfADemo()
    {
        // The login dispatch hands no device for the demo address: the page makes its own.
        test::DevicePageFixture env;
        DevicePageArguments arguments;
        arguments.deviceItem = kv634PageRecord(QStringLiteral("999.999.999.999"));
        auto owner = std::make_unique<MainPage>(env.context(), arguments);
        MainPage *page = owner.get();
        page->resize(800, 600);
        page->show();
        test::waitTask(page->device()->getAllSettings());
        test::matrix::runPresetNamesDemo(kv634PresetNames(env, page, nullptr), [&env] { return env.lastMessage(); });
    }

    // Another writer's rename of a preset while the dialog is open stays
    // beside the user's; where both renamed one preset the later write stands.
    void presetNamesBesideAPeer_data() { test::matrix::addPresetWriterCases(); }
    void presetNamesBesideAPeer()
    {
        QFETCH(test::matrix::PresetWriterCase, row);
        test::DevicePageFixture env;
        m_fake = std::make_unique<FakeKv634Matrix>();
        QVERIFY(m_fake->listen());
        // The page of a record the store holds, as the home list opens it.
        DeviceItem record = kv634NamedRecord(m_fake->address());
        QVERIFY(test::waitTask(env.devices().insertDevice(record)));
        auto *page = env.open<MainPage>(env.stored(record.id.get()), QStringLiteral("/MainPageKV634"));
        QVERIFY(page);
        test::waitTask(page->device()->getAllSettings());
        const qint64 id = page->device()->item.id.get();
        test::matrix::runPresetWriterCase(kv634PresetNames(env, page, m_fake.get()), row,
                                          [&env, id](int number, const QString &name) { return kv634PeerRenames(env, id, number, name); });
        QVERIFY(m_fake->commands().isEmpty());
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
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        QTRY_VERIFY(!device->time);
        const DeviceItem kept = env.stored(34);
        const Json ports = Json::parse(kept.portnamelist.get().toStdString());
        QCOMPARE(ports["outputs"]["4"]["in"], Json("2"));
        QCOMPARE(ports["outputs"]["1"]["name"], Json("Projector"));
        QCOMPARE(Json::parse(kept.savemodelist.get().toStdString())["AutoGetAllData"]["i4"], Json("2"));
    }
};

QTEST_MAIN(TestKv634PagesPeer)
#include "tst_kv634_pages_peer.moc"
