// The KV-758 page opened the way the home list opens it, on a matrix of two
// fake switches on loopback: the chips, the "Outputs" dialog and the output
// drop-downs write VLAN memberships to the right switch, the port filter and
// the switch ids change the labels and stay in the record, the configuration
// save and the reboot reach every switch, locked functions refuse, and a page
// closed right after a route still gets it to the switches.
#include "core/common/json_read.h"
#include "core/devices/framework/user_lock.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv758/device.h"
#include "core/devices/kv758/switch_pages.h"
#include "peers/kv758/fake_kv758_switch.h"
#include "peers/kv758/kv758_records.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/drawn_text.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/kv758/main_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using kelzo::kv758::MainPage;
using kelzo::test::chipNamed;
using kelzo::test::DevicePageFixture;
using kelzo::test::FakeKv758Switch;

namespace {

constexpr int kPorts = 12;

template <typename T>
T *topDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The membership a switch holds for a port, by its write of it.
QString lastMembershipWrite(const FakeKv758Switch &fake, int local)
{
    QString last;
    for (const FakeKv758Switch::Write &write : fake.writes)
        if (write.cmd == QLatin1String("vlan_membershipEdit") && write.form.value(QStringLiteral("port")).toInt() == local)
            last = write.form.value(QStringLiteral("A"));
    return last;
}

// What a stored record says of one port's membership on one switch.
QString storedMembership(const DeviceItem &record, int switchId, int local)
{
    const Json settings = Json::parse(record.portnamelist.get().toStdString());
    const Json &list =
        json::arrayAt(settings, {std::to_string(switchId), kv758::kMembershipPath.toStdString(), "data", "ports"});
    return local < int(list.size()) ? json::memberText(list[local], "adminVlans") : QString();
}

DeviceItem withLock(DeviceItem record, const QStringList &locked)
{
    Json data = Json::object();
    data["installer"]["userLock"] = true;
    for (const QString &key : locked) {
        const char *group = key == QLatin1String("filterPorts") || key == QLatin1String("portInfo") ? "ports"
                                                                                                     : "deviceProperties";
        data["installer"]["lockedFunctions"][group][key.toStdString()]["enabled"] = true;
    }
    record.data = QString::fromStdString(data.dump());
    return record;
}

} // namespace

class TestKv758Pages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv758Switch> m_a;
    std::unique_ptr<FakeKv758Switch> m_b;
    std::unique_ptr<DevicePageFixture> m_env;
    QPointer<MainPage> m_page;

    void closePage() { QVERIFY(m_env->closeTop(m_page)); }

    DeviceItem record() const { return test::kv758Record({m_a->address(), m_b->address()}); }

    // The page after the first poll has read both switches.
    MainPage *open(const DeviceItem &item, QSize size = QSize(1024, 700))
    {
        if (!m_env)
            m_env = std::make_unique<DevicePageFixture>(size);
        auto *page = m_env->open<MainPage>(item, QStringLiteral("/MainPageKV758"));
        if (!page)
            return nullptr;
        m_page = page;
        auto *device = static_cast<kv758::Device *>(page->matrix());
        if (!QTest::qWaitFor([device] { return device->settingsLoaded && device->outputList.size() == 10; }, 12000))
            return nullptr;
        return page;
    }

