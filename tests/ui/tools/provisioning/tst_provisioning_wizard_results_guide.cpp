// The manual cabling guide: titles, checklists and the confirm button for
// each kind of wait, and the lookup of this computer's address on the bench
// subnet with its generations (a later lookup wins, a reset drops one still
// running, resuming the application looks again).
#include "core/app/app_lifecycle.h"
#include "core/common/signal_latch.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/manual_provisioning_guide_card.h"
#include "ui/tools/provisioning/results_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

// Lookups that answer when the test says so, each with its own answer.
class GatedLookup
{
public:
    // The prefixes asked for, in the order of the calls: entry 0 belongs to call 0, the number
    // that answer() takes.
    QStringList prefixes;

    // The returned function holds a bare pointer to this object, so it must not be called after
    // the object is gone.
    ManualProvisioningGuideCard::Lookup lookup()
    {
        // The lambda just forwards and is no coroutine itself. A coroutine lambda would reach its
        // captures through the closure, which may be gone when it resumes. ask() takes the prefix
        // by value, so the waiting call owns its string.
        return [this](QString prefix) { return ask(std::move(prefix)); };
    }
    void answer(int call, std::optional<QString> address)
    {
        // The answer is stored before the gate opens, because the waiting call may resume inside
        // release() and read m_answers at once. The call must have been made already, or there is
        // no gate to open.
        m_answers[call] = std::move(address);
        m_gates[call]->release();
    }
    int calls() const { return int(m_gates.size()); }

private:
    // A QCoro task runs at once up to its first wait, so the prefix and the gate are recorded as
    // soon as the card asks. The answer follows when the test opens the gate.
    QCoro::Task<std::optional<QString>> ask(QString prefix)
    {
        prefixes << prefix;
        auto gate = std::make_shared<SignalLatch>();
        m_gates << gate;
        // The number is taken before the wait. Later calls add gates of their own while this one
        // is suspended, so the size of the list would then give another call's number.
        const int call = int(m_gates.size()) - 1;
        // The wait is for the released signal, and one sent earlier would be missed, so an open
        // gate is passed without waiting.
        if (!gate->isReleased())
            co_await qCoro(gate.get(), &SignalLatch::released);
        // A call without a stored answer yields an empty optional, which reads as no address
        // found.
        co_return m_answers.value(call);
    }

    // Gates are added and never removed, so an index stays the number of the same call. The
    // waiting call shares ownership of its gate.
    QList<std::shared_ptr<SignalLatch>> m_gates;
    QMap<int, std::optional<QString>> m_answers;
};

} // namespace

