// The IP-pool card: validation and capacity messages, the usage and
// next-address lines, edits and the reset through the controller, the lock
// while work runs (a bound half typed when a sweep starts goes back to the
// stored one), and the range row that stacks its fields when narrow.
#include "bench_auto_fixture.h"

#include "support/ui/widget_steps.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/ip_pool_config_card.h"
#include "ui/tools/provisioning/bench/ip_pool_config_from_controller.h"
#include "ui/tools/provisioning/bench/ip_pool_range_row.h"
#include "ui/tools/provisioning/job_setup_step.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::BenchAutoFixture;
using test::BenchWindow;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// The strings are encoder start, encoder end, decoder start and decoder end. Nothing is validated
// here, so a row may pass a broken address and leave it to the card to report it.
ProvisionJob poolJob(const std::array<QString, 4> &pools)
{
    ProvisionJob job = test::pairBenchJob();
    job.ipPools = IpPoolConfig::of(pools);
    return job;
}

// Only the port and the role are set. That makes an entry for a planned decoder that no registry
// row has finished, which is what the capacity message counts.
PortPlanEntry decoderPort(int port)
{
    PortPlanEntry entry;
    entry.port = port;
    entry.role = PortPlanRole::decoder;
    return entry;
}

// isVisibleTo() asks whether the widget would show once its window does. The answer depends on
// what the card has hidden and not on the state of the window on screen.
bool shown(QWidget *widget)
{
    return widget->isVisibleTo(widget->window());
}

} // namespace

