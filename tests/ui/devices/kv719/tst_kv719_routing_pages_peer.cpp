#include "core/data/device_data.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/family.h"
#include "support/wait_task.h"
#include "core/devices/kv719/stream_cache.h"
#include "core/devices/kv719/switch_cgi.h"
#include "peers/kv719/kv719_open.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/devices/framework/matrix_status_tab.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/kv719/main_page.h"
#include "ui/devices/kv719/stream_looks.h"
#include "ui/widgets/matrix/routing_chip.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/switch_link_graphic.h"
#include "support/ui/drawn_text.h"
#include "support/ui/widget_steps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::test::chipFor;
using kelzo::test::FakeKv719Switch;

namespace {

const QString kRouting = QStringLiteral("/cgi/set.cgi?cmd=hdmi_hdmiportVlanEdit");

// A window of the given size holding the page, shown.
template <typename Page>
Page *showIn(QWidget &window, Page *page, QSize size = {1280, 800})
{
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(page);
    window.resize(size);
    window.show();
    return page;
}

QMenu *menuOf(QToolButton *button)
{
    return button ? button->menu() : nullptr;
}

// The roles marked in the status list.
QSet<QString> roles(MatrixStatusTab *tab)
{
    QSet<QString> seen;
    for (PortRoleIcon *mark : tab->rowIcons())
        seen << statusFilterText(mark->role());
    return seen;
}

// A device of the default demo record, which reads the demo's switch.
void openDemo(Device &device)
{
    device.item = test::kv719Record(QStringLiteral("999.999.999.999"));
    device.init();
}

} // namespace

class TestKv719RoutingPages : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT

    StreamCache *cache() { return &kv719::streamCache(context()); }
    MatrixOperationTab *operationTab(Device &device) { return new MatrixOperationTab(&device, operationLook(&device, cache())); }
    MatrixPortListTab *inputsTab(Device &device)
    {
        return new MatrixPortListTab(&device, PortRole::input, inputsLook(&device, cache()));
    }
    MatrixStatusTab *statusTab(Device &device)
    {
        MatrixStatusLook look;
        look.rowTitle = [](const MatrixPort &port) { return port.name; };
        return new MatrixStatusTab(context().paths(), &device, look);
    }