private Q_SLOTS:
    void init()
    {
        m_a = std::make_unique<FakeKv758Switch>(kPorts);
        m_b = std::make_unique<FakeKv758Switch>(kPorts);
        QVERIFY(m_a->listen());
        QVERIFY(m_b->listen());
    }
    void cleanup()
    {
        // An open page finishes its close while the program is still there.
        if (m_page)
            closePage();
        else if (m_env)
            m_env->finishClosing();
        m_env.reset();
        m_a.reset();
        m_b.reset();
    }

    // Names the switches hold are drawn as they stand, never as rich text:
    // on the chips, in the lists, the outputs' dialog and the filter.
    void namesAreDrawnAsTheyStand()
    {
        const QString camera = test::kNameWithScript;
        const QString bold = test::kNameInBold;
        m_a->ports[0].descp = camera;
        m_a->ports[5].descp = bold;
        m_a->ports[5].membership = QStringLiteral("10UP");
        MainPage *page = open(record());
        QVERIFY(page);
        auto *device = static_cast<kv758::Device *>(page->matrix());
        QVERIFY(test::waitTask(device->fetchPortNames()));
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipNamed(operation->inputs(), camera));
        QTRY_VERIFY(chipNamed(operation->outputs(), bold));
        QCOMPARE(test::drawnAsItStands(operation, camera, 2), QString());
        QCOMPARE(test::drawnAsItStands(operation, bold, 1), QString());
        m_env->screenshot(QStringLiteral("kv758_names_operation"));
        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        QTRY_VERIFY(test::drawnCount(inputs, bold) >= 1);
        QCOMPARE(test::drawnAsItStands(inputs, camera, 1), QString());
        QCOMPARE(test::drawnAsItStands(inputs, bold, 1), QString());
        SelectOutputsDialog *dialog = inputs->openOutputsOf(inputs->rowPorts().first());
        QVERIFY(dialog);
        QCOMPARE(test::drawnAsItStands(dialog, camera, 0), QString());
        QCOMPARE(test::drawnAsItStands(dialog, bold, 1), QString());
        test::saveScreenshot(dialog, QStringLiteral("kv758_names_outputs_dialog"));
        dialog->okButton()->click();
        page->selectTab(2);
        QTRY_VERIFY(test::drawnCount(page->currentTab(), bold) >= 1);
        QCOMPARE(test::drawnAsItStands(page->currentTab(), camera, 1), QString());
        QCOMPARE(test::drawnAsItStands(page->currentTab(), bold, 1), QString());
        m_env->screenshot(QStringLiteral("kv758_names_outputs"));
        (void)page->runMenuEntry(QStringLiteral("Filter Ports"));
        QPointer<FilterDialog> filter = test::shownWindow<FilterDialog>();
        QVERIFY(filter);
        QCOMPARE(test::drawnAsItStands(filter, camera, 1), QString());
        QCOMPARE(test::drawnAsItStands(filter, bold, 1), QString());
        filter->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QTRY_VERIFY(!filter || !filter->isVisible());
    }

    // Chips, the "Outputs" dialog and the drop-downs each write the output's
    // membership to its own switch; a second press in the dialog takes it back to VLAN 1.
    void routesReachTheirSwitch()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Inputs", "Outputs"}));
        QVERIFY(m_a->loggedIn() && m_b->loggedIn());
        QVERIFY(page->noSwitchNotice()->isHidden());

        // Switch ids in the labels tell the two switches' ports apart.
        QVERIFY(page->menuLabels().contains(QStringLiteral("Show Switch IDs")));
        test::waitTask(page->runMenuEntry(QStringLiteral("Show Switch IDs")));
        QVERIFY(page->menuLabels().contains(QStringLiteral("Hide Switch IDs")));
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipNamed(operation->outputs(), "S2|P6"));
        QCOMPARE(operation->outputs()->chips().size(), 10);
        QCOMPARE(operation->inputs()->chips().size(), 10);

        chipNamed(operation->outputs(), "S1|P6")->tap();
        chipNamed(operation->outputs(), "S1|P7")->tap();
        QVERIFY(!operation->disconnectButton()->isHidden());
        chipNamed(operation->inputs(), "S1|P2")->tap();
        QTRY_COMPARE(m_a->ports[6].membership, QStringLiteral("20UP"));
        QCOMPARE(m_a->ports[5].membership, QStringLiteral("20UP"));
        QCOMPARE(m_a->writes.first().form.value(QStringLiteral("A")), QStringLiteral("20UP"));
        QVERIFY(operation->picked().isEmpty());
        QVERIFY(m_b->writes.isEmpty());
        m_env->screenshot(QStringLiteral("kv758_operation"));

        // Inputs: the dialog of S2|P1 routes S2|P8 to it, then takes it off again.
        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        QCOMPARE(inputs->rowPorts().size(), 10);
        MatrixPort input;
        for (const MatrixPort &port : inputs->rowPorts())
            if (port.name == QLatin1String("S2|P1"))
                input = port;
        SelectOutputsDialog *dialog = inputs->openOutputsOf(input);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Outputs"));
        QCOMPARE(dialog->outputButtons().size(), 10);
        QPushButton *output = nullptr;
        for (QPushButton *button : dialog->outputButtons())
            if (button->text() == QLatin1String("S2|P8"))
                output = button;
        QVERIFY(output);
        output->click();
        QTRY_COMPARE(m_b->ports[7].membership, QStringLiteral("10UP"));
        QTRY_VERIFY(SelectOutputsDialog::fills(output));
        test::saveScreenshot(dialog, QStringLiteral("kv758_outputs_dialog"));
        output->click();
        QTRY_COMPARE(m_b->ports[7].membership, QStringLiteral("1UP"));
        QVERIFY(!SelectOutputsDialog::fills(output));
        dialog->okButton()->click();
        m_env->screenshot(QStringLiteral("kv758_inputs"));

        // Outputs: the drop-down of S2|P9 chooses S2|P3.
        page->selectTab(2);
        auto *outputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(outputs);
        QComboBox *choice = nullptr;
        for (int i = 0; i < outputs->rowPorts().size(); ++i)
            if (outputs->rowPorts().at(i).name == QLatin1String("S2|P9"))
                choice = outputs->rowChoices().at(i);
        QVERIFY(choice);
        QCOMPARE(choice->currentIndex(), -1);
        const int index = choice->findText(QStringLiteral("S2|P3"));
        QVERIFY(index >= 0);
        Q_EMIT choice->activated(index);
        QTRY_COMPARE(m_b->ports[8].membership, QStringLiteral("30UP"));
        QTRY_COMPARE(choice->currentText(), QStringLiteral("S2|P3"));
        m_env->screenshot(QStringLiteral("kv758_outputs"));
    }

    // "None" on the inputs hides every input chip; the flags are in the
    // stored record and the page opened again still hides them.
    void filterHidesPortsAcrossReopening()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_COMPARE(operation->inputs()->chips().size(), 10);
        (void)page->runMenuEntry(QStringLiteral("Filter Ports"));
        QTRY_VERIFY(topDialog<FilterDialog>());
        FilterDialog *filter = topDialog<FilterDialog>();
        QCOMPARE(filter->flags(PortSide::inputs).size(), 10);
        QVERIFY(page->matrix()->pollingHeld());
        filter->findChild<QWidget *>(QStringLiteral("inputsColumn"))
            ->findChild<QPushButton *>(QStringLiteral("noneButton"))
            ->click();
        filter->box(PortSide::outputs, QStringLiteral("5"))->click();
        test::saveScreenshot(filter, QStringLiteral("kv758_filter"));
        filter->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QTRY_VERIFY(!topDialog<FilterDialog>());
        QTRY_COMPARE(operation->inputs()->chips().size(), 0);
        QCOMPARE(operation->outputs()->chips().size(), 9);
        QTRY_VERIFY(!page->matrix()->pollingHeld());

        closePage();
        const DeviceItem stored = m_env->stored(58);
        const Json settings = Json::parse(stored.portnamelist.get().toStdString());
        QCOMPARE(settings["options"]["portConfig"]["0"]["show"], Json(false));
        QCOMPARE(settings["options"]["portConfig"]["5"]["show"], Json(false));
        QCOMPARE(settings["options"]["portConfig"]["6"]["show"], Json(true));

        page = open(stored);
        QVERIFY(page);
        operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QTRY_COMPARE(operation->outputs()->chips().size(), 9);
        QCOMPARE(operation->inputs()->chips().size(), 0);
    }

    // Save reaches both switches; a reboot asked for and confirmed reaches
    // both and closes the page; cancelled, it sends nothing.
    void saveAndReboot()
    {
        QPointer<MainPage> page = open(record());
        QVERIFY(page);
        test::waitTask(page->runMenuEntry(QStringLiteral("Save Configuration")));
        QCOMPARE(m_a->saves, 1);
        QCOMPARE(m_b->saves, 1);
        QVERIFY(DevicePageFixture::overlayMessages().contains(QStringLiteral("Configuration saved for Matrix")));

        (void)page->runMenuEntry(QStringLiteral("Reboot"));
        QTRY_VERIFY(topDialog<ConfirmationDialog>());
        QCOMPARE(topDialog<ConfirmationDialog>()->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text(),
                 QStringLiteral("Are you sure you want to reboot?"));
        topDialog<ConfirmationDialog>()->reject();
        QTRY_VERIFY(!topDialog<ConfirmationDialog>());
        test::settle(page);
        QCOMPARE(m_a->reboots + m_b->reboots, 0);
        QVERIFY(page);

        (void)page->runMenuEntry(QStringLiteral("Reboot"));
        QTRY_VERIFY(topDialog<ConfirmationDialog>());
        topDialog<ConfirmationDialog>()->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
        QTRY_COMPARE(m_a->reboots, 1);
        QTRY_COMPARE(m_b->reboots, 1);
        QTRY_VERIFY(!page);
        QVERIFY(DevicePageFixture::overlayMessages().contains(QStringLiteral("Rebooting Matrix")));
    }

    // A function the installer locked is not offered and refuses when run.
    void lockedFunctionsRefuse()
    {
        MainPage *page = open(withLock(record(), {"reboot", "filterPorts", "saveConfig"}));
        QVERIFY(page);
        QCOMPARE(page->menuLabels(), (QStringList{"About", "Product Manual", "Input/Output Setup", "Switch Management",
                                                  "Show Switch IDs"}));
        for (const char *locked : {"Reboot", "Save Configuration", "Filter Ports"}) {
            test::waitTask(page->runMenuEntry(QString::fromLatin1(locked)));
            QCOMPARE(m_env->message(), kLockedByInstaller);
        }
        QVERIFY(!topDialog<ConfirmationDialog>());
        QVERIFY(!topDialog<FilterDialog>());
        QCOMPARE(m_a->reboots + m_a->saves, 0);
    }

    // Going to the background logs out of both switches and stores the
    // record; coming back logs in again.
    void backgroundAndReturn()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        test::waitTask(page->runMenuEntry(QStringLiteral("Show Switch IDs")));
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::paused));
        QVERIFY(!m_a->loggedIn() && !m_b->loggedIn());
        QVERIFY(m_env->stored(58).portnamelist.get().contains(QStringLiteral("\"showSwitchId\":true")));
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::resumed));
        QVERIFY(m_a->loggedIn() && m_b->loggedIn());
        QVERIFY(page->matrix()->time);
    }

    // Every output routed, then the page closed at once: the writes still
    // waiting reach the switches before the record is stored, and the record
    // holds what the switches hold.
    void closingRightAfterARouteStillSendsIt()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        auto *device = static_cast<kv758::Device *>(page->matrix());
        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        MatrixPort first = inputs->rowPorts().first();
        Q_EMIT inputs->routeAllButton()->chosen(first);
        QTRY_VERIFY(device->commandQueue()->isProcessing());
        QVERIFY(device->commandQueue()->waitingCount() > 0);
        closePage();

        const DeviceItem stored = m_env->stored(58);
        for (int local = 5; local < 10; ++local) {
            QCOMPARE(m_a->ports[local].membership, QStringLiteral("10UP"));
            QCOMPARE(m_b->ports[local].membership, QStringLiteral("10UP"));
            QCOMPARE(lastMembershipWrite(*m_b, local), QStringLiteral("10UP"));
            QCOMPARE(storedMembership(stored, 1, local), m_a->ports[local].membership);
            QCOMPARE(storedMembership(stored, 2, local), m_b->ports[local].membership);
        }
        QTRY_VERIFY(!m_a->loggedIn() && !m_b->loggedIn());
    }
};

QTEST_MAIN(TestKv758Pages)
#include "tst_kv758_pages_peer.moc"
