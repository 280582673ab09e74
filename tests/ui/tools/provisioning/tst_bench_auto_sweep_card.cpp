// The subnet sweep card over a sweep in memory: the bench's headline and
// map, the scan's progress and Stop, a result with one finding of each kind
// whose actions change the registry (Enter on a tile runs its first one),
// the alive hosts by zone, the refusal while bench auto runs, and the
// channel scan of an IP694 job with its units and network card choice.
#include "bench_auto_fixture.h"

#include "peers/provisioning/memory_pool_sweep.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/ip687_sweep_findings_panel.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_map.h"
#include "ui/tools/provisioning/bench/ip_pool_sweep_result_view.h"
#include "ui/tools/provisioning/bench/ip_pool_subnet_sweep_card.h"
#include "ui/tools/provisioning/bench/sweep_finding_tile.h"
#include "ui/tools/provisioning/discovery_bind_nic_selector.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::BenchAutoFixture;
using test::BenchWindow;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// These addresses all lie inside the pools of sweepBenchJob(): .61 and .62 in the encoder range,
// .70 and .71 in the decoder range. Moving one out of its range would change the zone it is listed
// under.
const QString kAdopt = QStringLiteral("192.168.168.61");
const QString kMoved = QStringLiteral("192.168.168.62");
const QString kMismatch = QStringLiteral("192.168.168.70");
const QString kUnknown = QStringLiteral("192.168.168.71");

ProvisionJob sweepBenchJob()
{
    ProvisionJob job = test::pairBenchJob();
    // The encoder range is .60 to .62 and the decoder range .70 to .71. They are kept this short
    // so that the sweep has few addresses to check.
    job.ipPools = IpPoolConfig::of({"192.168.168.60", "192.168.168.62", "192.168.168.70", "192.168.168.71"});
    return job;
}

// The model follows the role, so a test cannot describe an encoder with a decoder's model by
// mistake. The unit is marked as recognized with a MAC that is not a factory one.
Ip687DeviceIdentity identityOf(const QString &ip, const QString &mac, DeviceRole role)
{
    return {.reading = {.ip = ip, .mask = QStringLiteral("255.255.255.0"), .mac = mac},
            .role = role,
            .model = role == DeviceRole::encoder ? EndpointModel::kv604 : EndpointModel::kv605,
            .isFactoryMac = false,
            .isRecognized = true};
}

// registryEntry() takes no MAC, so it is set afterwards. The findings are made by comparing this
// value with the MAC that a host reports.
DeviceRegistryEntry entryWithMac(int port, DeviceRole role, ProvisioningStatus status, const QString &ip, const QString &mac)
{
    DeviceRegistryEntry e = test::registryEntry(port, role, status, ip);
    e.assignedMac = mac;
    return e;
}

// The tile is found by its "ip" property. The null result is used on purpose: the tests poll for
// it to see that a finding has gone. Look the tile up again after a change to the registry, since
// the findings may have been rebuilt.
SweepFindingTile *tileFor(IpPoolSubnetSweepCard *card, const QString &ip)
{
    for (SweepFindingTile *tile : card->findChildren<SweepFindingTile *>())
        if (tile->property("ip").toString() == ip)
            return tile;
    return nullptr;
}

// The texts keep the order in which the buttons are found, and the comparisons depend on it,
// because Enter on a tile runs the first action.
QStringList actionsOf(SweepFindingTile *tile)
{
    QStringList out;
    for (QPushButton *button : tile->findChildren<QPushButton *>())
        out << button->text();
    return out;
}

} // namespace