private Q_SLOTS:
    void initTestCase()
    {
        start();
    }
    void cleanupTestCase()
    {
        stop();
    }

    void operationPageRoutesPickedOutputsToTheTappedInput()
    {
        START_KV719_SWITCH(fake, 24);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        QWidget window;
        auto *page = showIn(window, operationTab(device));
        QCOMPARE(page->outputs()->chips().size(), 11);
        QCOMPARE(page->inputs()->chips().size(), 11);
        QVERIFY(page->disconnectButton()->isHidden());

        chipFor(page->outputs(), 12)->tap();
        chipFor(page->outputs(), 15)->tap();
        chipFor(page->outputs(), 15)->tap(); // a second tap unpicks
        chipFor(page->outputs(), 17)->tap();
        QCOMPARE(page->picked().size(), 2);
        QVERIFY(chipFor(page->outputs(), 12)->isSelected());
        QVERIFY(!page->disconnectButton()->isHidden());
        test::saveScreenshot(&window, QStringLiteral("kv719_operation_picked"));

        chipFor(page->inputs(), 3)->tap();
        QTRY_COMPARE(fake->outputsOf(3), (QList<int>{12, 17}));
        QTRY_VERIFY(page->picked().isEmpty());
        QTRY_COMPARE(chipFor(page->outputs(), 12)->source(), QStringLiteral("P4"));
        test::saveScreenshot(&window, QStringLiteral("kv719_operation_routed"));

        // Select all picks every output; a second press empties the selection.
        page->selectAllButton()->click();
        QCOMPARE(page->picked().size(), device.outputPorts().size());
        page->selectAllButton()->click();
        QVERIFY(page->picked().isEmpty());

        chipFor(page->outputs(), 12)->tap();
        page->disconnectButton()->click();
        QTRY_COMPARE(fake->outputsOf(3), QList<int>{17});
        QTRY_VERIFY(page->picked().isEmpty());
        // A tap on an input with nothing picked sends nothing.
        fake->clearRequests();
        chipFor(page->inputs(), 5)->tap();
        test::settle(page);
        QVERIFY(fake->postsTo(kRouting).isEmpty());
    }

    // Names the switch holds are drawn as they stand, never as rich text:
    // on the chips, in the inputs' list and on the status list.
    void namesAreDrawnAsTheyStand()
    {
        const QString camera = test::kNameWithScript;
        const QString bold = test::kNameInBold;
        START_KV719_SWITCH(fake, 24);
        fake->setPortName(0, camera);
        fake->setPortName(11, bold);
        fake->setRoutes({{0, {11}}});
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        QWidget window;
        auto *operation = showIn(window, operationTab(device));
        QTRY_VERIFY(test::drawnCount(operation, bold) >= 1);
        QCOMPARE(test::drawnAsItStands(operation, camera, 2), QString());
        QCOMPARE(test::drawnAsItStands(operation, bold, 1), QString());
        test::saveScreenshot(&window, QStringLiteral("kv719_names_operation"));
        QWidget listWindow;
        auto *inputs = showIn(listWindow, inputsTab(device));
        QTRY_VERIFY(test::drawnCount(inputs, bold) >= 1);
        QCOMPARE(test::drawnAsItStands(inputs, camera, 1), QString());
        QCOMPARE(test::drawnAsItStands(inputs, bold, 1), QString());
        test::saveScreenshot(&listWindow, QStringLiteral("kv719_names_inputs"));
        QWidget statusWindow;
        auto *status = showIn(statusWindow, statusTab(device));
        QTRY_VERIFY(test::drawnCount(status, bold) >= 1);
        QCOMPARE(test::drawnAsItStands(status, camera, 1), QString());
        QCOMPARE(test::drawnAsItStands(status, bold, 1), QString());
        test::saveScreenshot(&statusWindow, QStringLiteral("kv719_names_status"));
    }

    void sendModeFollowsThePrivilege_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("admin keeps the active preset") << "admin" << QByteArray("mode=4&");
        QTest::newRow("a user always sends 1") << "user" << QByteArray("mode=1&");
    }
    void sendModeFollowsThePrivilege()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, mode);
        START_KV719_SWITCH(fake, 24);
        fake->setActiveMode(4);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake, user));
        QWidget window;
        auto *page = showIn(window, operationTab(device));
        chipFor(page->outputs(), 13)->tap();
        chipFor(page->inputs(), 2)->tap();
        QTRY_VERIFY(!fake->postsTo(kRouting).isEmpty());
        QVERIFY(fake->postsTo(kRouting).constLast().contains(mode));
    }

    void hiddenPortsLeaveEveryRoutingList()
    {
        Device device(context());
        openDemo(device);
        FilterDialog filter(&device, &device, portFilterLook());
        QCOMPARE(filter.flags(PortSide::inputs).size(), 11);
        QCOMPARE(filter.flags(PortSide::outputs).size(), 11);
        filter.box(PortSide::outputs, QStringLiteral("13"))->setChecked(false);
        QCOMPARE(device.ports["13"]["show"], Json(false));
        filter.box(PortSide::inputs, QStringLiteral("0"))->setChecked(false);
        test::saveScreenshot(&filter, QStringLiteral("kv719_filter_dialog"));
        filter.finish();
        QVERIFY(device.item.portnamelist.get().contains(QStringLiteral("\"show\":false")));
        QCOMPARE(shownPorts(device.outputPorts()).size(), 10);
        QCOMPARE(shownPorts(device.inputPorts()).size(), 10);

        // Hiding survives a poll's rebuild of the port records.
        device.parsePorts(device.settings);
        device.updateLists();
        QCOMPARE(shownPorts(device.outputPorts()).size(), 10);

        QWidget window;
        auto *page = showIn(window, operationTab(device));
        QVERIFY(!chipFor(page->outputs(), 13));
        FilterDialog again(&device, &device, portFilterLook());
        QVERIFY(!again.box(PortSide::outputs, QStringLiteral("13"))->isChecked());
        again.setAll(PortSide::outputs, false);
        again.finish();
        QTRY_COMPARE(page->outputs()->chips().size(), 0);
    }

    void inputsPageConnectsOutputsOneByOne()
    {
        START_KV719_SWITCH(fake, 24);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        device.settings["streams"]["input_1"] = "rtsp://127.0.0.1:1/none";
        QWidget window;
        auto *page = showIn(window, inputsTab(device));
        QCOMPARE(page->rowButtons().size(), 11);
        QCOMPARE(page->rowButtons().at(3)->text(), QStringLiteral("---"));
        QCOMPARE(page->rowExtras().size(), 1);
        QVERIFY(page->presetsRow() && !page->presetsRow()->isHidden());

        auto *dialog = page->openOutputsOf(device.inputPorts().at(3));
        QVERIFY(dialog);
        QCOMPARE(dialog->outputButtons().size(), 11);
        dialog->outputButtons().at(2)->click(); // output P14, switch-local 13
        QTRY_COMPARE(fake->outputsOf(3), QList<int>{13});
        QTRY_VERIFY(SelectOutputsDialog::fills(dialog->outputButtons().at(2)));
        QTRY_COMPARE(page->rowButtons().at(3)->text(), QStringLiteral("P14"));
        test::saveScreenshot(dialog, QStringLiteral("kv719_select_outputs"));
        dialog->outputButtons().at(2)->click();
        QTRY_VERIFY(fake->outputsOf(3).isEmpty());
        dialog->accept();
        test::saveScreenshot(&window, QStringLiteral("kv719_inputs"));

        // The header sends one input to every output.
        QMenu *menu = menuOf(page->routeAllButton());
        QCOMPARE(menu->actions().size(), 11);
        menu->actions().at(4)->trigger();
        QTRY_COMPARE(fake->outputsOf(4).size(), 11);
    }

    // A route the device's data cannot express fails on its own: the user
    // reads why and the program goes on.
    void aRoutingFailureIsShownNotFatal()
    {
        Device device(context());
        openDemo(device);
        // Read, so the route is built from the data broken below.
        kelzo::test::waitTask(device.getAllSettings());
        QWidget window;
        auto *page = showIn(window, inputsTab(device));
        auto *dialog = page->openOutputsOf(device.inputPorts().at(3));
        QVERIFY(dialog);
        device.settings["1"][kVlanPath.toStdString()]["data"]["inputs"] = Json::array();
        dialog->outputButtons().at(2)->click();
        QTRY_VERIFY(pageMessageBar(&window));
        const QString shown = pageMessageBar(&window)->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        QVERIFY2(shown.startsWith(QStringLiteral("Change failed: Switch 1 has no input entry")), qPrintable(shown));
        dialog->accept();
    }

    void outputsPageChoosesEachOutputsInput()
    {
        START_KV719_SWITCH(fake, 24);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        QWidget window;
        auto *page = showIn(window, new MatrixPortListTab(&device, PortRole::output, outputsLook()));
        QCOMPARE(page->rowChoices().size(), 11);
        QCOMPARE(page->rowChoices().at(0)->currentIndex(), -1); // no input shown

        QComboBox *first = page->rowChoices().at(0);
        first->setCurrentIndex(6);
        Q_EMIT first->activated(6);
        QTRY_COMPARE(fake->outputsOf(6), QList<int>{11});
        QTRY_COMPARE(page->rowChoices().at(0)->currentIndex(), 6);
        test::saveScreenshot(&window, QStringLiteral("kv719_outputs"));

        menuOf(page->routeAllButton())->actions().at(2)->trigger();
        QTRY_COMPARE(fake->outputsOf(2).size(), 11);
        QTRY_VERIFY(fake->outputsOf(6).isEmpty());
    }

    void statusPageShowsRolesAndConnectionsByFilter()
    {
        START_KV719_SWITCH(fake, 24);
        fake->setRoutes({{3, {12, 13, 14}}});
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        QWidget window;
        auto *page = showIn(window, statusTab(device));
        // An input lists every output it feeds; an output without a route
        // shows the arrow alone.
        QStringList rows = page->rowTexts();
        QVERIFY2(rows.contains(QStringLiteral("P4 \u21D2 P13, P14, P15")), qPrintable(rows.join(" | ")));
        QVERIFY2(rows.contains(QStringLiteral("P16 \u21D0 ")), qPrintable(rows.join(" | ")));
        QVERIFY(rows.contains(QStringLiteral("P13 \u21D0 P4")));
        test::saveScreenshot(&window, QStringLiteral("kv719_status"));

        fake->clearRequests();
        QList<QAction *> items = page->filterButton()->menu()->actions();
        QCOMPARE(items.size(), 4);
        items.at(3)->trigger(); // "Management"
        QCOMPARE(page->filterButton()->text(), QStringLiteral("Mgmt"));
        QCOMPARE(device.settings["options"]["filterMode"], Json("Mgmt"));
        QTRY_COMPARE(roles(page), QSet<QString>{QStringLiteral("Mgmt")});
        const PortList management = page->rowPorts();
        items.at(3)->trigger(); // the mode in force changes nothing
        QCOMPARE(page->rowPorts(), management);

        items.at(1)->trigger(); // "Inputs"
        QTRY_COMPARE(page->rowPorts().size(), 11);
        QTRY_COMPARE(roles(page), QSet<QString>{QStringLiteral("Input")});
        test::settle(page);
        QVERIFY(fake->requests.isEmpty()); // filtering never reaches the switch
    }

    // The strip is costly to build: a poll that only moves routes keeps it,
    // a link that goes down shows in its cell of the same strip.
    void statusStripFollowsLinksNotRoutes()
    {
        START_KV719_SWITCH(fake, 24);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        QWidget window;
        auto *page = showIn(window, statusTab(device));
        const auto cell = [page](int port) {
            auto *strip = page->findChild<SwitchLinkGraphic *>();
            QWidget *found = strip ? strip->findChild<QWidget *>(QStringLiteral("port%1").arg(port)) : nullptr;
            return found ? found->property("linkUp") : QVariant();
        };
        QPointer<SwitchLinkGraphic> strip = page->findChild<SwitchLinkGraphic *>();
        QVERIFY(strip);
        QCOMPARE(cell(2), QVariant(true));

        fake->setRoutes({{3, {12}}});
        test::waitTask(device.getAllSettings());
        QTRY_VERIFY(page->rowTexts().contains(QStringLiteral("P13 \u21D0 P4")));
        test::settle(page);
        QVERIFY(strip);
        QCOMPARE(page->findChildren<SwitchLinkGraphic *>().size(), 1);

        fake->links[1] = false;
        test::waitTask(device.getAllSettings());
        QTRY_COMPARE(cell(2), QVariant(false));
        QCOMPARE(page->findChild<SwitchLinkGraphic *>(), strip.data());
        QCOMPARE(cell(3), QVariant(true));
    }

    void presetsRowRecallsAndTheDialogRenames()
    {
        START_KV719_SWITCH(fake, 24);
        Device device(context());
        QVERIFY(test::openKv719(device, *fake));
        QWidget window;
        auto *row = showIn(window, makeMatrixPresetsRow(&device, nullptr), QSize(1000, 80));
        QCOMPARE(row->buttons().size(), 8);
        row->buttons().at(3)->click();
        QTRY_COMPARE(fake->activeMode(), 4);
        QTRY_VERIFY(!row->buttons().at(3)->isEnabled());
        QVERIFY(row->buttons().at(2)->isEnabled());
        test::saveScreenshot(&window, QStringLiteral("kv719_presets_row"));

        PresetAliasesDialog dialog(&device, QStringLiteral("Edit Preset Names"));
        QCOMPARE(dialog.fields().size(), 8);
        dialog.fields().at(1)->clear();
        QVERIFY(!kelzo::test::waitTask(dialog.save()));
        QCOMPARE(dialog.fieldError(1), QStringLiteral("Please enter a name"));
        dialog.fields().at(1)->setText(QStringLiteral("Morning"));
        test::saveScreenshot(&dialog, QStringLiteral("kv719_preset_names"));
        QVERIFY(kelzo::test::waitTask(dialog.save()));
        QCOMPARE(fake->presetName(2), QStringLiteral("Morning"));
        QTRY_COMPARE(row->buttons().at(1)->text(), QStringLiteral("Morning"));
    }

    // A stored switch opened as the home list gives it, a preset renamed in
    // the dialog and then named as it was again: the store keeps what was
    // saved last, as the page shows it.
    void presetNamePutBackIsStored()
    {
        kelzo::test::waitTask(devices().initDatabase());
        START_KV719_SWITCH(fake, 24);
        qint64 id = -1;
        QString first;
        {
            Device added(context());
            QVERIFY(test::openKv719(added, *fake));
            added.item.id = qint64(-1);
            QVERIFY(kelzo::test::waitTask(devices().insertDevice(added.item)));
            added.store = &devices();
            PresetAliasesDialog dialog(&added, QStringLiteral("Edit Preset Names"));
            first = dialog.fields().at(1)->text();
            QVERIFY(kelzo::test::waitTask(dialog.save()));
            id = added.item.id.get();
        }
        QVERIFY(!first.isEmpty() && first != QStringLiteral("Morning"));
        const auto stored = [this, id]() -> std::optional<DeviceItem> {
            if (!kelzo::test::waitTask(devices().getAllDevice()))
                return std::nullopt;
            for (const DeviceItem &item : std::as_const(devices().allDevices))
                if (item.id.get() == id)
                    return item;
            return std::nullopt;
        };

        Device device(context());
        const std::optional<DeviceItem> listed = stored();
        QVERIFY(listed);
        device.item = *listed;
        device.init();
        QCOMPARE(kelzo::test::waitTask(device.login(device.item)), ConnResult::success);
        kelzo::test::waitTask(device.getAllSettings());
        device.store = &devices();
        PresetAliasesDialog dialog(&device, QStringLiteral("Edit Preset Names"));
        QCOMPARE(dialog.fields().at(1)->text(), first);
        for (const QString &name : {QStringLiteral("Morning"), first}) {
            dialog.fields().at(1)->setText(name);
            QVERIFY(kelzo::test::waitTask(dialog.save()));
            QCOMPARE(fake->presetName(2), name);
            const std::optional<DeviceItem> now = stored();
            QVERIFY(now);
            QCOMPARE(now->savemodelist.get(), device.item.savemodelist.get());
            QCOMPARE(now->portnamelist.get(), device.item.portnamelist.get());
            QVERIFY(now->savemodelist.get().contains(name));
        }
        QVERIFY(!stored()->savemodelist.get().contains(QStringLiteral("Morning")));
        PresetAliasesDialog reopened(&device, QStringLiteral("Edit Preset Names"));
        QCOMPARE(reopened.fields().at(1)->text(), first);
    }
};

QTEST_MAIN(TestKv719RoutingPages)
#include "tst_kv719_routing_pages_peer.moc"
