// The KV-735 page opened the way the home list opens it, on two fake fabric
// switches on port 80 of 127.0.0.1 and 127.0.0.2 inside this test's own
// network namespace: chips, "Select Outputs" and the outputs' drop-downs
// write one PVID to the output's own switch, hidden outputs are left alone,
// the reboot reports a switch that failed, Switch Setup moves the switches'
// data by id and says when a switch could not be reached, and the closed page
// has stored its record.
#include "core/devices/fabric/device.h"
#include "core/devices/framework/page_lifecycle.h"
#include "peers/fabric/fabric_records.h"
#include "ui/devices/fabric/fabric_dialogs.h"
#include "peers/fabric/fake_fabric_switch.h"
#include "support/packet_capture.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/fabric/main_page.h"
#include "ui/devices/fabric/switch_setup_page.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/reach_banner.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::fabric::MainPage;
using kelzo::fabric::SwitchSetupPage;
using kelzo::test::chipNamed;
using kelzo::test::DevicePageFixture;
using kelzo::test::FakeFabricSwitch;

namespace {

const QString kOne = QStringLiteral("127.0.0.1");
const QString kTwo = QStringLiteral("127.0.0.2");
// Nothing listens there.
const QString kSilent = QStringLiteral("127.0.0.3");
constexpr int kRecordId = 35;

template <typename T>
T *topDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

MatrixPort portNamed(const PortList &ports, const QString &name)
{
    for (const MatrixPort &port : ports)
        if (port.name == name)
            return port;
    return MatrixPort{};
}

QComboBox *choiceOf(MatrixPortListTab *tab, const QString &name)
{
    const QList<QLabel *> names = tab->rowNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i)->text() == name)
            return tab->rowChoices().value(i);
    return nullptr;
}

void choose(QComboBox *choice, const QString &text)
{
    const int index = choice->findText(text);
    QVERIFY(index >= 0);
    choice->setCurrentIndex(index);
    Q_EMIT choice->activated(index);
}

} // namespace

class TestFabricPagesNetnsPeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakeFabricSwitch> m_one;
    std::unique_ptr<FakeFabricSwitch> m_two;
    std::unique_ptr<DevicePageFixture> m_env;
    QPointer<MainPage> m_page;

    void closePage()
    {
        m_env->navigator()->pop();
        QTRY_VERIFY(!m_page);
        test::waitTask(awaitPendingStandardDisposeWrite(m_env->context()));
    }

    DeviceItem record(const QString &kvId = QStringLiteral("735")) const
    {
        return test::fabricRecord(kOne, kvId, test::fabricSwitchSettings({kOne, kTwo}));
    }

    // The page after its first poll read both switches, with the requests of the read forgotten.
    MainPage *open(const DeviceItem &item, QSize size = QSize(800, 600))
    {
        m_env = std::make_unique<DevicePageFixture>(size);
        auto *page = m_env->open<MainPage>(item, QStringLiteral("/MainPageKV735"));
        if (!page)
            return nullptr;
        m_page = page;
        if (!QTest::qWaitFor([page] { return page->matrix()->outputPorts().size() == 12; }, 12000))
            return nullptr;
        m_one->clearRequests();
        m_two->clearRequests();
        return page;
    }

    void shoot(const QString &name)
    {
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            m_env->resize(size);
            m_env->screenshot(QStringLiteral("%1_%2").arg(name).arg(size.width()));
        }
        m_env->resize(QSize(800, 600));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
    }

    // Six inputs per switch in the VLANs 2 to 7 on both; ports 7 to 12 are outputs.
    void init()
    {
        m_one = std::make_unique<FakeFabricSwitch>(6, 2);
        m_two = std::make_unique<FakeFabricSwitch>(6, 2);
        QVERIFY(m_one->listen(kOne));
        QVERIFY(m_two->listen(kTwo));
    }
    void cleanup()
    {
        if (m_page)
            closePage();
        m_env.reset();
        m_one.reset();
        m_two.reset();
    }

    // A KV-735 whose address answers a web page, not a fabric switch: the
    // page says so and where to look, instead of staying empty without a word.
    void somethingElseAnswers()
    {
        m_one->reads = FakeFabricSwitch::Reads::NotJson;
        m_env = std::make_unique<DevicePageFixture>(QSize(800, 600));
        m_page = m_env->open<MainPage>(test::fabricRecord(kOne, QStringLiteral("735")), QStringLiteral("/MainPageKV735"));
        QVERIFY(m_page);
        QTRY_VERIFY(m_page->reachBanner()->isVisible());
        QVERIFY2(m_page->reachBanner()->text().startsWith(QStringLiteral("Switch 1 (\"Switch1\") at 127.0.0.1 answered, but not "
                                                                          "as a KV-735 switch does")),
                 qPrintable(m_page->reachBanner()->text()));
        QVERIFY(m_page->reachBanner()->text().contains(QLatin1String("Switch Setup")));
        QCOMPARE(m_page->matrix()->inputPorts().size(), 0);
        shoot(QStringLiteral("fabric_not_a_switch"));
    }

    // Output 2 picked, then input 6 (VLAN 7): one GET to switch 1 for port 8,
    // nothing to the input's port or to switch 2. Select-all picks the shown
    // outputs and, pressed again with all picked, picks none.
    void operationTab()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Inputs", "Outputs"}));
        QCOMPARE(page->menuLabels(), (QStringList{"About", "Product Manual", "Switch Setup", "Input/Output Setup", "Filter", "Reboot"}));
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_COMPARE(operation->outputs()->chips().size(), 12);
        QCOMPARE(operation->inputs()->chips().size(), 12);
        QCOMPARE(operation->outputs()->chipWidth(), 120);
        chipNamed(operation->outputs(), QStringLiteral("Output2"))->tap();
        chipNamed(operation->inputs(), QStringLiteral("Input6"))->tap();
        QTRY_COMPARE(m_one->pvidWrites(), QStringList{"8=7"});
        QVERIFY(m_two->setRequests().isEmpty());
        QCOMPARE(m_one->ports[5].pvid, 7);
        QCOMPARE(chipNamed(operation->outputs(), QStringLiteral("Output2"))->source(), QStringLiteral("Input6"));
        QVERIFY(operation->picked().isEmpty());

        operation->selectAllButton()->click();
        QCOMPARE(operation->picked().size(), 12);
        shoot(QStringLiteral("fabric_operation"));
        operation->selectAllButton()->click();
        QVERIFY(operation->picked().isEmpty());
        chipNamed(operation->outputs(), QStringLiteral("Output1"))->tap();
        page->selectTab(1);
        page->selectTab(0);
        operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation && operation->picked().isEmpty());
    }

    // "Select Outputs" of input 6: a press on output 8 (switch 2) routes it
    // there; a press on it while it takes input 6 sends PVID 1.
    void inputsTab()
    {
        // Switch 2 in VLANs of its own, so that VLAN 7 is input 6's alone.
        m_two = std::make_unique<FakeFabricSwitch>(6, 102);
        QVERIFY(m_two->listen(kTwo));
        MainPage *page = open(record());
        QVERIFY(page);
        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        QTRY_COMPARE(inputs->rowPorts().size(), 12);
        QCOMPARE(inputs->rowButtons().at(5)->text(), QStringLiteral("Output6"));
        SelectOutputsDialog *dialog = inputs->openOutputsOf(portNamed(page->matrix()->inputPorts(), QStringLiteral("Input6")));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Outputs"));
        QPushButton *output = nullptr;
        for (QPushButton *button : dialog->outputButtons())
            if (button->text() == QLatin1String("Output8"))
                output = button;
        QVERIFY(output);
        output->click();
        QTRY_COMPARE(m_two->pvidWrites(), QStringList{"8=7"});
        QTRY_VERIFY(SelectOutputsDialog::fills(output));
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            m_env->resize(size);
            test::saveScreenshot(dialog, QStringLiteral("fabric_select_outputs_%1").arg(size.width()));
        }
        output->click();
        QTRY_COMPARE(m_two->pvidWrites(), (QStringList{"8=7", "8=1"}));
        QTRY_VERIFY(!SelectOutputsDialog::fills(output));
        dialog->okButton()->click();
        QTRY_COMPARE(inputs->rowButtons().at(5)->text(), QStringLiteral("Output6"));
        shoot(QStringLiteral("fabric_inputs"));
        QVERIFY(m_one->setRequests().isEmpty());
    }

    // An output of switch 2 shows the switch-2 input of its VLAN; "None"
    // sends PVID 1 and the drop-down shows "None" again.
    void outputsTab()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        page->selectTab(2);
        auto *outputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(outputs);
        QTRY_COMPARE(outputs->rowPorts().size(), 12);
        QComboBox *choice = choiceOf(outputs, QStringLiteral("Output9"));
        QVERIFY(choice);
        QCOMPARE(choice->itemText(0), QStringLiteral("None"));
        QCOMPARE(choice->currentText(), QStringLiteral("Input9"));
        choose(choice, QStringLiteral("None"));
        QTRY_COMPARE(m_two->pvidWrites(), QStringList{"9=1"});
        QTRY_COMPARE(choice->currentText(), QStringLiteral("None"));
        choose(choice, QStringLiteral("Input2"));
        QTRY_COMPARE(m_two->pvidWrites(), (QStringList{"9=1", "9=3"}));
        // VLAN 3 is on both switches: the output shows its own switch's input.
        QTRY_COMPARE(choice->currentText(), QStringLiteral("Input8"));
        shoot(QStringLiteral("fabric_outputs"));
        QVERIFY(m_one->setRequests().isEmpty());
    }

    // Output 3 left out by the filter is neither listed nor routed by route-to-all.
    void hiddenOutputsAreLeftAlone()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        (void)page->runMenuEntry(QStringLiteral("Filter"));
        QTRY_VERIFY(topDialog<FilterDialog>());
        FilterDialog *filter = topDialog<FilterDialog>();
        QVERIFY(page->matrix()->pollingHeld());
        QCOMPARE(filter->flags(PortSide::outputs).size(), 12);
        filter->box(PortSide::outputs, QStringLiteral("3"))->click();
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            m_env->resize(size);
            test::saveScreenshot(filter, QStringLiteral("fabric_filter_%1").arg(size.width()));
        }
        filter->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QTRY_VERIFY(!topDialog<FilterDialog>());

        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QTRY_COMPARE(operation->outputs()->chips().size(), 11);
        operation->selectAllButton()->click();
        QCOMPARE(operation->picked().size(), 11);
        operation->selectAllButton()->click();
        QVERIFY(operation->picked().isEmpty());

        page->selectTab(2);
        auto *outputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QTRY_COMPARE(outputs->rowPorts().size(), 11);
        QVERIFY(!choiceOf(outputs, QStringLiteral("Output3")));
        Q_EMIT outputs->routeAllButton()->chosen(portNamed(page->matrix()->inputPorts(), QStringLiteral("Input1")));
        QTRY_COMPARE(m_two->setRequests().size(), 6);
        QTRY_COMPARE(m_one->pvidWrites(), (QStringList{"7=2", "8=2", "10=2", "11=2", "12=2"}));
    }

    // One switch refuses: the page says so and stays; both take it: the page closes.
    void reboot()
    {
        QPointer<MainPage> page = open(record());
        QVERIFY(page);
        m_two->refusesReboot = true;
        (void)page->runMenuEntry(QStringLiteral("Reboot"));
        QTRY_VERIFY(topDialog<ConfirmationDialog>());
        QVERIFY(page->matrix()->pollingHeld());
        topDialog<ConfirmationDialog>()->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
        QTRY_VERIFY(DevicePageFixture::overlayMessages().contains(QStringLiteral("Reboot failed on one or more switches")));
        QCOMPARE(m_one->reboots(), 1);
        QCOMPARE(m_two->reboots(), 1);
        QVERIFY(page);
        QTRY_VERIFY(!page->matrix()->pollingHeld());

        m_two->refusesReboot = false;
        (void)page->runMenuEntry(QStringLiteral("Reboot"));
        QTRY_VERIFY(topDialog<ConfirmationDialog>());
        topDialog<ConfirmationDialog>()->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
        QTRY_VERIFY(!page);
        QVERIFY(DevicePageFixture::overlayMessages().contains(QStringLiteral("Rebooting Fabric")));
        test::waitTask(awaitPendingStandardDisposeWrite(m_env->context()));
    }

    // Switch Setup, opened with the poll held: swapped ids keep their
    // switches' data, the primary switch's new address becomes the record's,
    // and the switch that does not answer makes it "Saved with errors". A
    // removed switch's data goes. The closed page has stored the record.
    void switchSetupSaves()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        auto *device = static_cast<fabric::Device *>(page->matrix());
        device->settings["1"]["mark"] = "one";
        device->settings["2"]["mark"] = "two";
        (void)page->runMenuEntry(QStringLiteral("Switch Setup"));
        QTRY_VERIFY(test::topPage<SwitchSetupPage>(m_env->navigator()));
        auto *setup = test::topPage<SwitchSetupPage>(m_env->navigator());
        QVERIFY(device->pollingHeld());
        QCOMPARE(setup->switchCount(), 2);
        test::retype(setup->card(0).switchId, QStringLiteral("2"));
        test::retype(setup->card(1).switchId, QStringLiteral("1"));
        test::retype(setup->card(0).address, kSilent);
        QSignalSpy saved(setup, &SwitchSetupPage::saved);
        setup->saveButton()->click();
        QVERIFY(saved.wait(15000));
        QCOMPARE(saved.first().first().toBool(), false);
        QTRY_COMPARE(test::fabricMessageDialog(),
                     QStringLiteral("Saved with errors: Switch list was saved, but one or more switches could not be reached."));
        test::closeFabricMessageDialogs();
        QCOMPARE(device->settings["2"]["mark"], Json("one"));
        QCOMPARE(device->settings["1"]["mark"], Json("two"));
        // Switch 1 is now the one at 127.0.0.2: the record follows it.
        QCOMPARE(device->item.ipaddr.get(), kTwo);
        QCOMPARE(m_env->stored(kRecordId).ipaddr.get(), kTwo);

        QVERIFY(setup->card(0).remove && setup->card(1).remove);
        // The switch that did not answer goes.
        setup->removeSwitch(0);
        QVERIFY(!setup->card(0).remove);
        setup->saveButton()->click();
        QVERIFY(saved.wait(15000));
        QCOMPARE(saved.last().first().toBool(), true);
        QTRY_COMPARE(test::fabricMessageDialog(), QStringLiteral("Success: Switch configuration saved successfully."));
        test::closeFabricMessageDialogs();
        QVERIFY(!device->settings.contains("2"));
        QCOMPARE(device->inputPorts().size(), 6);

        m_env->navigator()->pop();
        QTRY_VERIFY(!test::topPage<SwitchSetupPage>(m_env->navigator()));
        QTRY_VERIFY(!device->pollingHeld());
        closePage();
        const DeviceItem stored = m_env->stored(kRecordId);
        QVERIFY(stored.savemodelist.get().contains(QStringLiteral("\"switchCount\":1")));
        QVERIFY(!stored.savemodelist.get().contains(kSilent));
    }

    // Leaving the page stops its poll and stores the routes it made.
    void leavingStoresTheRecord()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        chipNamed(operation->outputs(), QStringLiteral("Output1"))->tap();
        chipNamed(operation->inputs(), QStringLiteral("Input5"))->tap();
        QTRY_COMPARE(m_one->pvidWrites(), QStringList{"7=6"});
        QPointer<QTimer> poll = page->matrix()->time;
        QVERIFY(poll && poll->isActive());
        closePage();
        QVERIFY(!poll || !poll->isActive());
        const Json stored = Json::parse(m_env->stored(kRecordId).portnamelist.get().toStdString());
        QCOMPARE(stored["outputs"]["1"]["pvid"], Json(6));
    }
};

QTEST_MAIN(TestFabricPagesNetnsPeer)
#include "tst_fabric_pages_netns_peer.moc"