// A test sets up the simulated bench in sweeps(), starts a sweep through the card or the
// controller, and then reads the card. Most checks after an action are polled, since sweeps and
// redraws finish in later events.
class TestBenchAutoSweepCard : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<BenchAutoFixture> m_f;
    // The bench belongs to the fixture, which cleanup() destroys, so the reference is good only
    // within one test. A sweep finds what is in the bench when it runs, so the tests fill it
    // first.
    test::MemoryPoolSweep::Bench &sweeps() { return m_f->wizard().poolSweeps(); }

    // One finding of each kind: an unregistered unit, a registry row's unit at another address, a unit
    // whose MAC is not the registry's, and a host that says nothing of itself.
    std::unique_ptr<AvBulkProvisionController> withFindings()
    {
        ProvisionJob job = sweepBenchJob();
        // Row 1 has the MAC ending in 60 at address .60, and the bench answers with that MAC from
        // .62, so the unit has moved. Row 2 expects the MAC ending in 70 at .70, but the host
        // there reports one ending in 99, which is the mismatch.
        job.registry << entryWithMac(1, DeviceRole::encoder, ProvisioningStatus::failed, QStringLiteral("192.168.168.60"),
                                     QStringLiteral("00:0b:78:00:00:60"))
                     << entryWithMac(2, DeviceRole::decoder, ProvisioningStatus::provisioned, kMismatch,
                                     QStringLiteral("00:0b:78:00:00:70"));
        auto c = m_f->controller(job);
        // Four hosts answer, but only three get an identity below. The one at .71 is alive without
        // saying what it is, which makes it the unknown host.
        sweeps().alive = {kAdopt, kMoved, kMismatch, kUnknown};
        // The MAC ending in 61 is in neither registry row, so this encoder can be adopted.
        sweeps().identities.insert(kAdopt, identityOf(kAdopt, QStringLiteral("00:0b:78:00:00:61"), DeviceRole::encoder));
        sweeps().identities.insert(kMoved, identityOf(kMoved, QStringLiteral("00:0b:78:00:00:60"), DeviceRole::encoder));
        sweeps().identities.insert(kMismatch,
                                   identityOf(kMismatch, QStringLiteral("00:0b:78:00:00:99"), DeviceRole::decoder));
        return c;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_f = std::make_unique<BenchAutoFixture>(); }
    void cleanup() { m_f.reset(); }

    void findingsOfEachKindChangeTheRegistry_data() { test::addBenchWindowRows(); }
    void findingsOfEachKindChangeTheRegistry()
    {
        QFETCH(QSize, window);
        auto c = withFindings();
        BenchWindow w(window);
        auto *card = w.hold(new IpPoolSubnetSweepCard(*c));
        w.show();
        QCOMPARE(card->headline()->text(), QStringLiteral("Bench subnet"));
        QCOMPARE(card->actionButton()->text(), QStringLiteral("Scan subnet"));
        QVERIFY(card->benchMap()->isVisible());
        // There is no selector object at all for this job, so the pointer is tested and not its
        // visibility. The same goes for the result view before the first scan.
        QVERIFY(!card->nicSelector());
        QVERIFY(!card->resultView());

        QTest::mouseClick(card->actionButton(), Qt::LeftButton);
        // Both conditions are needed: a result must be there and the sweep must have ended, or the
        // checks could read a state that is still changing.
        QTRY_VERIFY(c->sweep().poolSweepResult() && !c->sweep().isPoolSweepRunning());
        QTRY_VERIFY(card->resultView());
        // Only the end of the summary is compared, so what comes before it is left open. Each of
        // the four hosts is a finding, so both counts are 4.
        QVERIFY(test::labelTexts(card, QStringLiteral("sweepSummary")).first().endsWith(QStringLiteral(" · 4 online · 4 need attention")));
        // The two factory addresses are not among the hosts that answer, so both are reported as
        // down.
        QCOMPARE(test::labelTexts(card, QStringLiteral("sweepFactoryLine")),
                 QStringList{QStringLiteral("Factory: 192.168.168.55 down · 192.168.168.56 down")});
        QCOMPARE(test::labelTexts(card, QStringLiteral("findingsTitle")), QStringList{QStringLiteral("Hosts needing action (4)")});
        // The first button depends on the kind of finding and Acknowledge comes last. A host that
        // cannot be identified offers nothing but Acknowledge, since there is nothing to write to
        // the registry.
        QCOMPARE(actionsOf(tileFor(card, kAdopt)), (QStringList{"Adopt Encoder", "Acknowledge"}));
        QCOMPARE(actionsOf(tileFor(card, kMoved)), (QStringList{"Update registry IP", "Acknowledge"}));
        QCOMPARE(actionsOf(tileFor(card, kMismatch)), (QStringList{"Remove registry row", "Acknowledge"}));
        QCOMPARE(actionsOf(tileFor(card, kUnknown)), QStringList{QStringLiteral("Acknowledge")});
        // The sweep entry is dereferenced without a check, which relies on the finished sweep
        // having an entry for this address.
        QCOMPARE(SweepFindingTile::subtitleFor(*c, *c->sweep().sweepEntryForIp(kMoved)),
                 QStringLiteral("Encoder · MAC 00:0b:78:00:00:60"));
        QVERIFY(card->findChild<QLabel *>(QStringLiteral("registryConflictWarning")));
        AvWizardExpandableSection *alive = card->resultView()->aliveSection();
        QVERIFY(alive && !alive->isExpanded());
        // The zones that have a living host are listed: .61 and .62 fall in the encoder pool, .70
        // and .71 in the decoder pool. No factory zone appears, as no factory address answered.
        QCOMPARE(test::labelTexts(alive, QStringLiteral("aliveZone")), (QStringList{"Encoder pool", "Decoder pool"}));
        // The map shows the sweep's time.
        QVERIFY(card->benchMap()->sweptAtLabel()->isVisible());
        // The section is opened for the picture and closed again, so the steps below start from
        // the state that the user first sees.
        alive->setExpanded(true);
        w.screenshot(QStringLiteral("bench_auto_sweep_card_") + test::sizeName(window));
        alive->setExpanded(false);

        // Enter on the unregistered unit's tile adopts it.
        const qsizetype before = c->job().registry.size();
        SweepFindingTile *adopt = tileFor(card, kAdopt);
        adopt->setFocus();
        // The key goes to the tile itself and not to a button, so the tile has to pass Enter on to
        // its first action, here Adopt Encoder.
        QTest::keyClick(adopt, Qt::Key_Return);
        QTRY_COMPARE(c->job().registry.size(), before + 1);
        // Adoption appends its row, taking the registry from two rows to three, so the new one is
        // the last.
        QCOMPARE(c->job().registry.last().assignedIp, std::optional(kAdopt));
        // The finding has to disappear once the registry matches it, without a second sweep.
        QTRY_VERIFY(!tileFor(card, kAdopt));

        QTest::mouseClick(tileFor(card, kMoved)->findChild<QPushButton *>(QStringLiteral("reconcileButton")), Qt::LeftButton);
        // The existing first row changes its address from .60 to .62. The unit keeps its row and
        // no second one is added for it.
        QTRY_COMPARE(c->job().registry.first().assignedIp, std::optional(kMoved));
        QTRY_VERIFY(!tileFor(card, kMoved));

        QTest::mouseClick(tileFor(card, kMismatch)->findChild<QPushButton *>(QStringLiteral("removeRowButton")), Qt::LeftButton);
        // The row is looked for by its id and not by position or count, because the adoption above
        // has already changed the registry.
        QTRY_VERIFY(std::none_of(c->job().registry.cbegin(), c->job().registry.cend(),
                                 [](const DeviceRegistryEntry &e) { return e.id == QStringLiteral("e2"); }));

        QTRY_VERIFY(tileFor(card, kUnknown));
        QTest::mouseClick(tileFor(card, kUnknown)->findChild<QPushButton *>(QStringLiteral("acknowledgeButton")), Qt::LeftButton);
        // Acknowledging is recorded in a list of its own in the job and not as a registry row, and
        // that record is enough to remove the tile.
        QTRY_COMPARE(c->job().acknowledgedBenchHosts.size(), 1);
        QTRY_VERIFY(!tileFor(card, kUnknown));
    }

    void whileTheSweepRunsOnlyItsProgressShows()
    {
        auto c = withFindings();
        BenchWindow w(QSize(800, 600));
        auto *card = w.hold(new IpPoolSubnetSweepCard(*c));
        w.show();
        // This sweep is started on the controller and not with the card's button. The card must
        // show its result all the same, because it follows the controller's state.
        test::waitTask(c->sweep().startPoolSubnetSweep());
        QTRY_VERIFY(card->resultView());

        // A second sweep waits after its first address: its progress stands where the result was.
        sweeps().hold = true;
        // The hold is set before the click so that the sweep stops at a known point. Without it,
        // the sweep in memory could finish before the progress is looked at.
        QTest::mouseClick(card->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(c->sweep().isPoolSweepRunning());
        QTRY_COMPARE(card->actionButton()->text(), QStringLiteral("Stop"));
        // The old result is taken out of the card and not just hidden, so it cannot be mistaken
        // for the result of the running sweep.
        QVERIFY(!card->resultView());
        QVERIFY(card->progress()->isVisible());
        QTRY_VERIFY(card->progressLabel()->text().startsWith(QStringLiteral("Checking 1 / ")));

        // The same button now acts as Stop. The hold is still on, so the sweep can end only
        // because it was stopped.
        QTest::mouseClick(card->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!c->sweep().isPoolSweepRunning());
        QTRY_VERIFY(!card->progress()->isVisible());
        // A stopped sweep still gives a result, and its summary says that it is incomplete.
        QTRY_VERIFY(card->resultView());
        QCOMPARE(card->actionButton()->text(), QStringLiteral("Scan subnet"));
        QVERIFY(test::labelTexts(card, QStringLiteral("sweepSummary")).first().endsWith(QStringLiteral("stopped early")));
    }

    void noScanWhileBenchAutoRuns()
    {
        auto c = m_f->controller(sweepBenchJob());
        BenchWindow w(QSize(800, 600));
        auto *card = w.hold(new IpPoolSubnetSweepCard(*c));
        w.show();
        QVERIFY(card->actionButton()->isEnabled());
        Access::setBenchAutoActive(*c, true);
        // The empty edit makes the controller announce a change, as the flag alone does not reach
        // the card. The same pair of steps is repeated to release the button.
        Access::batchEdit(*c, [](ProvisionJob &) {});
        QTRY_VERIFY(!card->actionButton()->isEnabled());
        Access::setBenchAutoActive(*c, false);
        Access::batchEdit(*c, [](ProvisionJob &) {});
        QTRY_VERIFY(card->actionButton()->isEnabled());
        // With no actionable hosts the findings take no space.
        test::waitTask(c->sweep().startPoolSubnetSweep());
        // No hosts were added to the bench, so this sweep finishes with nothing alive. The result
        // view must still appear.
        QTRY_VERIFY(card->resultView());
        // The findings panel exists but is hidden, whereas the alive section is not created at
        // all. That is why one check asks for visibility and the next for a null pointer.
        QVERIFY(!card->resultView()->findings()->isVisible());
        QVERIFY(!card->resultView()->aliveSection());
    }

    void aChannelScanListsItsUnits()
    {
        ProvisionJob job = test::channelBenchJob();
        job.ipPools = IpPoolConfig::of({"192.168.0.201", "192.168.0.202", "192.168.0.211", "192.168.0.212"});
        auto c = m_f->controller(job);
        ip694::Ip694ScanCandidate unit;
        unit.channelId = QStringLiteral("00-11-22-33-44-55-00-00");
        sweeps().units = {unit};
        // The host that answers, .200, lies outside both pools. It is counted in the summary as
        // the one IP on the map but gets no section of alive hosts.
        sweeps().alive = {QStringLiteral("192.168.0.200")};
        BenchWindow w(QSize(800, 600));
        auto *card = w.hold(new IpPoolSubnetSweepCard(*c, &m_f->wizard().settings(), nullptr));
        w.show();
        QCOMPARE(card->headline()->text(), QStringLiteral("Bench discover"));
        QCOMPARE(card->actionButton()->text(), QStringLiteral("Discover units"));
        // In this job the selector is created, and it must be on show before the first scan so
        // that the network card can be chosen in time.
        QVERIFY(card->nicSelector() && card->nicSelector()->isVisible());
        QTest::mouseClick(card->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(card->resultView());
        AvWizardExpandableSection *units = card->resultView()->unitsSection();
        // The units are the point of this scan, so their section starts open, while the alive
        // hosts of a subnet sweep start collapsed.
        QVERIFY(units && units->isExpanded());
        QCOMPARE(test::labelTexts(units, QStringLiteral("discoveredUnit")), QStringList{QStringLiteral("00-11-22-33-44-55-00-00 · RX")});
        QVERIFY(!card->resultView()->aliveSection());
        // Units and answering addresses are counted separately, so one of each gives the two parts
        // at the end of the summary.
        QVERIFY(test::labelTexts(card, QStringLiteral("sweepSummary")).first().endsWith(QStringLiteral(" · 1 unit · 1 IP on map")));
    }
};

// The widgets need the application object that QTEST_MAIN creates. The moc include must stay after
// the class, because the generated code uses its full definition.
QTEST_MAIN(TestBenchAutoSweepCard)
#include "tst_bench_auto_sweep_card.moc"
