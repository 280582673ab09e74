// The KV-759 page opened the way the home list opens it, on a matrix of two
// fake switches on loopback: the chips, the "Select Outputs" dialog and the
// output drop-downs post VLAN port forms to the right switch, a disconnect
// makes the port an output of VLAN 1 only, the lists name the ports the
// filter shows whatever their link, a failed save names the device's reason
// alone, Switch Management adds a KV-759 of 24 ports, the poll stays quiet,
// and a page closed right after a route still gets it to the switches, then
// logs out of both.
#include "core/common/json_read.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv759/device.h"
#include "peers/kv759/fake_kv759_switch.h"
#include "peers/kv759/kv759_records.h"
#include "support/log_capture.h"
#include "support/ui/drawn_text.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/devices/kv759/main_page.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::kv759::MainPage;
using kelzo::test::chipNamed;
using kelzo::test::DevicePageFixture;
using kelzo::test::FakeKv759Switch;

namespace {

constexpr int kOutputsPerMatrix = 22;
const QString kVlanPortForm = QStringLiteral("/goform/setPortVlanCfg");

// The last VLAN port form a switch took for one of its ports (1-based).
QMap<QString, QString> lastVlanPortForm(const FakeKv759Switch &fake, int port)
{
    QMap<QString, QString> last;
    for (const QByteArray &body : fake.postsTo(kVlanPortForm)) {
        const QMap<QString, QString> form = FakeKv759Switch::formOf(body);
        if (form.value(QStringLiteral("port")).toInt() == port)
            last = form;
    }
    return last;
}

bool loggedOutOnce(const FakeKv759Switch &fake)
{
    return !fake.postsTo(QStringLiteral("/goform/loginOut")).isEmpty() && !fake.loggedIn();
}

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

MatrixPort rowNamed(MatrixPortListTab *tab, const QString &name)
{
    for (const MatrixPort &port : tab->rowPorts())
        if (port.name == name)
            return port;
    return {};
}

QList<int> rowNumbers(MatrixPortListTab *tab)
{
    QList<int> numbers;
    for (const MatrixPort &port : tab->rowPorts())
        numbers << port.port;
    return numbers;
}

} // namespace

class TestKv759Pages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv759Switch> m_a;
    std::unique_ptr<FakeKv759Switch> m_b;
    std::unique_ptr<DevicePageFixture> m_env;
    QPointer<MainPage> m_page;

    void closePage() { QVERIFY(m_env->closeTop(m_page)); }

    DeviceItem record() const { return test::kv759Record({m_a->address(), m_b->address()}); }
    kv759::Device *device() const { return static_cast<kv759::Device *>(m_page->matrix()); }

    // The page once the first poll has read the switches (`outputs` in all,
    // any number for -1).
    MainPage *open(const DeviceItem &item, QSize size = QSize(1024, 700), int outputs = kOutputsPerMatrix)
    {
        if (!m_env)
            m_env = std::make_unique<DevicePageFixture>(size);
        m_page = m_env->open<MainPage>(item, QStringLiteral("/MainPageKV759"));
        auto *device = m_page ? static_cast<kv759::Device *>(m_page->matrix()) : nullptr;
        if (!device || !QTest::qWaitFor([device, outputs] { return device->settingsLoaded && (outputs < 0 || device->outputList.size() == outputs); }, 12000))
            return nullptr;
        return m_page;
    }

