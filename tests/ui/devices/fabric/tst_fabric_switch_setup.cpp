// "Switch Setup" of a KV-735/736 on its own, without a switch to talk to:
// the cards, adding and removing, the marks while typing, the save's
// refusals in their order, the demo's stand-in address and the layout at
// the smallest and largest window.
#include "core/devices/fabric/device.h"
#include "core/devices/framework/page_lifecycle.h"
#include "peers/fabric/fabric_records.h"
#include "ui/devices/fabric/fabric_dialogs.h"
#include "support/sandbox.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/devices/fabric/main_page.h"
#include "ui/devices/fabric/switch_setup_page.h"
#include "ui/devices/framework/reach_banner.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::fabric::Device;
using kelzo::fabric::SwitchSetupPage;

// Exercises the switch setup page on stored settings, without reading from a switch. open() turns
// a list of addresses into a record, gives it to a device and shows the page with a card for each
// switch; the tests then type into the cards' widgets, save and compare the page's marks, the
// message dialog and the device's settings. unusableStoredAddress() goes another way and takes its
// device from a main page. The page holds a plain pointer to the device, so the fixture drops the
// page first.
class TestFabricSwitchSetup : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    // Must outlive m_page, which is why it is declared above it.
    std::unique_ptr<Device> m_device;
    std::unique_ptr<SwitchSetupPage> m_page;

    // An empty list leaves the record without stored settings, which demoSave() uses to start from
    // the demo's own single switch. Null means that the window wasn't exposed; callers check it.
    SwitchSetupPage *open(const QString &address, const QString &kvId, const QStringList &switches, QSize size = {800, 600})
    {
        m_device = std::make_unique<Device>(m_sandbox->context());
        m_device->item = test::fabricRecord(address, kvId, switches.isEmpty() ? QString() : test::fabricSwitchSettings(switches));
        m_device->init();
        m_page = std::make_unique<SwitchSetupPage>(m_device.get());
        m_page->resize(size);
        m_page->show();
        if (!QTest::qWaitForWindowExposed(m_page.get()))
            return nullptr;
        return m_page.get();
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        // The same order as the ownership: dialogs, page, device, sandbox. Resetting the device
        // earlier would leave the page with a dangling pointer.
        test::closeFabricMessageDialogs();
        m_page.reset();
        m_device.reset();
        m_sandbox.reset();
    }

    // A new switch takes the kind's model, the next id above the saved and
    // the typed ones, and "Switch" + id; the delete buttons come with it.
    void addSwitch_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("ports");
        QTest::newRow("KV-735") << QStringLiteral("735") << QStringLiteral("KV-NQVR48P") << QStringLiteral("52 ports");
        QTest::newRow("KV-736") << QStringLiteral("736") << QStringLiteral("KV-NQVR24P") << QStringLiteral("28 ports");
    }
    void addSwitch()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, model);
        QFETCH(QString, ports);
        SwitchSetupPage *page = open(QStringLiteral("192.168.1.20"), kvId, {QStringLiteral("192.168.1.20")});
        QVERIFY(page);
        QCOMPARE(page->switchCount(), 1);
        // A lone card has a null `remove`, since the last switch can't be deleted; with two cards
        // both have a button.
        QVERIFY(!page->card(0).remove);
        QCOMPARE(page->card(0).heading->text(), QStringLiteral("<b>Switch 1</b>"));
        page->addButton()->click();
        QCOMPARE(page->switchCount(), 2);
        QVERIFY(page->card(0).remove && page->card(1).remove);
        QCOMPARE(page->card(1).alias->text(), QStringLiteral("Switch2"));
        QCOMPARE(page->card(1).model->currentData().toString(), model);
        QCOMPARE(page->card(1).ports->text(), ports);
        // Away from the demo a new card starts without an address; demoSave() shows the other
        // case, where it is filled in.
        QCOMPARE(page->card(1).address->text(), QString());
        // An unsaved id counts.
        test::retype(page->card(1).switchId, QStringLiteral("7"));
        QCOMPARE(page->card(1).heading->text(), QStringLiteral("<b>Switch 7</b>"));
        // The ids are now 1 (saved) and 7 (typed), so the next is 7 + 1 = 8. The 2 first proposed
        // for the second card no longer counts.
        page->addButton()->click();
        QCOMPARE(page->card(2).switchId->text(), QStringLiteral("8"));
        QCOMPARE(page->card(2).alias->text(), QStringLiteral("Switch8"));
        // Removed from the end, so the index of the card to go next doesn't shift.
        page->removeSwitch(2);
        page->removeSwitch(1);
        QCOMPARE(page->switchCount(), 1);
        QVERIFY(!page->card(0).remove);
        // Asking to remove the last card is ignored and the count stays at 1, even though the call
        // goes past the missing button.
        page->removeSwitch(0);
        QCOMPARE(page->switchCount(), 1);
    }

    // The first refusal that applies, and nothing saved.
    void refusals_data()
    {
        // field picks the way the input is made, not just the widget: quietId and twoThrees both
        // write to the switch ID. card counts from 0, while the messages count items from 1.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // An empty address has its own message and is not reported as a marked input.
        QTest::newRow("empty address") << "address" << 0 << "" << "IP Address cannot be empty.";
        QTest::newRow("marked alias") << "alias" << 1 << "Bad!" << "Please correct the invalid inputs marked in red before saving.";
        // Has the form of an IPv4 address, but 300 is above the 255 that one part can hold.
        QTest::newRow("marked address") << "address" << 1 << "192.168.1.300"
                                        << "Please correct the invalid inputs marked in red before saving.";
        // Card index 1 is "item 2" in the message.
        QTest::newRow("id 0 as item 2") << "quietId" << 1 << "0" << "Invalid Switch ID format for item 2.";
        QTest::newRow("duplicate id 3") << "twoThrees" << 1 << "3"
                                        << "Duplicate Switch ID (3) found. Switch IDs must be unique.";
    }
    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(int, card);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SwitchSetupPage *page = open(QStringLiteral("192.168.1.20"), QStringLiteral("736"),
                                     {QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.21")});
        QVERIFY(page);
        // The settings as text before the attempt; the comparison after the save shows that a
        // refusal leaves the device's copy untouched.
        const QString before = QString::fromStdString(m_device->settings.dump());
        // A copy of the card's widget pointers, used up to the reload. After it the test asks the
        // page for the cards again, in case they were rebuilt.
        const SwitchSetupPage::Card target = page->card(card);
        if (field == QLatin1String("address")) {
            test::retype(target.address, text);
        } else if (field == QLatin1String("alias")) {
            test::retype(target.alias, text);
        } else if (field == QLatin1String("quietId")) {
            // A field the user did not edit is checked by the save alone.
            const QSignalBlocker quiet(target.switchId);
            // With signals blocked, setText() gives the page no notice of the change, so no mark
            // is set while typing. The blocker ends with this branch, before save() runs.
            target.switchId->setText(text);
        } else {
            // Both cards get 3, in place of the two different ids they came with. The expected
            // message is the one for duplicates, so two equal ids don't count as marked inputs;
            // the save finds them.
            test::retype(page->card(0).switchId, text);
            test::retype(target.switchId, text);
        }
        const bool saved = test::waitTask(page->save());
        QVERIFY(!saved);
        QTRY_COMPARE(test::fabricMessageDialog(), QStringLiteral("Invalid Input: ") + message);
        QCOMPARE(QString::fromStdString(m_device->settings.dump()), before);
        // Applies to the two rows whose input was marked while typing; the others have no mark to
        // look at.
        if (message.startsWith(QLatin1String("Please correct"))) {
            QVERIFY(target.errorIcon->isVisible());
            QVERIFY(target.invalid->isVisible());
            QVERIFY(target.invalid->text().startsWith(QStringLiteral("Invalid: ") + (field == QLatin1String("address") ? "IP Address" : "Alias")));
            // The hint about the address format belongs to the address alone and must not turn up
            // under an alias.
            QCOMPARE(target.invalid->text().contains(QLatin1String("plain IPv4 address")), field == QLatin1String("address"));
            test::closeFabricMessageDialogs();
            for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
                page->resize(size);
                // The threshold is taken from the page, so the expected column count follows if
                // that constant changes.
                QTRY_COMPARE(page->columns(), size.width() >= SwitchSetupPage::kTwoColumns_px ? 2 : 1);
                // The row's tag becomes part of the file name with its spaces replaced: "marked
                // alias" at 800 gives fabric_switch_setup_marked_marked_alias_800.
                test::saveScreenshot(page, QStringLiteral("fabric_switch_setup_marked_%1_%2")
                                               .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))
                                               .arg(size.width()));
            }
        }
        // Reload drops the edits and the marks.
        page->reloadButton()->click();
        QCOMPARE(page->invalidFields(0), QStringList());
        QCOMPARE(page->invalidFields(1), QStringList());
        // For the "empty address" row this proves the restoring, since card 0 had been emptied;
        // for the others it shows that the card was left alone.
        QCOMPARE(page->card(0).address->text(), QStringLiteral("192.168.1.20"));
    }

    // A list that came with an address no switch is reached at (sync, an
    // import, an agent): the page's band says which switch and why, and
    // Switch Setup marks its address before anything is typed.
    void unusableStoredAddress()
    {
        const QString bad = QStringLiteral("http://192.168.1.21");
        // The first switch is given an empty address and the second one with a scheme in front, so
        // the page has to tell the two apart.
        DeviceItem record = test::fabricRecord(QString(), QStringLiteral("736"), test::fabricSwitchSettings({QString(), bad}));
        fabric::MainPage main(m_sandbox->context(), DevicePageArguments{record, nullptr});
        main.resize(800, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY(main.reachBanner()->isVisible());
        QVERIFY2(main.reachBanner()->text().contains(QStringLiteral("Switch 2 (\"Switch2\") cannot be used: its address \"%1\"").arg(bad)),
                 qPrintable(main.reachBanner()->text()));
        test::saveScreenshot(&main, QStringLiteral("fabric_unusable_switch_800x600"));

        // The cast isn't checked at run time; it holds as long as the main page works on a fabric
        // Device. The setup page shares that device with main and, being declared later, is
        // destroyed before it.
        auto *device = static_cast<Device *>(main.matrix());
        SwitchSetupPage setup(device);
        setup.resize(800, 600);
        setup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&setup));
        // An empty stored address isn't marked on opening, although refusals() shows that a save
        // turns one down.
        QCOMPARE(setup.invalidFields(0), QStringList());
        QCOMPARE(setup.invalidFields(1), QStringList{QStringLiteral("ipaddr")});
        QVERIFY(setup.card(1).invalid->isVisible());
        QVERIFY(setup.card(1).invalid->text().contains(QLatin1String("plain IPv4 address")));
        test::saveScreenshot(&setup, QStringLiteral("fabric_switch_setup_unusable_800x600"));
    }

    // Tab runs through each card's fields, then to "Add Switch".
    void tabOrder()
    {
        SwitchSetupPage *page = open(QStringLiteral("192.168.1.20"), QStringLiteral("736"),
                                     {QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.21")});
        QVERIFY(page);
        // The card's order is alias, address, model, id, and the id leads on to the next card's
        // alias. The `remove` buttons are not on this path.
        const QList<QWidget *> expected{page->card(0).alias,    page->card(0).address, page->card(0).model,
                                        page->card(0).switchId, page->card(1).alias,   page->card(1).address,
                                        page->card(1).model,    page->card(1).switchId, page->addButton()};
        page->activateWindow();
        // Focus is given to a widget in the active window, so the key presses have to wait for the
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(page));
        expected.first()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), expected.first());
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), expected.at(i));
        }
    }

    // A demo saves an empty address as the demo's, keeps its record out of
    // the store and reads its switches from the demo.
    void demoSave()
    {
        SwitchSetupPage *page = open(kDemoAddress, QStringLiteral("736"), {});
        QVERIFY(page);
        page->addButton()->click();
        // In a demo the new card comes with the demo's address, so the field is emptied below to
        // make the save fill it in.
        QCOMPARE(page->card(1).address->text(), kDemoAddress);
        test::retype(page->card(1).address, QString());
        // Created after the card was added, right before the save, so the count of 1 belongs to
        // that save.
        QSignalSpy saved(page, &SwitchSetupPage::saved);
        QVERIFY(test::waitTask(page->save()));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toBool(), true);
        // The field itself is filled again, not just the saved entry.
        QCOMPARE(page->card(1).address->text(), kDemoAddress);
        QCOMPARE(m_device->switchEntries().size(), 2);
        QCOMPARE(m_device->switchEntries().at(1).address, kDemoAddress);
        // The address of the record stays the demo's after the save.
        QCOMPARE(m_device->item.ipaddr.get(), kDemoAddress);
        QTRY_COMPARE(test::fabricMessageDialog(), QStringLiteral("Success: Switch configuration saved successfully."));
    }
};

QTEST_MAIN(TestFabricSwitchSetup)
#include "tst_fabric_switch_setup.moc"
