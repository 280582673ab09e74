// The KV-652/653 routing wizard against two fake switches reached by their
// bare addresses (127.0.0.1 and 127.0.0.2, port 80, in the test's own network
// namespace): a new device is set up end to end with keyboard and mouse
// input (two switches, their properties, the ports, the VLANs created on
// both switches and checked from their pages), the result is stored and
// the Routing tab appears; running the wizard again keeps the names and
// favourites the user gave, and a run without changes writes nothing.
#include "core/devices/kv652/device.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kv652/main_page.h"
#include "ui/devices/kv652/routing_page.h"
#include "ui/devices/kv652/routing_wizard_page.h"
#include "ui/devices/kv652/routing_wizard_steps.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::FakePoeSwitch;
using kelzo::test::kVlanCreatePath;
using kelzo::test::kVlanModifyPath;
using kelzo::test::HttpPeerRequest;

namespace {

DeviceItem kv652WizardPeerRecord(int id = 75, const Json &settings = Json(), const Json &ports = Json())
{
    Json map = {{"id", id},          {"tag", "PoE wizard"}, {"ipaddr", "127.0.0.1"}, {"username", "admin"},
                {"password", "admin"}, {"modelid", 652},    {"kvId", "652"},          {"kvIdAlt", ""},
                {"displayName", "KV-652"},
                {"modenamelist", settings.is_null() ? std::string() : settings.dump()},
                {"portnamelist", ports.is_null() ? std::string() : ports.dump()},
                {"savemodelist", ""}, {"data", "{}"}, {"layoutData", ""}, {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

ConfirmationDialog *kv652WizardDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<ConfirmationDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

bool kv652WizardConfirm()
{
    if (!QTest::qWaitFor([] { return kv652WizardDialog() != nullptr; }, 3000))
        return false;
    kv652WizardDialog()->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
    return true;
}

// Replaces the field's text as the user does: focus, select all, type.
void kv652WizardType(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QString kv652WizardError(QLineEdit *edit)
{
    // The message sits under the field's labelled box, in the same cell.
    QWidget *cell = edit && edit->parentWidget() ? edit->parentWidget()->parentWidget() : nullptr;
    for (QLabel *label : cell ? cell->findChildren<QLabel *>(Qt::FindDirectChildrenOnly) : QList<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            return label->text();
    return QString();
}

} // namespace

class TestKv652RoutingWizardPeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakePoeSwitch> m_one;
    std::unique_ptr<FakePoeSwitch> m_two;

    RoutingWizardPage *openWizard(test::DevicePageFixture &env, MainPage *page)
    {
        page->runMenuEntry(QStringLiteral("Routing Wizard"));
        if (!QTest::qWaitFor([&] { return qobject_cast<RoutingWizardPage *>(env.navigator()->top()) != nullptr; }, 3000))
            return nullptr;
        return qobject_cast<RoutingWizardPage *>(env.navigator()->top());
    }

    int logouts() const
    {
        int count = 0;
        for (const HttpPeerRequest &request : m_one->requestsTo(QStringLiteral("/en/login_cookie.htm")))
            count += request.method == "GET" ? 1 : 0;
        return count;
    }
    // Closes the device page and waits for its logout, which outlives the page.
    void closeDevicePage(test::DevicePageFixture &env)
    {
        const int before = logouts();
        QVERIFY(env.navigator()->pop());
        QTRY_VERIFY(logouts() > before);
    }

    template <typename Step>
    static Step *stepOf(RoutingWizardPage *wizard)
    {
        return qobject_cast<Step *>(wizard->stepView());
    }

private slots:
    void init()
    {
        m_one = std::make_unique<FakePoeSwitch>(24);
        m_two = std::make_unique<FakePoeSwitch>(24);
        if (!m_one->listenAt(QStringLiteral("127.0.0.1")) || !m_two->listenAt(QStringLiteral("127.0.0.2")))
            QSKIP("Port 80 of 127.0.0.1 and 127.0.0.2 cannot be bound here (no network namespace of the test's own)");
        // A switch answers for the VLANs it holds only.
        m_one->onlyKnownVlans = true;
        m_two->onlyKnownVlans = true;
    }
    void cleanup()
    {
        m_one.reset();
        m_two.reset();
    }

    void setsUpTwoSwitchesEndToEnd()
    {
        test::DevicePageFixture env(QSize(800, 600));
        auto *page = env.open<MainPage>(kv652WizardPeerRecord(), QStringLiteral("/MainPageKV652"));
        QVERIFY(page);
        Device *device = page->device();
        QCOMPARE(page->tabLabels().size(), 1);
        RoutingWizardPage *wizard = openWizard(env, page);
        QVERIFY(wizard);
        QVERIFY(device->pollingHeld());
        env.screenshot(QStringLiteral("kv652_wizard_step1"));

        // Step 1: choosing "2 switches" moves on at once.
        auto *count = stepOf<SwitchCountStep>(wizard);
        QVERIFY(count);
        QCOMPARE(count->countBox()->currentText(), QStringLiteral("1 switch"));
        count->countBox()->setFocus();
        QTest::keyClick(count->countBox(), Qt::Key_Down);
        QTRY_VERIFY(stepOf<SwitchPropertiesStep>(wizard));
        auto *props = stepOf<SwitchPropertiesStep>(wizard);
        QVERIFY(wizard->tabLit(1) && !wizard->tabLit(2));
        using F = SwitchPropertiesStep::FieldIndex;
        // The second switch starts from the record's address and login.
        QCOMPARE(props->field(1, F::address)->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(props->field(2, F::address)->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(props->field(2, F::ports)->text(), QStringLiteral("24"));
        QCOMPARE(props->field(1, F::inputCount)->text(), QStringLiteral("0"));

        // Bad input stops the step with a message under each field that fails.
        kv652WizardType(props->field(2, F::address), QStringLiteral("abc"));
        kv652WizardType(props->field(2, F::password), QString());
        kv652WizardType(props->field(2, F::ports), QStringLiteral("36"));
        wizard->continueButton()->click();
        QCOMPARE(wizard->wizard().currentStep, 1);
        QCOMPARE(kv652WizardError(props->field(2, F::address)), QStringLiteral("IPv4, e.g. 192.168.1.20"));
        QCOMPARE(kv652WizardError(props->field(2, F::password)), QStringLiteral("Password"));
        QCOMPARE(kv652WizardError(props->field(2, F::ports)), QStringLiteral("24 / 48"));
        env.screenshot(QStringLiteral("kv652_wizard_step2_errors"));

        kv652WizardType(props->field(2, F::ports), QStringLiteral("24"));
        kv652WizardType(props->field(2, F::address), QStringLiteral("127.0.0.2"));
        kv652WizardType(props->field(2, F::password), QStringLiteral("admin"));
        const QStringList counts{"1", "2", "1", "1", "1", "1"};
        for (int n = 1; n <= 2; ++n)
            for (int k = 0; k < 3; ++k)
                kv652WizardType(props->field(n, F(F::inputCount + k)), counts[(n - 1) * 3 + k]);
        env.screenshot(QStringLiteral("kv652_wizard_step2"));
        // The keyboard's submit in switch 1's last field moves on to switch 2;
        // in switch 2's it completes the step.
        QTest::keyClick(props->field(1, F::linkCount), Qt::Key_Return);
        QVERIFY(props->field(2, F::address)->hasFocus());
        QTest::keyClick(props->field(2, F::linkCount), Qt::Key_Return);
        QTRY_VERIFY(stepOf<SwitchPortsStep>(wizard));
        auto *portsStep = stepOf<SwitchPortsStep>(wizard);

        // Step 3: switch 1 input 3, outputs 5 and 6, link 24; switch 2 input 5, output 9, link 24.
        const QList<QLineEdit *> ins = portsStep->fields(WizardPortKind::input);
        const QList<QLineEdit *> outs = portsStep->fields(WizardPortKind::output);
        const QList<QLineEdit *> links = portsStep->fields(WizardPortKind::link);
        QCOMPARE(ins.size(), 2);
        QCOMPARE(outs.size(), 3);
        QCOMPARE(links.size(), 2);
        QCOMPARE(outs[2]->objectName(), QStringLiteral("portOut_3"));
        for (const auto &[edit, text] : QList<QPair<QLineEdit *, QString>>{
                 {ins[0], "3"}, {outs[0], "5"}, {outs[1], "x"}, {links[0], "24"}, {ins[1], "5"}, {outs[2], "9"}, {links[1], "24"}})
            kv652WizardType(edit, text);
        wizard->continueButton()->click();
        QCOMPARE(wizard->wizard().currentStep, 2);
        QCOMPARE(kv652WizardError(outs[1]), QStringLiteral("< 0"));
        kv652WizardType(outs[1], QStringLiteral("6"));
        env.screenshot(QStringLiteral("kv652_wizard_step3"));
        wizard->continueButton()->click();
        QTRY_VERIFY(stepOf<SwitchVlansStep>(wizard));
        auto *vlans = stepOf<SwitchVlansStep>(wizard);

        // Step 4: neither switch holds the VLANs yet.
        QTRY_VERIFY(!vlans->checking());
        QCOMPARE(vlans->rows(1).value(0)->accessibleName(), QStringLiteral("VLAN 103 missing"));
        QCOMPARE(vlans->rows(2).value(0)->accessibleName(), QStringLiteral("VLAN 205 missing"));
        QVERIFY(vlans->createButton()->isVisible());
        env.screenshot(QStringLiteral("kv652_wizard_step4_missing"));

        vlans->createButton()->click();
        QVERIFY(vlans->creating());
        QVERIFY(!vlans->createButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!vlans->creating(), 15000);
        QTRY_COMPARE(env.message(), QStringLiteral("VLANs created successfully"));
        QTRY_VERIFY(!vlans->checking());
        QCOMPARE(vlans->rows(1).value(0)->accessibleName(), QStringLiteral("VLAN 103 exists"));
        QCOMPARE(vlans->rows(2).value(0)->accessibleName(), QStringLiteral("VLAN 205 exists"));
        env.screenshot(QStringLiteral("kv652_wizard_step4_created"));

        // Every switch got every input's VLAN, with the input's port as the
        // only member on its own switch, followed there by the modify post.
        QCOMPARE(m_one->bodiesTo(kVlanCreatePath),
                 (QStringList{"MskLow=0x00000004&MskHi=0x00000000&is_range=0&is_desc=1&VID=103&vlanDec=103&ok=Apply",
                              "MskLow=0x00000000&MskHi=0x00000000&is_range=0&is_desc=1&VID=205&vlanDec=205&ok=Apply"}));
        QCOMPARE(m_one->bodiesTo(kVlanModifyPath), QStringList{"VID=103&MskLow=0x00000004&MskHi=0x00000000&is_desc=255&ok=Apply"});
        QCOMPARE(m_two->bodiesTo(kVlanCreatePath),
                 (QStringList{"MskLow=0x00000000&MskHi=0x00000000&is_range=0&is_desc=1&VID=103&vlanDec=103&ok=Apply",
                              "MskLow=0x00000010&MskHi=0x00000000&is_range=0&is_desc=1&VID=205&vlanDec=205&ok=Apply"}));
        QCOMPARE(m_two->bodiesTo(kVlanModifyPath), QStringList{"VID=205&MskLow=0x00000010&MskHi=0x00000000&is_desc=255&ok=Apply"});
        const QByteArray cookie = m_one->requestsTo(kVlanCreatePath).value(0).header("Cookie");
        QVERIFY2(cookie.contains("userName=admin; password=admin;"), cookie.constData());
        QVERIFY2(cookie.contains("VID_VALUE=103; VALUE_DEC=103; is_range_VALUE=0; Msk_VALUE=4%2C0"), cookie.constData());
        QVERIFY(m_two->requestsTo(kVlanCreatePath).value(1).header("Cookie").contains("Msk_VALUE=16%2C0"));

        // Continue asks, then applies: the page closes onto the device page with its Routing tab.
        wizard->continueButton()->click();
        QVERIFY(kv652WizardConfirm());
        QTRY_COMPARE(env.navigator()->top()->findChild<MainPage *>(), page);
        QTRY_VERIFY(!device->pollingHeld());
        QCOMPARE(page->tabLabels(), (QStringList{"PoE Control", "Routing", "Status"}));
        const DeviceItem stored = env.stored(75);
        const Json ports = Json::parse(stored.portnamelist.get().toStdString());
        const Json settings = Json::parse(stored.modenamelist.get().toStdString());
        QCOMPARE(int(ports.size()), 48);
        QCOMPARE(ports["3"]["name"].get<QString>(), QStringLiteral("Input 1"));
        QCOMPARE(ports["29"]["name"].get<QString>(), QStringLiteral("Input 2"));
        QCOMPARE(ports["33"]["name"].get<QString>(), QStringLiteral("Output 3"));
        QCOMPARE(settings["settings"]["routingEnabled"].get<bool>(), true);
        QCOMPARE(settings["2"]["settings"]["switchIp"].get<QString>(), QStringLiteral("127.0.0.2"));
        QCOMPARE(settings["2"]["settings"]["password"].get<QString>(), QString());
        page->selectTab(1);
        QTRY_VERIFY(page->findChild<RoutingPage *>() && page->findChild<RoutingPage *>()->outputChips().size() == 3);
        env.screenshot(QStringLiteral("kv652_wizard_routing_tab"));

        // Names and favourites outlast a second run that moves switch 1's second output to port 7.
        device->setPortName(QStringLiteral("3"), QStringLiteral("Camera"));
        device->toggleFavorite(QStringLiteral("6"));
        wizard = openWizard(env, page);
        QVERIFY(wizard);
        wizard->continueButton()->click();
        QTRY_VERIFY(stepOf<SwitchPropertiesStep>(wizard));
        QCOMPARE(stepOf<SwitchPropertiesStep>(wizard)->field(2, F::address)->text(), QStringLiteral("127.0.0.2"));
        wizard->continueButton()->click();
        QTRY_VERIFY(stepOf<SwitchPortsStep>(wizard));
        QLineEdit *second = stepOf<SwitchPortsStep>(wizard)->fields(WizardPortKind::output).value(1);
        QCOMPARE(second->text(), QStringLiteral("6"));
        kv652WizardType(second, QStringLiteral("7"));
        wizard->continueButton()->click();
        QTRY_VERIFY(stepOf<SwitchVlansStep>(wizard));
        QTRY_VERIFY(!stepOf<SwitchVlansStep>(wizard)->checking());
        wizard->continueButton()->click();
        QVERIFY(kv652WizardConfirm());
        QTRY_COMPARE(env.navigator()->top()->findChild<MainPage *>(), page);
        QCOMPARE(device->poePort(QStringLiteral("3")).name, QStringLiteral("Camera"));
        QVERIFY(device->poePort(QStringLiteral("6")).favorite);
        QCOMPARE(device->poePort(QStringLiteral("7")).type, QStringLiteral("Rx"));
        QCOMPARE(device->poePort(QStringLiteral("6")).type, QString());

        // A run without changes closes at once, asks nothing and writes nothing.
        const QString before = env.stored(75).portnamelist.get();
        wizard = openWizard(env, page);
        QVERIFY(wizard);
        for (int step = 0; step < 3; ++step)
            wizard->continueButton()->click();
        QTRY_VERIFY(stepOf<SwitchVlansStep>(wizard) && !stepOf<SwitchVlansStep>(wizard)->checking());
        wizard->continueButton()->click();
        QTRY_COMPARE(env.navigator()->top()->findChild<MainPage *>(), page);
        QVERIFY(!kv652WizardDialog());
        QCOMPARE(env.stored(75).portnamelist.get(), before);
        closeDevicePage(env);
    }

    // A set-up device: a far tab is refused while the step is incomplete, a
    // create request the switch refuses ends the run with an error, going back
    // from step 3 after a change reopens steps 3 and 4, and leaving from step 1
    // asks first and writes nothing.
    void refusalsFailuresAndTheWayBack()
    {
        const QList<test::PoeSwitchSetup> setup{{"127.0.0.1", "admin", "admin", 24, {3}, {5}},
                                                {"127.0.0.2", "admin", "admin", 24, {4}, {6}}};
        test::DevicePageFixture env(QSize(1280, 720));
        auto *page = env.open<MainPage>(kv652WizardPeerRecord(76, test::poeSettings(setup, true), test::poePorts(setup)),
                                        QStringLiteral("/MainPageKV652"));
        QVERIFY(page);
        Device *device = page->device();
        const Json settingsBefore = device->settings;
        const QString portsBefore = device->item.portnamelist.get();
        RoutingWizardPage *wizard = openWizard(env, page);
        QVERIFY(wizard);

        QTest::mouseClick(wizard->stepTabs().value(3), Qt::LeftButton);
        QCOMPARE(wizard->wizard().currentStep, 0);
        QVERIFY(stepOf<SwitchCountStep>(wizard));
        QVERIFY(!wizard->tabLit(3));

        for (int step = 0; step < 3; ++step)
            wizard->continueButton()->click();
        QTRY_VERIFY(stepOf<SwitchVlansStep>(wizard));
        auto *vlans = stepOf<SwitchVlansStep>(wizard);
        QTRY_VERIFY(!vlans->checking());
        m_two->createStatus = 404;
        vlans->createButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!vlans->creating(), 15000);
        QTRY_COMPARE(env.message(), QStringLiteral("Error creating VLANs"));
        QCOMPARE(m_two->requestsTo(kVlanCreatePath).size(), 2);

        // Back from step 4 undoes nothing; a change on step 3 and Back reopens steps 3 and 4.
        wizard->backButton()->click();
        QTRY_VERIFY(stepOf<SwitchPortsStep>(wizard));
        QVERIFY(wizard->wizard().completed[2]);
        kv652WizardType(stepOf<SwitchPortsStep>(wizard)->fields(WizardPortKind::output).value(0), QStringLiteral("7"));
        wizard->backButton()->click();
        QTRY_VERIFY(stepOf<SwitchPropertiesStep>(wizard));
        QVERIFY(!wizard->wizard().completed[2] && !wizard->wizard().completed[3]);
        QVERIFY(!wizard->tabLit(3));
        env.screenshot(QStringLiteral("kv652_wizard_back_to_step2"));
        wizard->backButton()->click();
        QTRY_VERIFY(stepOf<SwitchCountStep>(wizard));
        wizard->backButton()->click();
        QVERIFY(kv652WizardConfirm());
        QTRY_COMPARE(env.navigator()->top()->findChild<MainPage *>(), page);
        QCOMPARE(device->settings, settingsBefore);
        QCOMPARE(device->item.portnamelist.get(), portsBefore);
        closeDevicePage(env);
    }
};

QTEST_MAIN(TestKv652RoutingWizardPeer)
#include "tst_kv652_routing_wizard_peer.moc"
