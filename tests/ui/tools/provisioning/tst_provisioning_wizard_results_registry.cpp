// The registry's small views: an entry's card and detail sheet, the failed
// devices with Retry, Remove and "Clear all failed" (disabled while a run or
// the bench writes), and the technical log that joins its lines only when
// lines are added.
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_panel_overlay.h"
#include "ui/tools/provisioning/av_wizard_panels.h"
#include "ui/tools/provisioning/results/failed_registry_panel.h"
#include "ui/tools/provisioning/results/registry_entry_card.h"
#include "ui/tools/provisioning/results/registry_entry_detail.h"
#include "ui/tools/provisioning/results/technical_log_panel_body.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::WizardPageFixture;

namespace {

// Builds jobs from chosen registry entries and checks what the registry widgets make of them, some
// alone and some inside the wizard. The failed panel tests set a job on an initialized controller,
// give the panel the controller's commit part, click row buttons and wait until the rows and
// controller->job() have both followed. Since a change replaces the panel's card, the helpers
// search for rows and buttons anew on each call, and the tests ask them again after a click
// instead of keeping pointers. The log test needs no controller and counts joins on the widget
// itself.
DeviceRegistryEntry failedAt(int port, DeviceRole role, const QString &ip, const QString &error)
{
    DeviceRegistryEntry e = test::registryEntry(port, role, ProvisioningStatus::failed, ip);
    e.endpointModel = EndpointModel::kv604;
    e.lastError = error;
    return e;
}

// Leaves the job in manual mode, so these tests need no switch. The list is taken by value and
// moved in, and its order is kept, which the row order in the tests depends on.
ProvisionJob jobWith(QList<DeviceRegistryEntry> registry)
{
    ProvisionJob job = ProvisionJob::create();
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.registry = std::move(registry);
    return job;
}

// A change rebuilds the panel's card: the old one is hidden before it goes and
// the new one shows a moment later, so only a row whose card shows counts.
QList<QWidget *> shownRows(QWidget *panel)
{
    QList<QWidget *> rows;
    // isVisibleTo(panel) asks whether the row would show if the panel did. It leaves out rows
    // under a hidden old card without depending on the panel's own window being on screen.
    for (QWidget *row : panel->findChildren<QWidget *>(QStringLiteral("failedRow")))
        if (row->isVisibleTo(panel))
            rows << row;
    return rows;
}

// The ids come in the order in which the rows are found, so comparing with a list checks the order
// of the rows as well as their presence. An empty list can also mean that the card is just being
// rebuilt, which is why most callers wait with QTRY.
QStringList failedRowIds(QWidget *panel)
{
    QStringList ids;
    for (QWidget *row : shownRows(panel))
        ids << row->property("entryId").toString();
    return ids;
}

// Puts the buttons of all shown rows into one list: three rows with Retry and Remove give six.
QList<QPushButton *> rowButtons(QWidget *panel)
{
    QList<QPushButton *> out;
    for (QWidget *row : shownRows(panel))
        out += row->findChildren<QPushButton *>();
    return out;
}

// Gives nullptr when the entry has no shown row, which is also the case for a moment during a
// rebuild. After a change, wait for the row first, as a click through nullptr would crash the
// test.
QPushButton *rowButton(QWidget *panel, const QString &id, const QString &name)
{
    for (QWidget *row : shownRows(panel))
        if (row->property("entryId").toString() == id)
            return row->findChild<QPushButton *>(name);
    return nullptr;
}

// nullptr means that no such button shows, and the tests use that to check that the panel offers
// it only for more than one failed device.
QPushButton *clearAll(QWidget *panel)
{
    for (QPushButton *b : panel->findChildren<QPushButton *>(QStringLiteral("clearAllFailed")))
        if (b->isVisibleTo(panel))
            return b;
    return nullptr;
}

// The button shows and takes no click; false while the card is rebuilt.
bool shownDisabled(QPushButton *button)
{
    return button && !button->isEnabled();
}

} // namespace

class TestProvisioningWizardResultsRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    // Several statuses share an icon: pending, in progress and skipped have the hourglass, failed
    // and reset the error sign. For those only the chip text tells them apart, so each row checks
    // both.
    void entryCard_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("icon");
        QTest::newRow("pending") << int(ProvisioningStatus::pending) << "Pending" << "hourglass_empty";
        QTest::newRow("in progress") << int(ProvisioningStatus::provisioning) << "In progress" << "hourglass_empty";
        QTest::newRow("provisioned") << int(ProvisioningStatus::provisioned) << "Provisioned" << "check";
        QTest::newRow("verified") << int(ProvisioningStatus::verified) << "Verified" << "verified";
        QTest::newRow("failed") << int(ProvisioningStatus::failed) << "Failed" << "error_outline";
        QTest::newRow("reset") << int(ProvisioningStatus::reset) << "Reset" << "error_outline";
        QTest::newRow("skipped") << int(ProvisioningStatus::skipped) << "Skipped" << "hourglass_empty";
    }
    void entryCard()
    {
        QFETCH(int, status);
        QFETCH(QString, chip);
        QFETCH(QString, icon);
        DeviceRegistryEntry e = test::registryEntry(3, DeviceRole::encoder, ProvisioningStatus(status), "192.168.168.100");
        e.endpointModel = EndpointModel::kv604;
        e.assignedMac = QStringLiteral("00:1c:2d:00:00:07");
        // The flag picks the wording of the title: false gives "Port 3 · Encoder" here, true gives
        // "Decoder #4" in the next test.
        RegistryEntryCard card(e, false);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("statusChip"))->text(), chip);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("statusIcon"))->property("icon").toString(), icon);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("entryTitle"))->text(), QString::fromUtf8("Port 3 · Encoder"));
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("entryMac"))->text(), QStringLiteral("MAC 00:1c:2d:00:00:07"));
        auto *link = card.findChild<AvIpLink *>();
        QVERIFY(link);
        QCOMPARE(link->address(), QStringLiteral("192.168.168.100"));
        QVERIFY(link->showsIcon());
        // A kv687 unit has no VLAN line.
        QVERIFY(!card.findChild<QLabel *>(QStringLiteral("entryVlan")));
    }

    // Covers the fields the card and the detail sheet treat differently: VLAN 5 is padded to 005
    // on the card but stays 5 in the sheet.
    void kv681EntryShowsItsVlan()
    {
        DeviceRegistryEntry e = test::registryEntry(4, DeviceRole::decoder, ProvisioningStatus::provisioned);
        e.endpointModel = EndpointModel::kv627;
        e.vlanAfter = 5;
        e.multicastGroup = 3;
        e.defaultMac = QStringLiteral("00:0b:78:00:60:01");
        RegistryEntryCard card(e, true);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("entryTitle"))->text(), QStringLiteral("Decoder #4"));
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("entryVlan"))->text(), QString::fromUtf8("VLAN 005 · Group 3"));
        // The entry was made without an address, so there is nothing to link to, and the sheet
        // shows a dash for both IP rows below.
        QVERIFY(!card.findChild<AvIpLink *>());

        using Row = RegistryEntryDetail::Row;
        QCOMPARE(RegistryEntryDetail::title(e, true), QStringLiteral("Unit #4"));
        QCOMPARE(RegistryEntryDetail::title(e, false), QStringLiteral("Port 4"));
        const QList<Row> rows = RegistryEntryDetail::rows(e);
        // Compares the whole list, so a row that is missing, added or moved fails the test as much
        // as a wrong value does.
        QCOMPARE(rows, (QList<Row>{{"Model", EndpointModelExt::dropdownLabel(EndpointModel::kv627)},
                                   {"Role", "Decoder"},
                                   {"Status", "Provisioned"},
                                   {"Default IP", QString::fromUtf8("—")},
                                   {"Assigned IP", QString::fromUtf8("—")},
                                   // No MAC assigned yet: the factory one.
                                   {"MAC", "00:0b:78:00:60:01"},
                                   {"VLAN after", "5"},
                                   {"Multicast", "3"}}));
    }

    void detailSheet_data() { test::addWindowRows(); }
    void detailSheet()
    {
        QFETCH(QSize, window);
        WizardPageFixture f;
        DeviceRegistryEntry e = test::registryEntry(2, DeviceRole::encoder, ProvisioningStatus::verified, "192.168.168.101");
        e.endpointModel = EndpointModel::kv604;
        e.defaultIp = QStringLiteral("192.168.168.55");
        e.assignedMac = QStringLiteral("00:1c:2d:00:00:02");
        e.encoderIndex = 1;
        auto page = f.pageAt(window, jobWith({e}), 4);
        QVERIFY(page);
        // The sheet is opened from the step widget but has to be found from the page, because
        // openSheet is how the other wizard code gets at it.
        QWidget *sheet = showRegistryEntryDetail(page->stepWidget(), e, false);
        QVERIFY(sheet);
        QCOMPARE(AvWizardPanels::openSheet(page.get()), sheet);
        auto *detail = sheet->findChild<RegistryEntryDetail *>();
        QVERIFY(detail);
        QStringList links;
        for (AvIpLink *link : detail->findChildren<AvIpLink *>())
            links << link->address();
        // Only the two addresses become links, the default one before the assigned one. The MAC
        // and the other rows must not add any.
        QCOMPARE(links, (QStringList{"192.168.168.55", "192.168.168.101"}));
        test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_results_detail_%1x%2").arg(window.width()).arg(window.height()));
        QTest::keyClick(sheet, Qt::Key_Escape);
        // The sheet may go away only after the key event has been handled, so its end is waited
        // for.
        QTRY_VERIFY(!AvWizardPanels::openSheet(page.get()));
    }

    // The limit is 80 characters and the ellipsis comes on top. An 81 character error is cut to 80
    // and gets the ellipsis, so it is 81 long again; 200 characters also end at 81.
    void failedErrorCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shown");
        QTest::newRow("80") << 80 << 80;
        QTest::newRow("81") << 81 << 81;
        QTest::newRow("200") << 200 << 81;
    }
    void failedErrorCut()
    {
        QFETCH(int, length);
        QFETCH(int, shown);
        const QString error(length, QLatin1Char('x'));
        const QString cut = FailedRegistryPanel::shortError(error);
        QCOMPARE(int(cut.size()), shown);
        // Needed besides the length, because the row with 81 has the same size before and after
        // the cut.
        QCOMPARE(cut.endsWith(QString::fromUtf8("…")), length > 80);
    }

    // Walks one panel through blocking, Retry and Remove in a row, so each part starts from the
    // registry the part before has left. Ids follow the port: the failed entries are e2, e3 and
    // e4, and the verified unit on port 1 must come through untouched.
    void failedDevicesRetriedAndRemoved()
    {
        WizardPageFixture f;
        // Declared after the fixture and before the panel, so it is destroyed after the panel that
        // uses its commit part and before the fixture that supplied its services.
        auto controller = std::make_unique<AvBulkProvisionController>(f.services());
        test::waitTask(controller->initialize());
        DeviceRegistryEntry ok = test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::verified, "192.168.168.100");
        WizardPageFixture::setJob(*controller, jobWith({failedAt(2, DeviceRole::encoder, "192.168.168.101", QString(200, u'e')),
                                                        ok,
                                                        failedAt(3, DeviceRole::decoder, "192.168.168.110", "No answer"),
                                                        failedAt(4, DeviceRole::decoder, "192.168.168.111", "No answer")}));
        FailedRegistryPanel panel(controller->commit());
        panel.resize(700, 500);
        panel.show();
        // The verified entry sits between failed ones in the registry and must not get a row.
        QCOMPARE(failedRowIds(&panel), (QStringList{"e2", "e3", "e4"}));
        QVERIFY(clearAll(&panel));
        QVERIFY(clearAll(&panel)->isEnabled());
        // Takes the last title found, since an older card with its own title may still be a child
        // of the panel.
        auto *title = panel.findChildren<QLabel *>(QStringLiteral("failedTitle")).last();
        QCOMPARE(title->text(), QStringLiteral("Failed (3)"));

        // While a run writes, nothing may change the registry.
        AvBulkProvisionControllerTestAccess::setRunning(*controller, true);
        // Setting the flag through the test access does not reach the panel by itself. The
        // notification is throttled, so the change shows a little later and has to be waited for.
        AvBulkProvisionControllerTestAccess::notifyThrottled(*controller);
        QTRY_VERIFY(shownDisabled(clearAll(&panel)));
        // Makes sure the loop below really has buttons to check, as it would pass on an empty
        // list.
        QCOMPARE(rowButtons(&panel).size(), 6);
        for (QPushButton *b : rowButtons(&panel))
            QVERIFY(!b->isEnabled());
        QVERIFY(!panel.findChildren<QLabel *>(QStringLiteral("blockedNote")).isEmpty());
        AvBulkProvisionControllerTestAccess::setRunning(*controller, false);
        // The bench's lanes write too.
        AvBulkProvisionControllerTestAccess::setBenchAutoActive(*controller, true);
        // The running flag was cleared before this, so the block the controller reports below
        // comes from the bench alone.
        AvBulkProvisionControllerTestAccess::setBenchPhase(*controller, BenchAutoPhase::polling);
        AvBulkProvisionControllerTestAccess::notifyThrottled(*controller);
        QTRY_VERIFY(controller->isRegistryMutationBlocked() && shownDisabled(rowButton(&panel, "e2", "retryFailed")));
        AvBulkProvisionControllerTestAccess::setBenchAutoActive(*controller, false);
        AvBulkProvisionControllerTestAccess::notifyThrottled(*controller);
        // Looks the button up twice, because it can be missing during the rebuild and must exist
        // before isEnabled is asked.
        QTRY_VERIFY(rowButton(&panel, "e2", "retryFailed") && rowButton(&panel, "e2", "retryFailed")->isEnabled());

        rowButton(&panel, "e2", "retryFailed")->click();
        QTRY_COMPARE(failedRowIds(&panel), (QStringList{"e3", "e4"}));
        rowButton(&panel, "e3", "removeFailed")->click();
        QTRY_COMPARE(failedRowIds(&panel), QStringList{"e4"});
        // One left: nothing to clear all of.
        QVERIFY(!clearAll(&panel));
        // Retry takes the failed entry out and provisions a new unit of its role.
        const auto retriedIn = [&] {
            QList<DeviceRegistryEntry> rest;
            for (const DeviceRegistryEntry &entry : controller->job().registry)
                if (entry.id != ok.id && entry.id != QStringLiteral("e4"))
                    rest.append(entry);
            return rest;
        };
        // From four entries Retry takes e2 and adds one, and Remove takes e3: 4 - 1 + 1 - 1 = 3,
        // namely the verified unit, e4 and the new one.
        QCOMPARE(controller->job().registry.size(), 3);
        QCOMPARE(retriedIn().size(), 1);
        QCOMPARE(retriedIn().first().role, DeviceRole::encoder);
        // Retry gives the failed unit's address back to the pool, so the address is not lost for
        // later units.
        QVERIFY(controller->job().reclaimablePoolIps.contains(QStringLiteral("192.168.168.101")));
        rowButton(&panel, "e4", "removeFailed")->click();
        QTRY_VERIFY(failedRowIds(&panel).isEmpty());
        QTRY_VERIFY(!panel.findChildren<QLabel *>(QStringLiteral("noFailedText")).isEmpty());
        QCOMPARE(controller->job().registry.size(), 2);
        // Compares the whole entry, so any change Retry or Remove made to a neighbour would show.
        QCOMPARE(controller->job().registry.first(), ok);
        controller->dispose();
    }

    // Two failed entries are the fewest for which the button shows. With nothing else in the job,
    // the registry must end up empty, and the click acts without a confirmation.
    void clearAllFailed()
    {
        WizardPageFixture f;
        auto controller = std::make_unique<AvBulkProvisionController>(f.services());
        test::waitTask(controller->initialize());
        WizardPageFixture::setJob(*controller, jobWith({failedAt(2, DeviceRole::encoder, "192.168.168.101", "a"),
                                                        failedAt(3, DeviceRole::decoder, "192.168.168.110", "b")}));
        FailedRegistryPanel panel(controller->commit());
        panel.show();
        clearAll(&panel)->click();
        QTRY_VERIFY(controller->job().registry.isEmpty());
        // The panel follows the registry with a delay, so its rows are waited for separately.
        QTRY_VERIFY(failedRowIds(&panel).isEmpty());
        controller->dispose();
    }

    void failedPanelAndLogInTheWizard_data() { test::addWindowRows(); }
    void failedPanelAndLogInTheWizard()
    {
        QFETCH(QSize, window);
        WizardPageFixture f;
        // This text has 87 characters, more than the 80 that shortError keeps, while the second
        // one fits uncut.
        ProvisionJob job = jobWith({failedAt(2, DeviceRole::encoder, "192.168.168.101", QString::fromUtf8("Device did not answer at 192.168.168.101 after the LAN form — check the cable and power")),
                                    failedAt(3, DeviceRole::decoder, "192.168.168.110", "Verification failed")});
        // Pads the minute to two digits, 01 to 12, and gives the twelve lines the log's counter
        // must report.
        for (int i = 1; i <= 12; ++i)
            job.logLines << QStringLiteral("2026-12-20T01:%1:00 Port %2 provisioned").arg(i, 2, 10, QLatin1Char('0')).arg(i);
        auto page = f.pageAt(window, job, 4);
        QVERIFY(page);
        const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
        const std::pair<AvWizardPanelKind, QString> panels[] = {{AvWizardPanelKind::registry, QStringLiteral("failed")},
                                                                {AvWizardPanelKind::technicalLog, QStringLiteral("log")}};
        for (const auto &[kind, name] : panels) {
            // The task is held and not awaited here, because it is expected to end only when the
            // sheet is closed. Waiting for it after dismiss also makes sure that the first panel
            // is done before the second opens.
            QCoro::Task<void> open = page->openPanel(kind);
            QTRY_VERIFY(AvWizardPanels::openSheet(page.get()));
            auto *sheet = qobject_cast<AvWizardPanelOverlay *>(AvWizardPanels::openSheet(page.get()));
            if (kind == AvWizardPanelKind::registry)
                QCOMPARE(failedRowIds(sheet), (QStringList{"e2", "e3"}));
            else
                QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("logLineCount"))->text(), QStringLiteral("12 lines"));
            test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_results_%1_%2").arg(name, size));
            sheet->dismiss();
            test::waitTask(std::move(open));
        }
    }

    // joins() counts how often the text was put together. The constructor makes it 1, the same
    // lines again leave it at 1, and one more line makes it 2. A long log would otherwise be
    // joined on each update of the wizard.
    void logJoinsOnlyNewLines()
    {
        QStringList lines;
        for (int i = 0; i < 1000; ++i)
            lines << QStringLiteral("2026-12-20T01:00:00 line %1").arg(i);
        TechnicalLogPanelBody body(lines);
        QCOMPARE(body.countLabel()->text(), QStringLiteral("1000 lines"));
        QCOMPARE(body.joins(), 1);
        body.setLines(lines);
        QCOMPARE(body.joins(), 1);
        lines << QStringLiteral("2026-12-20T01:00:01 the new line");
        body.setLines(lines);
        QCOMPARE(body.joins(), 2);
        QCOMPARE(body.countLabel()->text(), QStringLiteral("1001 lines"));
        QVERIFY(body.textLabel()->text().endsWith(QStringLiteral("the new line")));
        QCOMPARE(body.cachedLineCount(), 1001);

        // The braces are needed: with round brackets this line would declare a function instead of
        // a widget.
        TechnicalLogPanelBody empty{QStringList()};
        // The body is never shown in this test, so isVisible would be false for both labels.
        // isHidden tells which one was hidden on purpose.
        QVERIFY(!empty.findChild<QLabel *>(QStringLiteral("logEmpty"))->isHidden());
        QVERIFY(empty.countLabel()->isHidden());
    }
};

QTEST_MAIN(TestProvisioningWizardResultsRegistry)
#include "tst_provisioning_wizard_results_registry.moc"