class TestProvisioningWizardResultsGuide : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void waits_data()
    {
        // Product line and role travel as int and are cast back in waits(). Port, role, index and
        // total are optional so that a row can leave them unset.
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("planTemplate");
        QTest::addColumn<std::optional<int>>("port");
        QTest::addColumn<std::optional<int>>("role");
        QTest::addColumn<std::optional<int>>("index");
        QTest::addColumn<std::optional<int>>("total");
        QTest::addColumn<bool>("pair");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("bullets");
        QTest::addColumn<QString>("button");
        // A value streamed into a row must have its column's type, and std::nullopt has a type of
        // its own, so the empty value is spelled out once here.
        const auto none = std::optional<int>();
        QTest::newRow("port plan, port 7 as 3rd of 8")
            << int(EndpointProductLine::kv687) << true << std::optional(7) << std::optional(int(DeviceRole::decoder))
            << std::optional(3) << std::optional(8) << false << QString::fromUtf8("Step 3 of 8 · Port 7")
            << QStringList{"Only the device on port 7 should be connected.", "Click the button below when ready."}
            << QString::fromUtf8("Port 7 ready — configure");
        // Without a total the index stands in for it, so index 2 reads "Step 2 of 2".
        QTest::newRow("port plan without a total")
            << int(EndpointProductLine::kv687) << true << std::optional(4) << none << std::optional(2) << none << false
            << QString::fromUtf8("Step 2 of 2 · Port 4")
            << QStringList{"Only the device on port 4 should be connected.", "Click the button below when ready."}
            << QString::fromUtf8("Port 4 ready — configure");
        // Without a port plan the title counts units and names the role. The address in the first
        // line depends on the product line and, as the next row shows with another pair, on what
        // is being plugged in.
        QTest::newRow("ad-hoc kv687 encoder")
            << int(EndpointProductLine::kv687) << false << std::optional(2) << std::optional(int(DeviceRole::encoder))
            << std::optional(2) << none << false << QString::fromUtf8("Unit 2 · Encoder")
            << QStringList{"Plug the encoder at 192.168.168.55.", "Click the button below when it answers."}
            << QString::fromUtf8("Connected — configure");
        QTest::newRow("ad-hoc kv681 decoder")
            << int(EndpointProductLine::kv681) << false << std::optional(1) << std::optional(int(DeviceRole::decoder))
            << std::optional(1) << none << false << QString::fromUtf8("Unit 1 · Decoder")
            << QStringList{"Plug the decoder at 192.168.1.12.", "Click the button below when it answers."}
            << QString::fromUtf8("Connected — configure");
        // Here the title still names the decoder, but the list speaks of "the unit", because the
        // address is shared. This line also has a bullet about telling units apart.
        QTest::newRow("ad-hoc kv763tr")
            << int(EndpointProductLine::kv763tr) << false << std::optional(1) << std::optional(int(DeviceRole::decoder))
            << std::optional(1) << none << false << QString::fromUtf8("Unit 1 · Decoder")
            << QStringList{"Plug the unit at 192.168.0.200 (shared factory IP).",
                           "Detect / auto bench selects by zuZe channel id.", "Click the button below when ready."}
            << QString::fromUtf8("Connected — configure");
        // A pair has no single role, so the title names both and the list speaks of two devices at
        // once.
        QTest::newRow("pair") << int(EndpointProductLine::kv687) << false << std::optional(1) << none << std::optional(1)
                              << none << true << QString::fromUtf8("Step 1 · encoder + decoder")
                              << QStringList{"Plug one encoder and one decoder at factory IP.",
                                             "Each takes the next free IP from its own pool.", "Click the button below when ready."}
                              << QString::fromUtf8("Both connected — start");
        // With no port known the title and list fall back to general wording, even though the job
        // has a port plan.
        QTest::newRow("no port yet") << int(EndpointProductLine::kv687) << true << none << none << none << none << false
                                     << "Connect one device" << QStringList{"Connect a single endpoint."}
                                     << QString::fromUtf8("Port  ready — configure");
    }
    void waits()
    {
        QFETCH(int, line);
        QFETCH(bool, planTemplate);
        QFETCH(std::optional<int>, port);
        QFETCH(std::optional<int>, role);
        QFETCH(std::optional<int>, index);
        QFETCH(std::optional<int>, total);
        QFETCH(bool, pair);
        QFETCH(QString, title);
        QFETCH(QStringList, bullets);
        QFETCH(QString, button);
        ManualProvisioningGuideCard::Inputs in;
        in.job = test::guideJob(EndpointProductLine(line), planTemplate);
        in.variant = ManualGuideVariant::activePort;
        in.wait.port = port;
        // A row without a role leaves wait.role untouched, since the cast needs a value to read.
        if (role)
            in.wait.role = DeviceRole(*role);
        in.wait.index = index;
        in.wait.total = total;
        in.wait.pair = pair;
        int confirmed = 0;
        // The callback writes to confirmed by reference. That variable is declared before the card
        // and so outlives it.
        in.confirm = [&confirmed] { ++confirmed; };
        in.confirmEnabled = true;
        // No answer is ever given here. The object serves to show, through calls(), that the card
        // did not ask.
        GatedLookup lookups;
        ManualProvisioningGuideCard card(in, lookups.lookup());
        QCOMPARE(card.titleLabel()->text(), title);
        QCOMPARE(card.bulletTexts(), bullets);
        QCOMPARE(card.confirmButton()->text(), button);
        // The card is never shown in this test, so isVisible() would be false for its buttons in
        // any case. isHidden() reads whether the button itself was hidden.
        QVERIFY(card.refreshButton()->isHidden());
        // At a wait nothing is looked up.
        QCOMPARE(lookups.calls(), 0);
        // With nothing to look up, the address counts as checked, so code that waits for this flag
        // does not wait for an answer that never comes.
        QVERIFY(card.localIpChecked());
        card.confirmButton()->click();
        QCOMPARE(confirmed, 1);
        in.confirmEnabled = false;
        // New inputs must reach the card that already exists: the same button that was clicked
        // above is now disabled.
        card.setInputs(in);
        QVERIFY(!card.confirmButton()->isEnabled());
    }

    // A line without a bench subnet gives the card no prefix to ask for. It shows general advice,
    // hides both buttons, starts no lookup and still ends up as checked.
    void lineWithoutBenchSubnet()
    {
        GatedLookup lookups;
        ManualProvisioningGuideCard card(test::guideBeforeRun(EndpointProductLine::kv691), lookups.lookup());
        QCOMPARE(card.titleLabel()->text(), QStringLiteral("Before you start"));
        QCOMPARE(card.bulletTexts(), (QStringList{"Connect one encoder or decoder at a time.", "Keep your port plan handy."}));
        QVERIFY(card.refreshButton()->isHidden());
        QVERIFY(card.confirmButton()->isHidden());
        QCOMPARE(lookups.calls(), 0);
        QTRY_VERIFY(card.localIpChecked());
    }

    void benchAddress_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<std::optional<QString>>("found");
        QTest::addColumn<QString>("bullet");
        QTest::newRow("kv687 detected") << int(EndpointProductLine::kv687) << "192.168.168." << std::optional<QString>("192.168.168.20")
                                        << "PC on 192.168.168.0/24 (192.168.168.20 detected)";
        QTest::newRow("kv687 none") << int(EndpointProductLine::kv687) << "192.168.168." << std::optional<QString>()
                                    << QString::fromUtf8("PC on 192.168.168.0/24 (not detected — set a static IP here)");
        // An answer off the subnet is not this computer's address there.
        QTest::newRow("kv687 other subnet") << int(EndpointProductLine::kv687) << "192.168.168." << std::optional<QString>("10.0.0.5")
                                            << QString::fromUtf8("PC on 192.168.168.0/24 (not detected — set a static IP here)");
        QTest::newRow("kv681 detected") << int(EndpointProductLine::kv681) << "192.168.1." << std::optional<QString>("192.168.1.50")
                                        << "PC on 192.168.1.0/24 (192.168.1.50 detected)";
        QTest::newRow("kv763tr none") << int(EndpointProductLine::kv763tr) << "192.168.0." << std::optional<QString>()
                                      << QString::fromUtf8("PC on 192.168.0.0/24 (not detected — set a static IP here)");
    }
    void benchAddress()
    {
        QFETCH(int, line);
        QFETCH(QString, prefix);
        QFETCH(std::optional<QString>, found);
        QFETCH(QString, bullet);
        GatedLookup lookups;
        ManualProvisioningGuideCard card(test::guideBeforeRun(EndpointProductLine(line)), lookups.lookup());
        // Read straight after construction, so the card must ask from its constructor. The closed
        // gate holds the lookup open, which lets the next lines check the loading state.
        QCOMPARE(lookups.prefixes, QStringList{prefix});
        QVERIFY(card.localIpLoading());
        QVERIFY(!card.refreshButton()->isEnabled());
        // While the lookup runs, the line ends after the subnet and claims neither that an address
        // was found nor that none was.
        QCOMPARE(card.bulletTexts().first(), QStringLiteral("PC on ") + prefix + QStringLiteral("0/24"));
        lookups.answer(0, found);
        QTRY_VERIFY(!card.localIpLoading());
        QCOMPARE(card.bulletTexts().first(), bullet);
        QVERIFY(card.refreshButton()->isEnabled());
    }

    // Follows five lookups by number: 0 from the constructor, 1 and 2 from two refreshes, 3 from
    // another refresh and 4 from the change of product line.
    void laterLookupWins()
    {
        GatedLookup lookups;
        ManualProvisioningGuideCard card(test::guideBeforeRun(EndpointProductLine::kv687), lookups.lookup());
        lookups.answer(0, QStringLiteral("192.168.168.20"));
        QTRY_COMPARE(card.localPcIp(), std::optional<QString>(QStringLiteral("192.168.168.20")));
        card.refreshLocalIp();
        card.refreshLocalIp();
        // The second refresh starts although the first has no answer yet, so calls 1 and 2 are now
        // both running.
        QTRY_COMPARE(lookups.calls(), 3);
        // "Refresh IP" clears what was shown.
        QVERIFY(!card.localPcIp());
        QVERIFY(!card.localIpChecked());
        // The later call is answered first and its address, ending in 31, is shown. When call 1
        // then brings the one ending in 29, it must change nothing.
        lookups.answer(2, QStringLiteral("192.168.168.31"));
        QTRY_COMPARE(card.localPcIp(), std::optional<QString>(QStringLiteral("192.168.168.31")));
        lookups.answer(1, QStringLiteral("192.168.168.29"));
        QTRY_VERIFY(!card.localIpLoading());
        QCOMPARE(card.localPcIp(), std::optional<QString>(QStringLiteral("192.168.168.31")));

        // Another product line: the old lookup still running never shows.
        card.refreshLocalIp();
        QTRY_COMPARE(lookups.calls(), 4);
        // A change of product line starts a lookup by itself, with the new prefix, while call 3
        // still runs for the old one.
        card.setInputs(test::guideBeforeRun(EndpointProductLine::kv681));
        QTRY_COMPARE(lookups.calls(), 5);
        QCOMPARE(lookups.prefixes.last(), QStringLiteral("192.168.1."));
        // The old lookup gets an address and the new one gets none. Any address shown afterwards
        // would therefore have come from the wrong subnet.
        lookups.answer(3, QStringLiteral("192.168.168.31"));
        lookups.answer(4, std::nullopt);
        QTRY_VERIFY(card.localIpChecked() && !card.localIpLoading());
        QVERIFY(!card.localPcIp());
        QCOMPARE(card.bulletTexts().first(), QString::fromUtf8("PC on 192.168.1.0/24 (not detected — set a static IP here)"));
    }

    void resumeLooksAgain()
    {
        test::Sandbox sandbox;
        GatedLookup lookups;
        // The card is given the lifecycle it listens to. The sandbox that owns it is declared
        // first and so is destroyed after the card.
        ManualProvisioningGuideCard card(test::guideBeforeRun(EndpointProductLine::kv687), lookups.lookup(),
                                         &sandbox.context().lifecycle());
        QCOMPARE(lookups.calls(), 1);
        // Going to hidden must not start a lookup. Coming back must, even though call 0 is still
        // unanswered at that point.
        sandbox.context().lifecycle().handle(AppLifecycleState::hidden);
        QCOMPARE(lookups.calls(), 1);
        sandbox.context().lifecycle().handle(AppLifecycleState::resumed);
        QTRY_COMPARE(lookups.calls(), 2);
    }

    void pictures_data() { test::addWindowRows(); }
    void pictures()
    {
        QFETCH(QSize, window);
        test::Sandbox sandbox;
        test::NavigatorHost host(sandbox.context(), window);
        GatedLookup lookups;
        // This card asks at once and becomes call 0. The second card is at a wait and asks
        // nothing, so one answer is enough for the picture.
        auto *before = host.add(new ManualProvisioningGuideCard(test::guideBeforeRun(EndpointProductLine::kv687), lookups.lookup()));
        ManualProvisioningGuideCard::Inputs at;
        at.job = test::guideJob(EndpointProductLine::kv687, true);
        at.variant = ManualGuideVariant::activePort;
        // The same wait as the first row of waits_data but for the role: port 7, third of 8, not a
        // pair.
        at.wait = {7, DeviceRole::encoder, 3, 8, false};
        at.confirm = [] {};
        host.add(new ManualProvisioningGuideCard(at, lookups.lookup()));
        host.finish();
        lookups.answer(0, QStringLiteral("192.168.168.20"));
        // The picture is held back until the answer is in, so that it shows the detected address
        // and not the loading line.
        QTRY_VERIFY(before->localIpChecked());
        QVERIFY(QTest::qWaitForWindowExposed(&host.window()));
        test::saveScreenshot(&host.window(), QStringLiteral("provisioning_wizard_results_guide_%1x%2").arg(window.width()).arg(window.height()));
    }
};

QTEST_MAIN(TestProvisioningWizardResultsGuide)
#include "tst_provisioning_wizard_results_guide.moc"