private Q_SLOTS:
    void init()
    {
        m_a = std::make_unique<FakeKv759Switch>();
        m_b = std::make_unique<FakeKv759Switch>();
        QVERIFY(m_a->listen());
        QVERIFY(m_b->listen());
    }
    void cleanup()
    {
        if (m_page)
            closePage();
        else if (m_env)
            m_env->finishClosing();
        m_env.reset();
        m_a.reset();
        m_b.reset();
    }

    void routesReachTheirSwitch_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // Chips, the dialog and the drop-downs each post the output's VLAN port
    // form to its own switch; a disconnect sends mode 0 and PVID 1 with no
    // tagged VLAN.
    void routesReachTheirSwitch()
    {
        QFETCH(QSize, size);
        const QString suffix = sizeName(size);
        MainPage *page = open(record(), size);
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Inputs", "Outputs"}));
        QVERIFY(m_a->loggedIn() && m_b->loggedIn());
        test::waitTask(page->runMenuEntry(QStringLiteral("Show Switch IDs")));

        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipNamed(operation->outputs(), "S2|P12"));
        QCOMPARE(operation->outputs()->chips().size(), kOutputsPerMatrix);
        QCOMPARE(operation->inputs()->chips().size(), 22);
        chipNamed(operation->outputs(), "S1|P12")->tap();
        chipNamed(operation->outputs(), "S1|P13")->tap();
        chipNamed(operation->inputs(), "S1|P2")->tap();
        QTRY_COMPARE(m_a->ports[12].pvid, 20);
        QTRY_COMPARE(m_a->ports[11].pvid, 20);
        QCOMPARE(m_a->ports[11].mode, 0);
        QCOMPARE(m_a->ports[11].untagged, (QList<int>{20}));
        QVERIFY(m_b->postsTo(kVlanPortForm).isEmpty());
        m_env->screenshot(QStringLiteral("kv759_operation_") + suffix);

        // Disconnect: the port is an output of VLAN 1 again.
        chipNamed(operation->outputs(), "S1|P13")->tap();
        QVERIFY(!operation->disconnectButton()->isHidden());
        operation->disconnectButton()->click();
        QTRY_COMPARE(m_a->ports[12].pvid, 1);
        const QMap<QString, QString> form = lastVlanPortForm(*m_a, 13);
        QCOMPARE(form.value(QStringLiteral("portMode")), QStringLiteral("0"));
        QCOMPARE(form.value(QStringLiteral("portPvid")), QStringLiteral("1"));
        QVERIFY(form.value(QStringLiteral("tagVlanList")).isEmpty());
        QCOMPARE(m_a->ports[12].untagged, (QList<int>{1}));

        // Inputs: the dialog of S2|P1 routes S2|P14 to it, then takes it off again.
        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        SelectOutputsDialog *dialog = inputs->openOutputsOf(rowNamed(inputs, QStringLiteral("S2|P1")));
        QVERIFY(dialog);
        QCOMPARE(dialog->outputButtons().size(), kOutputsPerMatrix);
        QPushButton *output = nullptr;
        for (QPushButton *button : dialog->outputButtons())
            if (button->text() == QLatin1String("S2|P14"))
                output = button;
        QVERIFY(output);
        output->click();
        QTRY_COMPARE(m_b->ports[13].pvid, 10);
        QTRY_VERIFY(SelectOutputsDialog::fills(output));
        test::saveScreenshot(dialog, QStringLiteral("kv759_outputs_dialog_") + suffix);
        output->click();
        QVERIFY(!SelectOutputsDialog::fills(output));
        QTRY_COMPARE(m_b->ports[13].pvid, 1);
        QCOMPARE(lastVlanPortForm(*m_b, 14).value(QStringLiteral("portMode")), QStringLiteral("0"));
        dialog->okButton()->click();
        m_env->screenshot(QStringLiteral("kv759_inputs_") + suffix);

        // Outputs: the drop-down of S2|P15 chooses S2|P3.
        page->selectTab(2);
        auto *outputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(outputs);
        QComboBox *choice = nullptr;
        for (int i = 0; i < outputs->rowPorts().size(); ++i)
            if (outputs->rowPorts().at(i).name == QLatin1String("S2|P15"))
                choice = outputs->rowChoices().at(i);
        QVERIFY(choice);
        const int index = choice->findText(QStringLiteral("S2|P3"));
        QVERIFY(index >= 0);
        Q_EMIT choice->activated(index);
        QTRY_COMPARE(m_b->ports[14].pvid, 30);
        QTRY_COMPARE(choice->currentText(), QStringLiteral("S2|P3"));
        m_env->screenshot(QStringLiteral("kv759_outputs_") + suffix);
    }

    void listsFollowTheFilterNotTheLink_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // S1|P1 (link down, shown) is listed; S1|P2 (link up, hidden by the
    // filter) is not; the same holds for the outputs.
    void listsFollowTheFilterNotTheLink()
    {
        QFETCH(QSize, size);
        m_a->ports[1].linkup = true;
        m_a->ports[12].linkup = true;
        MainPage *page = open(record(), size);
        QVERIFY(page);
        // The first reading leaves the port pages out; a later one has the links.
        QTRY_VERIFY_WITH_TIMEOUT(device()->linkedPorts == (QList<int>{1, 12}), 15000);
        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        QTRY_COMPARE(inputs->rowPorts().size(), 22);
        QCOMPARE(inputs->rowPorts().at(1).link, LinkState::up);

        (void)page->runMenuEntry(QStringLiteral("Filter Ports"));
        QPointer<FilterDialog> filter = test::shownWindow<FilterDialog>();
        QVERIFY(filter);
        QCOMPARE(filter->flags(PortSide::inputs).size(), 22);
        QVERIFY(page->matrix()->pollingHeld());
        filter->box(PortSide::inputs, QStringLiteral("1"))->click();
        filter->box(PortSide::outputs, QStringLiteral("12"))->click();
        test::saveScreenshot(filter, QStringLiteral("kv759_filter_") + sizeName(size));
        filter->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QTRY_VERIFY(!filter || !filter->isVisible());
        QTRY_VERIFY(!page->matrix()->pollingHeld());

        QTRY_COMPARE(inputs->rowPorts().size(), 21);
        QVERIFY(rowNumbers(inputs).contains(0));
        QVERIFY(!rowNumbers(inputs).contains(1));
        page->selectTab(2);
        auto *outputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(outputs);
        QTRY_COMPARE(outputs->rowPorts().size(), kOutputsPerMatrix - 1);
        QCOMPARE(outputs->rowPorts().first().port, 11);
        QCOMPARE(outputs->rowPorts().first().link, LinkState::down);
        QVERIFY(!rowNumbers(outputs).contains(12));
    }

    void saveShowsTheReasonAlone_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("saves");
        QTest::newRow("both saved") << "both" << "Configuration saved for Matrix" << 2;
        QTest::newRow("no switch has an address") << "none" << "No switches available to save" << 0;
        QTest::newRow("one switch gone") << "second gone" << "Failed to save configuration for switch 2 (%1)" << 1;
    }
    void saveShowsTheReasonAlone()
    {
        QFETCH(QString, switches);
        QFETCH(QString, message);
        QFETCH(int, saves);
        const QString second = m_b->address();
        const DeviceItem item = switches == QLatin1String("none") ? test::kv759Record({QString()}) : record();
        MainPage *page = open(item, QSize(1024, 700), switches == QLatin1String("none") ? -1 : kOutputsPerMatrix);
        QVERIFY(page);
        if (switches == QLatin1String("second gone"))
            m_b.reset();
        test::waitTask(page->runMenuEntry(QStringLiteral("Save Configuration")));
        QTRY_VERIFY(DevicePageFixture::overlayMessages().contains(message.arg(second)));
        QCOMPARE(m_a->saves + (m_b ? m_b->saves : 0), saves);
    }

    void switchManagementAddsAKv759_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // A new switch is a "KV-759" with the next id; the page edits a copy, so
    // leaving it without a save keeps the device's list. (The save, with the
    // addresses typed as bare IP addresses, is in the test from the home list.)
    void switchManagementAddsAKv759()
    {
        QFETCH(QSize, size);
        MainPage *page = open(record(), size);
        QVERIFY(page);
        (void)page->runMenuEntry(QStringLiteral("Switch Management"));
        QTRY_VERIFY(test::topPage<vlanswitch::SwitchManagementPage>(m_env->navigator()));
        auto *management = test::topPage<vlanswitch::SwitchManagementPage>(m_env->navigator());
        QVERIFY(page->matrix()->pollingHeld());
        QCOMPARE(management->switchCount(), 2);
        QTest::mouseClick(management->addButton(), Qt::LeftButton);
        QCOMPARE(management->switchCount(), 3);
        QCOMPARE(management->card(2).model->currentText(), QStringLiteral("KV-759"));
        QCOMPARE(management->card(2).switchId->text(), QStringLiteral("3"));
        QVERIFY(management->card(2).address->text().isEmpty());
        m_env->screenshot(QStringLiteral("kv759_switch_management_") + sizeName(size));

        QVERIFY(m_env->navigator()->pop());
        QTRY_VERIFY(!test::topPage<vlanswitch::SwitchManagementPage>(m_env->navigator()));
        QTRY_VERIFY(!page->matrix()->pollingHeld());
        QCOMPARE(device()->switchEntries().size(), 2);
    }

    // A change the poll finds is taken without a "Value changed" line.
    void pollDoesNotLogChanges()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        test::LogCapture log;
        m_a->ports[3].descp = QStringLiteral("Camera");
        m_a->ports[3].linkup = true;
        auto *matrix = device();
        const bool seen = QTest::qWaitFor(
            [matrix] {
                for (const MatrixPort &port : matrix->inputPorts())
                    if (port.port == 3 && port.link == LinkState::up)
                        return true;
                return false;
            },
            15000);
        QVERIFY(seen);
        QVERIFY(log.contains(QStringLiteral("refreshing from")));
        QCOMPARE(log.lines().filter(QStringLiteral("Value changed")), QStringList());
    }

    // Going to the background logs out of both switches and stores the
    // record; coming back logs in again and polls as quietly as before.
    void backgroundAndReturn()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        test::waitTask(page->runMenuEntry(QStringLiteral("Show Switch IDs")));
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::paused));
        QVERIFY(loggedOutOnce(*m_a) && loggedOutOnce(*m_b));
        QVERIFY(m_env->stored(59).portnamelist.get().contains(QStringLiteral("\"showSwitchId\":true")));
        test::waitTask(page->didChangeAppLifecycleState(AppLifecycleState::resumed));
        QVERIFY(m_a->loggedIn() && m_b->loggedIn());
        QVERIFY(page->matrix()->time);

        test::LogCapture log;
        m_b->ports[0].linkup = true;
        auto *matrix = device();
        QTRY_VERIFY_WITH_TIMEOUT(matrix->linkedPorts.contains(24), 15000);
        QCOMPARE(log.lines().filter(QStringLiteral("Value changed")), QStringList());
    }

    // Names the switch holds are drawn as they stand, never as rich text:
    // on the chips, in the lists, their drop-downs and the filter.
    void namesAreDrawnAsTheyStand()
    {
        const QString camera = test::kNameWithScript;
        const QString bold = test::kNameInBold;
        m_a->ports[0].descp = camera;
        m_a->ports[11].descp = bold;
        m_a->ports[11].pvid = 10;
        m_a->ports[11].untagged = {10};
        MainPage *page = open(record());
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY_WITH_TIMEOUT(chipNamed(operation->inputs(), camera), 15000);
        QVERIFY(chipNamed(operation->outputs(), bold));
        // The input's chip and the output's source; the output's chip.
        QCOMPARE(test::drawnAsItStands(operation, camera, 2), QString());
        QCOMPARE(test::drawnAsItStands(operation, bold, 1), QString());
        m_env->screenshot(QStringLiteral("kv759_names_operation"));

        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        QTRY_VERIFY(test::drawnCount(inputs, bold) >= 1);
        QCOMPARE(test::drawnAsItStands(inputs, camera, 1), QString());
        QCOMPARE(test::drawnAsItStands(inputs, bold, 1), QString());
        m_env->screenshot(QStringLiteral("kv759_names_inputs"));
        SelectOutputsDialog *dialog = inputs->openOutputsOf(rowNamed(inputs, camera));
        QVERIFY(dialog);
        QCOMPARE(test::drawnAsItStands(dialog, camera, 0), QString());
        QCOMPARE(test::drawnAsItStands(dialog, bold, 1), QString());
        test::saveScreenshot(dialog, QStringLiteral("kv759_names_outputs_dialog"));
        dialog->okButton()->click();

        page->selectTab(2);
        auto *outputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(outputs);
        QTRY_VERIFY(test::drawnCount(outputs, bold) >= 1);
        QCOMPARE(test::drawnAsItStands(outputs, camera, 1), QString());
        QCOMPARE(test::drawnAsItStands(outputs, bold, 1), QString());
        m_env->screenshot(QStringLiteral("kv759_names_outputs"));

        (void)page->runMenuEntry(QStringLiteral("Filter Ports"));
        QPointer<FilterDialog> filter = test::shownWindow<FilterDialog>();
        QVERIFY(filter);
        QCOMPARE(test::drawnAsItStands(filter, camera, 1), QString());
        QCOMPARE(test::drawnAsItStands(filter, bold, 1), QString());
        test::saveScreenshot(filter, QStringLiteral("kv759_names_filter"));
        filter->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QTRY_VERIFY(!filter || !filter->isVisible());
    }

    // A route the switch refuses is said on the page, and the output is not
    // left drawn on the input.
    void refusedRouteIsShown()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipNamed(operation->outputs(), "P12"));
        m_a->portVlanStatus = 400;
        chipNamed(operation->outputs(), "P12")->tap();
        chipNamed(operation->inputs(), "P2")->tap();
        QTRY_VERIFY_WITH_TIMEOUT(
            test::shownMessages(page).join(u'\n').contains(QStringLiteral("did not take the change")), 15000);
        QTRY_VERIFY(!device()->ports["11"].contains("input"));
        QCOMPARE(m_a->ports[11].pvid, 1);
        m_env->screenshot(QStringLiteral("kv759_route_refused"));
    }

    // Every output routed, then the page closed at once: the writes still
    // waiting reach the switches before the record is stored, then both
    // switches are logged out.
    void closingRightAfterARouteStillSendsIt()
    {
        MainPage *page = open(record());
        QVERIFY(page);
        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        Q_EMIT inputs->routeAllButton()->chosen(inputs->rowPorts().first());
        QTRY_VERIFY(device()->commandQueue()->isProcessing());
        QVERIFY(device()->commandQueue()->waitingCount() > 0);
        closePage();

        const Json stored = Json::parse(m_env->stored(59).portnamelist.get().toStdString());
        for (int local = 11; local < 22; ++local) {
            QCOMPARE(m_a->ports[local].pvid, 10);
            QCOMPARE(m_b->ports[local].pvid, 10);
        }
        QVERIFY(!stored.is_null());
        QTRY_VERIFY(loggedOutOnce(*m_a) && loggedOutOnce(*m_b));
    }
};

QTEST_MAIN(TestKv759Pages)
#include "tst_kv759_pages_peer.moc"
