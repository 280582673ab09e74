// The KV-719 dialogs and the switch list by keyboard: the confirming action
// is the default, Escape cancels, a focused button takes Enter; Switch
// Management keeps its labels and refuses what is not an address.
#include "core/devices/kv719/device.h"
#include "peers/kv719/kv719_records.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/account_dialogs.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/devices/kv719/main_page.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::vlanswitch::SwitchManagementPage;

namespace {

// Gives the text of the first visible top-level widget named messageDialog, or an empty string
// when none is visible. Hidden ones are passed over, so a dialog that is closed but not yet
// deleted does not count.
QString messageShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("messageDialog"))
            return w->findChild<QLabel *>(QStringLiteral("messageText"))->text();
    return QString();
}

// Shows a widget and waits until its window is active, because keyboard focus only takes effect in
// an active window. Returns false when the wait times out, so callers wrap it in QVERIFY before
// sending keys.
bool showActive(QWidget *widget)
{
    widget->show();
    QApplication::setActiveWindow(widget);
    return QTest::qWaitForWindowActive(widget);
}

} // namespace

// Qt Test runs the private slots in turn; one ending in _data feeds the slot of the same name,
// which then runs once per row. The sandbox is shared by all of them, while each run builds its
// own dialog or Device, so settings changed in one row do not reach the next.
class TestKv719Forms : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    // The theme has to be in place before a dialog is drawn: the reboot test compares a grabbed
    // pixel with the colour scheme.
    void initTestCase() { applyTheme(*qApp); }
    // Runs after every row, also a failed one. A message left open by one refused address would
    // otherwise be what messageShown() finds in the next row.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("messageDialog"))
                w->close();
    }

    // Enter in the password field submits a new account; Escape discards it;
    // Enter on the focused Cancel cancels.
    void userDetailsKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter in the password field") << "enter" << int(QDialog::Accepted);
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
        QTest::newRow("Enter on the focused Cancel") << "cancel" << int(QDialog::Rejected);
    }
    void userDetailsKeys()
    {
        QFETCH(QString, keys);
        QFETCH(int, result);
        UserDetailsDialog dialog(UserDetailsDialog::Mode::add, {}, {});
        QVERIFY(showActive(&dialog));
        auto *submit = dialog.findChild<QPushButton *>(QStringLiteral("submitButton"));
        auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"));
        // Checked before the focus moves, since an auto-default button in a QDialog takes over as
        // default while it has the focus.
        QVERIFY(submit->isDefault());
        QVERIFY(!cancel->isDefault());
        QTest::keyClicks(dialog.nameField(), QStringLiteral("guest"));
        QTest::keyClicks(dialog.passwordField(), QStringLiteral("guest1"));
        if (keys == QLatin1String("enter")) {
            test::saveScreenshot(&dialog, QStringLiteral("kv719_user_details_keys"));
            QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
        } else if (keys == QLatin1String("escape")) {
            // The key goes to the field, not the dialog: a line edit leaves Escape unhandled, so
            // it travels up to the dialog.
            QTest::keyClick(dialog.passwordField(), Qt::Key_Escape);
        } else {
            cancel->setFocus(Qt::TabFocusReason);
            QTest::keyClick(cancel, Qt::Key_Return);
        }
        QTRY_VERIFY(!dialog.isVisible());
        // The qualified call reads the code kept by QDialog itself, even if the derived class has
        // a member of that name.
        QCOMPARE(dialog.QDialog::result(), result);
        // Both sides must agree: after Enter both are true; after Escape or Cancel both are false,
        // so the typed "guest" must not come back from account().
        QCOMPARE(dialog.QDialog::result() == QDialog::Accepted, dialog.account().name == QLatin1String("guest"));
    }

    // The reboot question: Enter confirms, Escape and a focused Cancel do not;
    // the Cancel button stays readable while it holds the focus.
    void rebootConfirmationKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
        QTest::newRow("Enter on the focused Cancel") << "cancel" << int(QDialog::Rejected);
    }
    void rebootConfirmationKeys()
    {
        QFETCH(QString, keys);
        QFETCH(int, result);
        ConfirmationDialog dialog(QStringLiteral("Are you sure you want to reboot?"));
        dialog.resize(360, 160);
        QVERIFY(showActive(&dialog));
        auto *proceed = dialog.findChild<QPushButton *>(QStringLiteral("continueButton"));
        auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"));
        QVERIFY(proceed->isDefault());
        if (keys == QLatin1String("enter")) {
            // Sent to the dialog rather than to a button, so it is the dialog's own handling of
            // Enter that has to find the default.
            QTest::keyClick(&dialog, Qt::Key_Return);
        } else if (keys == QLatin1String("escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            cancel->setFocus(Qt::TabFocusReason);
            // Focused, Cancel keeps the error colour on the dialog's own background.
            const QImage look = cancel->grab().toImage();
            // Samples the fill and not the caption: halfway across and two pixels below the top
            // edge, so (50, 2) in an image 100 wide.
            const QColor middle = look.pixelColor(look.width() / 2, 2);
            // Compares the blue channel only. A button filled with the primary colour differs by 0
            // and fails, as does a difference of exactly 40; the message names the colour found.
            QVERIFY2(qAbs(middle.blue() - colorScheme().primary.blue()) > 40, qPrintable(middle.name()));
            test::saveScreenshot(&dialog, QStringLiteral("kv719_reboot_cancel_focused"));
            QTest::keyClick(cancel, Qt::Key_Return);
        }
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
    }

    // Enter closes the port filter; it never selects every port.
    void filterEnterIsDone()
    {
        Device device(m_sandbox.context());
        device.item = test::kv719Record(kDemoAddress);
        device.init();
        FilterDialog dialog(&device, &device, portFilterLook());
        QVERIFY(showActive(&dialog));
        // Looked up inside the inputs column, so that a button of the same name elsewhere in the
        // dialog cannot be picked up.
        auto *all = dialog.findChild<QWidget *>(QStringLiteral("inputsColumn"))->findChild<QPushButton *>(QStringLiteral("allButton"));
        auto *done = dialog.findChild<QPushButton *>(QStringLiteral("closeButton"));
        QVERIFY(all && done);
        QCOMPARE(done->text(), QStringLiteral("Done"));
        QVERIFY(done->isDefault());
        QVERIFY(!all->isDefault());
        // With every input cleared first, an Enter that reached the All button would turn the
        // flags back on and fail the loop below.
        dialog.setAll(PortSide::inputs, false);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        for (bool shown : dialog.flags(PortSide::inputs))
            QVERIFY(!shown);
        // Done keeps the flags in the record.
        QVERIFY(device.item.portnamelist.get().contains(QStringLiteral("\"show\":false")));

        // Escape keeps the flags on the ports only; the pages still redraw.
        const QString kept = device.item.portnamelist.get();
        device.updateLists();
        // Attached after updateLists(), so signals sent by that call are not counted.
        QSignalSpy changes(&device, &DeviceObject::changed);
        // Outputs must be shown at the start, or the final count of 0 would prove nothing about
        // setAll().
        QVERIFY(!shownPorts(device.outputPorts()).isEmpty());
        FilterDialog again(&device, &device, portFilterLook());
        QVERIFY(showActive(&again));
        again.setAll(PortSide::outputs, false);
        QTest::keyClick(&again, Qt::Key_Escape);
        QTRY_VERIFY(!again.isVisible());
        QCOMPARE(device.item.portnamelist.get(), kept);
        QVERIFY(!changes.isEmpty());
        // Only the last signal is compared, and for equality: a selection flag combined with
        // another one fails.
        QCOMPARE(changes.last().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::selection));
        QCOMPARE(shownPorts(device.outputPorts()).size(), 0);
    }

    // Labels stay over filled fields; an address that is not one is refused
    // with a message and kept in its field; a good one is saved.
    void switchAddressesAreChecked_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("saved");
        QTest::newRow("octet above 255") << "300.1.1.1" << false;
        QTest::newRow("words") << "hello world" << false;
        QTest::newRow("three parts") << "10.0.0" << false;
        QTest::newRow("address") << "10.0.0.3" << true;
    }
    void switchAddressesAreChecked()
    {
        QFETCH(QString, address);
        QFETCH(bool, saved);
        Device device(m_sandbox.context());
        device.item = test::kv719Record(kDemoAddress);
        device.init();
        // Exactly one switch is stored, so the card added below has index 1, and so does its entry
        // once saved.
        device.settings["options"]["switches"] = Json::array({Json{{"switchId", 1}, {"ipaddr", "10.0.0.1"}, {"alias", "A"}}});
        const Json before = device.settings["options"]["switches"];
        SwitchManagementPage page(&device, switchManagementLook());
        page.resize(900, 600);
        page.show();
        page.addSwitch();
        QLineEdit *field = page.card(1).address;
        QTest::keyClicks(field, address);
        const QList<QLabel *> captions = page.findChildren<QLabel *>();
        // Finds the caption through its buddy link instead of its text, which proves the label
        // belongs to this very field.
        const auto caption = std::find_if(captions.begin(), captions.end(), [field](QLabel *l) { return l->buddy() == field; });
        QVERIFY(caption != captions.end());
        QCOMPARE((*caption)->text(), QStringLiteral("IP Address"));
        QTRY_VERIFY((*caption)->isVisible());
        QCOMPARE(page.save(), saved);
        if (saved) {
            QCOMPARE(device.settings["options"]["switches"][1]["ipaddr"], Json("10.0.0.3"));
            return;
        }
        QCOMPARE(messageShown(), QStringLiteral("\"%1\" is not an IP address. Enter four numbers from 0 to 255 separated "
                                                "by dots, such as 192.168.1.20.")
                                     .arg(address));
        QCOMPARE(field->text(), address);
        // The whole list is compared, so a refused save may neither append an entry nor alter the
        // first one.
        QCOMPARE(device.settings["options"]["switches"], before);
        if (address == QLatin1String("300.1.1.1"))
            test::saveScreenshot(&page, QStringLiteral("kv719_switch_management_labels"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestKv719Forms)
#include "tst_kv719_forms.moc"