// A test gets its controller from the fixture and declares it before the window, so the widgets
// are destroyed first and never outlive the controller they refer to.
class TestBenchAutoPools : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<BenchAutoFixture> m_f;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // QtTest calls init() and cleanup() around each data row as well, so an edit or a work flag
    // from one row cannot reach the next.
    void init() { m_f = std::make_unique<BenchAutoFixture>(); }
    void cleanup() { m_f.reset(); }

    // An empty string in the validation, usage or next column means that the line must be hidden.
    // An empty capacity list means that no capacity message is given.
    void messages_data()
    {
        QTest::addColumn<QStringList>("pools");
        QTest::addColumn<QList<PortPlanEntry>>("plan");
        QTest::addColumn<QList<DeviceRegistryEntry>>("registry");
        QTest::addColumn<QString>("validation");
        QTest::addColumn<QStringList>("capacity");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QString>("next");
        const QList<PortPlanEntry> twoDecoders{decoderPort(1), decoderPort(2)};
        // Three octets are not an address. While a range is invalid, the card shows the validation
        // message alone: no capacity, usage or next address is worked out from it.
        QTest::newRow("encoder address invalid")
            << QStringList{"10.8.0", "10.8.0.20", "10.8.1.10", "10.8.1.20"} << twoDecoders << QList<DeviceRegistryEntry>{}
            << QStringLiteral("Encoder range must use valid IPv4 addresses.") << QStringList{} << QString() << QString();
        QTest::newRow("decoder address invalid")
            << QStringList{"10.8.0.10", "10.8.0.20", "10.8.1.10", "x"} << twoDecoders << QList<DeviceRegistryEntry>{}
            << QStringLiteral("Decoder range must use valid IPv4 addresses.") << QStringList{} << QString() << QString();
        // As text, .10 sorts before .9, so comparing strings would accept this range. Compared as
        // numbers, 10 is above 9 and the range is refused.
        QTest::newRow("encoder start above end, by octets")
            << QStringList{"10.8.0.10", "10.8.0.9", "10.8.1.10", "10.8.1.20"} << twoDecoders << QList<DeviceRegistryEntry>{}
            << QStringLiteral("Encoder start must be ≤ encoder end.") << QStringList{} << QString() << QString();
        // The encoder range .9 to .10 is valid here, though a text comparison would reject it. The
        // message must therefore come from the decoder range.
        QTest::newRow("decoder start above end")
            << QStringList{"10.8.0.9", "10.8.0.10", "10.8.1.30", "10.8.1.20"} << twoDecoders << QList<DeviceRegistryEntry>{}
            << QStringLiteral("Decoder start must be ≤ decoder end.") << QStringList{} << QString() << QString();
        // A range with equal ends is valid and holds one address. Two planned decoders against one
        // free address leave 1 short. This is a capacity warning and not a validation error, so
        // the next addresses still show.
        QTest::newRow("one free address for two decoders")
            << QStringList{"10.8.0.9", "10.8.0.10", "10.8.1.10", "10.8.1.10"} << twoDecoders << QList<DeviceRegistryEntry>{}
            << QString()
            << QStringList{QStringLiteral("decoder pool 10.8.1.10–10.8.1.10 has 1 free address but 2 unfinished decoders "
                                          "remain (1 short). Widen the pool, clear done units, or plan fewer decoders.")}
            << QString() << QStringLiteral("Next encoder: 10.8.0.9 · Next decoder: 10.8.1.10");
        // The failed unit's address is handed out again.
        QTest::newRow("a failed encoder counts as used")
            << QStringList{"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"} << QList<PortPlanEntry>{}
            << QList<DeviceRegistryEntry>{test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::failed,
                                                              QStringLiteral("10.8.0.10"))}
            << QString() << QStringList{} << QStringLiteral("Used: 1 encoder, 0 decoder")
            << QStringLiteral("Next encoder: 10.8.0.10 · Next decoder: 10.8.1.10");
        // The single encoder address is held by a provisioned unit, which does not give it up as a
        // failed one does. The line then says that the pool is exhausted and names no next
        // decoder, although that pool has free addresses.
        QTest::newRow("a pool held whole is exhausted")
            << QStringList{"10.8.0.10", "10.8.0.10", "10.8.1.10", "10.8.1.20"} << QList<PortPlanEntry>{}
            << QList<DeviceRegistryEntry>{test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned,
                                                              QStringLiteral("10.8.0.10"))}
            << QString() << QStringList{} << QStringLiteral("Used: 1 encoder, 0 decoder") << QStringLiteral("Pool exhausted");
    }
    void messages()
    {
        QFETCH(QStringList, pools);
        QFETCH(QList<PortPlanEntry>, plan);
        QFETCH(QList<DeviceRegistryEntry>, registry);
        QFETCH(QString, validation);
        QFETCH(QStringList, capacity);
        QFETCH(QString, usage);
        QFETCH(QString, next);
        // The row's list is unpacked by index, so it must hold four strings.
        ProvisionJob job = poolJob({pools[0], pools[1], pools[2], pools[3]});
        job.portPlan = plan;
        job.registry = registry;
        auto c = m_f->controller(job);
        BenchWindow w(QSize(800, 600));
        auto *panel = w.hold(new IpPoolConfigFromController(*c));
        w.show();
        IpPoolConfigCard *card = panel->card();
        // The text is read only when the line is shown and counts as empty otherwise, so old text
        // left in a hidden label cannot fail the comparison.
        QCOMPARE(shown(card->validationLine()) ? card->validationLine()->text() : QString(), validation);
        QCOMPARE(card->capacityLines(), capacity);
        QCOMPARE(shown(card->usageLine()) ? card->usageLine()->text() : QString(), usage);
        QCOMPARE(shown(card->nextLine()) ? card->nextLine()->text() : QString(), next);
        // No work is running in these rows, so the lock note must stay hidden whatever else the
        // card reports.
        QVERIFY(!shown(card->lockNote()));
    }

    void editsAndTheResetGoThroughTheController()
    {
        auto c = m_f->controller(poolJob({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"}));
        BenchWindow w(QSize(800, 600));
        auto *panel = w.hold(new IpPoolConfigFromController(*c));
        w.show();
        QLineEdit *end = panel->card()->decoderRow()->endField();
        // The spaces round the address tell the two sides apart: the controller must store it
        // trimmed, while the field keeps what was typed.
        test::retype(end, QStringLiteral(" 10.8.1.9 "));
        // The end .9 lies below the start .10 and is stored all the same. Validation reports a bad
        // range but does not hold the edit back, so a user can pass through invalid values while
        // typing.
        QCOMPARE(c->job().ipPools.decoderEnd, QStringLiteral("10.8.1.9"));
        // The echo of the edit leaves the typed text alone.
        QCOMPARE(end->text(), QStringLiteral(" 10.8.1.9 "));
        QTRY_COMPARE(panel->card()->validationLine()->text(), QStringLiteral("Decoder start must be ≤ decoder end."));
        QTest::mouseClick(panel->card()->resetButton(), Qt::LeftButton);
        // The expected ranges are read from the product line and not written out, so the test
        // still holds if those defaults change.
        const IpPoolConfig defaults = IpPoolConfig::of(EndpointProductLineExt::defaultPools(EndpointProductLine::kv687));
        QCOMPARE(c->job().ipPools, defaults);
        // After a reset the field has to take the stored value, unlike after typing, when the
        // user's own text is left alone.
        QTRY_COMPARE(end->text(), defaults.decoderEnd);
        QTRY_VERIFY(!shown(panel->card()->validationLine()));
    }

    void aBoundTypedWhenASweepLocksTheRangesGoesBack_data() { test::addBenchWindowRows(); }
    void aBoundTypedWhenASweepLocksTheRangesGoesBack()
    {
        QFETCH(QSize, window);
        auto c = m_f->controller(poolJob({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"}));
        BenchWindow w(window);
        auto *panel = w.hold(new IpPoolConfigFromController(*c));
        w.show();
        IpPoolConfigCard *card = panel->card();
        QLineEdit *start = card->encoderRow()->startField();
        QVERIFY(start->isEnabled());
        test::retype(start, QStringLiteral("10.8.0.1"));
        // This is the last value accepted before the lock, and the one the field must return to.
        QCOMPARE(c->job().ipPools.encoderStart, QStringLiteral("10.8.0.1"));

        // The sweep has started, its notification not yet drawn: the next keystroke is refused.
        Access::setSweepRunning(*c, true);
        // The field is still enabled, since nothing has told the card of the sweep. The key is
        // typed and the text becomes .15, but the edit has to be checked against the running work
        // when it arrives, so the job keeps .1.
        QTest::keyClick(start, Qt::Key_5);
        QCOMPARE(start->text(), QStringLiteral("10.8.0.15"));
        QCOMPARE(c->job().ipPools.encoderStart, QStringLiteral("10.8.0.1"));
        // This edit changes nothing in the job. It is there to make the controller announce a
        // change, because setting the sweep flag through the test access did not update the card.
        Access::batchEdit(*c, [](ProvisionJob &) {});
        QTRY_VERIFY(!start->isEnabled());
        // Locking the field and putting the stored bound back belong to the same update, so this
        // is compared at once and not polled. Otherwise the locked card would show .15, a value
        // that the job does not have.
        QCOMPARE(start->text(), QStringLiteral("10.8.0.1"));
        QVERIFY(shown(card->lockNote()));
        QCOMPARE(card->lockNote()->text(), QStringLiteral("Ranges are locked while a run or bench scan is active."));
        QVERIFY(!card->resetButton()->isEnabled());
        // The lock covers the fields that were not being edited as well as the one that was.
        QVERIFY(!card->decoderRow()->endField()->isEnabled());
        w.screenshot(QStringLiteral("bench_auto_pool_card_locked_") + test::sizeName(window));

        // The sweep ends: the card is editable again by itself.
        Access::setSweepRunning(*c, false);
        // The flag was cleared without a notice, as above, so another empty edit is needed before
        // the card looks at the controller again.
        Access::batchEdit(*c, [](ProvisionJob &) {});
        QTRY_VERIFY(start->isEnabled());
        QVERIFY(!shown(card->lockNote()));
        QVERIFY(card->resetButton()->isEnabled());
        w.screenshot(QStringLiteral("bench_auto_pool_card_") + test::sizeName(window));
    }

    void theLockFollowsEveryKindOfWork_data()
    {
        // The number picks which kind of work the test switches on. Each row sets one flag alone,
        // so a kind that the lock overlooks fails under its own name.
        QTest::addColumn<int>("work");
        QTest::newRow("a run") << 0;
        QTest::newRow("bench auto") << 1;
        QTest::newRow("a bench provision") << 2;
    }
    void theLockFollowsEveryKindOfWork()
    {
        QFETCH(int, work);
        auto c = m_f->controller(poolJob({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"}));
        // The controller starts idle and the ranges are editable. Without this check, the refusal
        // below could pass for a reason that has nothing to do with the flag.
        QVERIFY(IpPoolConfigFromController::rangesEditable(*c));
        if (work == 0)
            Access::setRunning(*c, true);
        else if (work == 1)
            Access::setBenchAutoActive(*c, true);
        else
            Access::setBenchBusy(*c, DeviceRole::encoder);
        // The question goes straight to the controller's present state, so no notification is
        // needed between setting the flag and asking.
        QVERIFY(!IpPoolConfigFromController::rangesEditable(*c));
        // The panel is created after the work has started, so it must be locked from its first
        // state and not only after a change. It is never shown, which is enough for a check of
        // isEnabled().
        IpPoolConfigFromController panel(*c);
        QVERIFY(!panel.card()->encoderRow()->startField()->isEnabled());
        Access::setRunning(*c, false);
        Access::setBenchAutoActive(*c, false);
    }

    void theSetupStepShowsTheCardWithoutNextAddresses()
    {
        // Both ranges are valid and have free addresses, a state in which the other panel shows
        // its next-address line. That line being hidden below is thus the setup step's own choice.
        auto c = m_f->controller(poolJob({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"}));
        BenchWindow w(QSize(800, 600));
        auto *step = w.hold(new JobSetupStep(*c));
        w.show();
        IpPoolConfigCard *card = step->ipPoolCard();
        QVERIFY(card);
        // isAncestorOf() checks that the card really sits inside the expandable section and is not
        // placed elsewhere in the step.
        QVERIFY(step->ipPoolsSection()->isAncestorOf(card));
        QVERIFY(!shown(card->nextLine()));
        test::retype(card->encoderRow()->endField(), QStringLiteral("10.8.0.30"));
        // The value is read from the controller's job, which shows that the card in this step is
        // connected for editing and not just for display.
        QCOMPARE(c->job().ipPools.encoderEnd, QStringLiteral("10.8.0.30"));
    }

    void aNarrowRowStacksItsFields_data()
    {
        // The two widths are the last one that stacks and the first one that does not, so a
        // threshold moved by one pixel makes a row fail.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("343 stacks") << 343 << false;
        QTest::newRow("344 side by side") << 344 << true;
    }
    void aNarrowRowStacksItsFields()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QWidget holder;
        // The callbacks do nothing because only the layout is tested. The holder is the row's
        // parent and deletes it, so the bare pointer needs no cleanup.
        auto *row = new IpPoolRangeRow(QStringLiteral("Encoders"), QStringLiteral("10.8.0.10"), QStringLiteral("10.8.0.20"),
                                       [](const QString &) {}, [](const QString &) {}, true, &holder);
        // The holder is 100 pixels wider than the row and has no layout of its own, so the width
        // set on the row below is not overruled.
        holder.resize(width + 100, 200);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        row->setGeometry(0, 0, width, row->sizeHint().height());
        QTRY_COMPARE(row->width(), width);
        QCOMPARE(row->sideBySide(), sideBySide);
        // Equal y positions mean that the fields share a line. This checks the real layout against
        // the expected value, as sideBySide() alone could be right while the fields stand
        // elsewhere. Mapping both to the row makes the positions comparable even if they have
        // different parents.
        QTRY_COMPARE(row->startField()->mapTo(row, QPoint()).y() == row->endField()->mapTo(row, QPoint()).y(), sideBySide);
    }
};

// QTEST_MAIN provides the application object that the widgets need. The generated moc file has to
// be included here, because the Q_OBJECT class lives in this source file and not in a header.
QTEST_MAIN(TestBenchAutoPools)
#include "tst_bench_auto_pools.moc"
