// The bench auto card and the troubleshooting card over a controller whose
// bench runs against units in memory: start, both role tracks, a pause on a
// lane error with the class's recovery bullets, resume, stop and dismiss;
// the IP694 channel list and the queue dialog with its refusals.
#include "bench_auto_fixture.h"

#include "ui/base/theme.h"
#include "core/tools/provisioning/bench/bench_recovery_guide.h"
#include "support/ui/widget_steps.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/bench_cockpit_cards.h"
#include "ui/tools/provisioning/bench/bench_troubleshooting_card.h"
#include "ui/tools/provisioning/bench/ip687_bench_auto_card.h"
#include "ui/tools/provisioning/bench/ip694_queue_channel_dialog.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"
#include "peers/provisioning/memory_pool_sweep.h"
#include "ui/widgets/busy_spinner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::BenchAutoFixture;
using test::BenchWindow;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// Gives null when the card has no button of that name, which the remove button's checks rely on,
// since that button comes and goes with the card's state. The other callers dereference the result
// directly, so the start and stop buttons must exist in each state they are asked for.
QPushButton *button(QWidget *card, const QString &name)
{
    return card->findChild<QPushButton *>(name);
}

// Absent, hidden and empty labels read the same: an empty string. Because a missing label is no
// crash, QTRY_COMPARE can poll this until the label appears.
QString shownLabelText(QWidget *within, const QString &name)
{
    // Visibility is asked relative to the window, so the answer depends on what is hidden between
    // the label and its window, not on whether the window itself is on screen.
    auto *label = within ? within->findChild<QLabel *>(name) : nullptr;
    return label && label->isVisibleTo(within->window()) ? label->text() : QString();
}

// The shown text of a label, links and all, as plain text.
QString plain(const QString &text)
{
    // Only the ampersand entity is decoded; another one, such as that for a less-than sign, would
    // stay in the result as written.
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The shown text with addresses, and the addresses that are links in it.
QString shownLinkText(QWidget *within, const QString &name)
{
    // A widget that is null, or one without such a text, ends as an empty string, so a caller may
    // poll before the widget exists.
    auto *text = within ? within->findChild<AvIpLinkText *>(name) : nullptr;
    if (!text || !text->isVisibleTo(within->window()))
        return QString();
    // Two lists are built in reading order: the addresses of the link widgets that exist, and
    // below it the addresses that the text itself contains.
    QStringList links;
    for (AvIpLink *link : text->findChildren<AvIpLink *>())
        links << link->address();
    QStringList expected;
    for (const AvIpLinkText::Piece &piece : AvIpLinkText::pieces(text->text()))
        if (piece.address)
            expected << piece.text;
    // On a mismatch the result is a diagnostic instead of the text, so the caller's comparison
    // fails and prints the links found. For "Units at factory IP A · B" the links must be exactly
    // A, B; a text without addresses, such as "Settling before next…", passes only with no link in
    // it.
    return links == expected ? text->text() : QStringLiteral("links %1 in: %2").arg(links.join(u','), text->text());
}

QString trackStatus(QWidget *card, const QString &track)
{
    // Both tracks name their label "trackStatus", so the search has to start at the track's own
    // widget. A track not found passes null on, which reads as an empty status.
    return shownLinkText(card->findChild<QWidget *>(track), QStringLiteral("trackStatus"));
}

// Whether every word of the status line asks for the theme's monospace face
// (which face the machine then draws is the font set-up's part).
bool statusDetailInMonospace(QWidget *card)
{
    auto *detail = card->findChild<AvIpLinkText *>(QStringLiteral("benchStatusDetail"));
    const QList<QLabel *> words = detail ? detail->findChildren<QLabel *>() : QList<QLabel *>();
    // The emptiness check is needed because all_of holds for an empty list: without it a missing
    // status line would count as monospace.
    return !words.isEmpty() &&
           std::all_of(words.cbegin(), words.cend(), [](QLabel *w) { return isMonospace(w->font()); });
}

// Reads the card's state from the "emphasis" property of its body; the values met below are idle,
// running and paused. Without a body, or before the property is set, the result is empty and
// matches none of them.
QString emphasis(Ip687BenchAutoCard *card)
{
    auto *box = card->body();
    return box ? box->property("emphasis").toString() : QString();
}

// Matches the whole text exactly and ignores visibility, so a hidden label counts too. That lets
// it work on a card that was never shown.
bool hasLabel(QWidget *within, const QString &text)
{
    const QList<QLabel *> labels = within->findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(), [&text](QLabel *l) { return l->text() == text; });
}

// The texts come back with their "• " prefix, so expected lists must carry it as well.
QStringList bulletsShown(QWidget *within)
{
    return test::labelTexts(within, QStringLiteral("troubleshootingBullet"));
}

} // namespace

// Each test puts units into the in-memory fixture, builds a controller from it, puts a card over
// that controller and then drives either the buttons or the controller. Bench work goes on in the
// event loop, so its results are polled with QTRY macros; a plain QVERIFY or QCOMPARE marks what
// must hold at once. Tests that start a bench stop it or let it pause before they return.
class TestBenchAutoCard : public QObject
{
    Q_OBJECT
private:
    // Made anew for each test and data row, so units, scan results and planned failures don't leak
    // from one to the next. A test's local controller and window are already destroyed when
    // cleanup resets it.
    std::unique_ptr<BenchAutoFixture> m_f;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_f = std::make_unique<BenchAutoFixture>(); }
    void cleanup() { m_f.reset(); }

    void startFollowTheTracksAndStop_data() { test::addBenchWindowRows(); }
    // Runs one full round of the encoder lane while the decoder lane finds nothing: idle, running,
    // waiting at the new address, settling, stopped. Only an encoder unit is put on the bench,
    // which is why the registry ends with one entry.
    void startFollowTheTracksAndStop()
    {
        QFETCH(QSize, window);
        // Declared before the window and so destroyed after it; the cards are built on a reference
        // to this controller.
        auto c = m_f->controller(test::pairBenchJob());
        BenchWindow w(window);
        auto *cards = w.hold(new BenchCockpitCards(*c));
        w.show();
        Ip687BenchAutoCard *card = cards->benchCard();
        QVERIFY(card->isVisible());
        QCOMPARE(emphasis(card), QStringLiteral("idle"));
        QCOMPARE(shownLinkText(card, QStringLiteral("benchSubtitle")),
                 QStringLiteral("Units at factory IP ") + m_f->factoryIp(DeviceRole::encoder) + QStringLiteral(" · ") +
                     m_f->factoryIp(DeviceRole::decoder));
        QCOMPARE(button(card, QStringLiteral("benchStartButton"))->text(), QStringLiteral("Start auto bench"));
        // With no run and no error there is nothing to stop or dismiss, so the second button
        // starts disabled.
        QVERIFY(!button(card, QStringLiteral("benchStopButton"))->isEnabled());

        // The unit is in place before the click, so the encoder lane has one to take as soon as it
        // looks at the factory address.
        m_f->putUnit(DeviceRole::encoder, QStringLiteral("00:11:22:33:44:01"));
        QTest::mouseClick(button(card, QStringLiteral("benchStartButton")), Qt::LeftButton);
        QTRY_VERIFY(c->bench().benchAutoActive());
        QTRY_COMPARE(emphasis(card), QStringLiteral("running"));
        QTRY_VERIFY(card->body()->findChild<BusySpinner *>(QStringLiteral("benchSpinner")));
        QVERIFY(!button(card, QStringLiteral("benchStartButton"))->isEnabled());
        QVERIFY(button(card, QStringLiteral("benchStopButton"))->isEnabled());

        // The encoder lane provisions its unit and waits at the new address; the decoder lane keeps watching.
        QTRY_VERIFY(c->bench().benchCooling(DeviceRole::encoder));
        // The awaited address is an optional that is dereferenced here, so the wait for the
        // cooling state has to come first. The address is read from the controller and not written
        // out, as the pool decides which one is assigned.
        const QString assigned = *c->bench().benchAwaitedIp(DeviceRole::encoder);
        QTRY_COMPARE(trackStatus(card, QStringLiteral("benchTrackEncoder")), assigned + QStringLiteral(" · waiting at new IP"));
        QTRY_COMPARE(trackStatus(card, QStringLiteral("benchTrackDecoder")),
                     QStringLiteral("Watching ") + m_f->factoryIp(DeviceRole::decoder));
        QTRY_COMPARE(shownLabelText(card, QStringLiteral("benchStatusHeadline")), QStringLiteral("Waiting for new IP"));
        QTRY_VERIFY(statusDetailInMonospace(card));
        w.screenshot(QStringLiteral("bench_auto_card_running_") + test::sizeName(window));

        // The unit answers at its new address: the lane settles before it takes the next one.
        m_f->takeUnits();
        // Together with takeUnits this plays the unit's move: it is gone from the factory address,
        // then alive at the assigned one. The lane leaves its waiting state on that answer.
        m_f->units().live = {assigned};
        QTRY_COMPARE(trackStatus(card, QStringLiteral("benchTrackEncoder")), QStringLiteral("Settling before next…"));

        QTest::mouseClick(button(card, QStringLiteral("benchStopButton")), Qt::LeftButton);
        QTRY_VERIFY(!c->bench().benchAutoActive());
        // An inactive bench can still have a lane finishing its step. Waiting until no role is
        // busy keeps such a step from running on while the test's locals are destroyed.
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
        QTRY_COMPARE(emphasis(card), QStringLiteral("idle"));
        QTRY_VERIFY(button(card, QStringLiteral("benchStartButton"))->isEnabled());
        QCOMPARE(c->job().registry.size(), 1);
    }

    // The same kind of read failure is run with two texts, since the headline depends on the text:
    // "Device not detected" is classed as a failed provisioning, while "socket closed" falls to
    // the general "Bench paused".
    void pauseShowsTheTroubleshootingAndResumeGoesOn_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QSize>("window");
        QTest::newRow("provision failed 800x600") << QStringLiteral("Device not detected") << QStringLiteral("Provisioning failed")
                                                  << QSize(800, 600);
        QTest::newRow("unknown 1920x1080") << QStringLiteral("socket closed") << QStringLiteral("Bench paused")
                                           << QSize(1920, 1080);
    }
    // Follows a pause from the failed read through the card's error display and the
    // troubleshooting card to a successful Resume. Resume is the start button under another label,
    // so the same button is clicked both times.
    void pauseShowsTheTroubleshootingAndResumeGoesOn()
    {
        QFETCH(QString, failure);
        QFETCH(QString, headline);
        QFETCH(QSize, window);
        auto c = m_f->controller(test::pairBenchJob());
        BenchWindow w(window);
        auto *cards = w.hold(new BenchCockpitCards(*c));
        w.show();
        Ip687BenchAutoCard *card = cards->benchCard();
        // The job starts without failed entries and without an error, so the troubleshooting card
        // must not exist yet; its later appearance is then due to the pause.
        QVERIFY(!cards->troubleshooting());

        // No MAC at the factory address: the lane reads the unit, and the read fails.
        m_f->units().factoryReadFails = failure;
        // The empty MAC is what forces the read: the failure planned above is only met when the
        // lane has to ask the unit for it.
        m_f->putUnit(DeviceRole::encoder, QString());
        QTest::mouseClick(button(card, QStringLiteral("benchStartButton")), Qt::LeftButton);
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::error);
        QTRY_COMPARE(emphasis(card), QStringLiteral("paused"));
        QCOMPARE(shownLabelText(card, QStringLiteral("benchStatusHeadline")), QStringLiteral("Paused — needs action"));
        QCOMPARE(shownLabelText(card, QStringLiteral("benchPausedNote")), QStringLiteral("Paused. Fix if needed, then Resume."));
        auto *details = card->body()->findChild<AvWizardExpandableSection *>(QStringLiteral("benchErrorDetails"));
        // The details must exist and start collapsed; the error text below is read from its label
        // regardless of that.
        QVERIFY(details && !details->isExpanded());
        // The lane puts its role in front of the unit's message, so "socket closed" shows as
        // "Encoder: socket closed". The same prefixed text is what gets classified.
        QCOMPARE(details->findChild<QLabel *>(QStringLiteral("benchErrorText"))->text(),
                 QStringLiteral("Encoder: ") + failure);
        // No failed registry entry: nothing to remove.
        QVERIFY(!button(card, QStringLiteral("benchRemoveFailedButton")));
        QCOMPARE(button(card, QStringLiteral("benchStartButton"))->text(), QStringLiteral("Resume auto bench"));
        QVERIFY(button(card, QStringLiteral("benchStartButton"))->isEnabled());
        QTRY_VERIFY(cards->troubleshooting());
        QVERIFY(hasLabel(cards->troubleshooting(), headline));
        QVERIFY(cards->troubleshooting()->isExpanded());
        QCOMPARE(bulletsShown(cards->troubleshooting()),
                 [&] {
                     QStringList out;
                     // The expected bullets go through the same classifier and guide as the live
                     // error, so this checks that the card shows the bullets of the current
                     // error's class. The wording itself is pinned in
                     // troubleshootingBulletsByClass.
                     for (const QString &b : BenchRecoveryGuide::bulletsFor(BenchErrorClassifier::classify(c->bench().benchAutoError())))
                         out << QStringLiteral("• ") + b;
                     return out;
                 }());
        details->setExpanded(true);
        w.screenshot(QStringLiteral("bench_auto_card_paused_") + test::sizeName(window));

        // The unit can be read now: Resume provisions it.
        m_f->units().factoryReadFails.reset();
        // Now the unit carries a MAC and the planned read failure is gone, so the resumed lane can
        // get through.
        m_f->putUnit(DeviceRole::encoder, QStringLiteral("00:11:22:33:44:01"));
        QTest::mouseClick(button(card, QStringLiteral("benchStartButton")), Qt::LeftButton);
        QTRY_VERIFY(c->bench().benchAutoActive());
        // One entry, not two: the failed read before the pause left nothing in the registry.
        QTRY_COMPARE(c->job().registry.size(), 1);
        QTRY_VERIFY(!cards->troubleshooting());
        QTest::mouseClick(button(card, QStringLiteral("benchStopButton")), Qt::LeftButton);
        QTRY_VERIFY(!c->bench().benchAutoActive());
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    // Starting the bench takes precedence over a running pool sweep: the sweep is cancelled and a
    // message tells the user.
    void startingOverASweepSaysSo()
    {
        auto c = m_f->controller(test::pairBenchJob());
        BenchWindow w(QSize(800, 600));
        auto *card = w.hold(new Ip687BenchAutoCard(*c));
        w.show();
        // Holds the sweep open so that it cannot finish by itself; otherwise it might be over
        // before the click and there would be nothing to cancel.
        m_f->wizard().poolSweeps().hold = true;
        QCoro::Task<void> sweep = c->sweep().startPoolSubnetSweep();
        QTRY_VERIFY(c->sweep().isPoolSweepRunning());
        QTRY_VERIFY(button(card, QStringLiteral("benchStartButton"))->isEnabled());
        QTest::mouseClick(button(card, QStringLiteral("benchStartButton")), Qt::LeftButton);
        // Checked without polling: when the click returns, the bench must already be active and
        // the sweep already cancelled. Only the message below may take a moment.
        QVERIFY(c->bench().benchAutoActive());
        QVERIFY(!c->sweep().isPoolSweepRunning());
        QTRY_VERIFY(test::shownMessages(w.window()).contains(QStringLiteral("Scan cancelled — auto bench starting.")));
        c->bench().stopBenchAuto();
        // The cancelled sweep's coroutine still has to run to its end, and it works on the
        // controller, so it is awaited before the controller goes out of scope.
        test::waitTask(std::move(sweep));
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    // While the bench is paused the stop button becomes "Dismiss": it clears the error and brings
    // the phase back to idle, after which it is a disabled "Stop" again.
    void dismissClearsAPausedBench()
    {
        auto c = m_f->controller(test::pairBenchJob());
        BenchWindow w(QSize(800, 600));
        auto *card = w.hold(new Ip687BenchAutoCard(*c));
        w.show();
        m_f->units().factoryReadFails = QStringLiteral("socket closed");
        m_f->putUnit(DeviceRole::decoder, QString());
        // A true result would mean the start was refused. The failure of the unit comes later,
        // through the phase.
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::error);
        QTRY_VERIFY(!c->bench().benchAutoActive());
        QTRY_COMPARE(button(card, QStringLiteral("benchStopButton"))->text(), QStringLiteral("Dismiss"));
        QVERIFY(button(card, QStringLiteral("benchStopButton"))->isEnabled());
        QTest::mouseClick(button(card, QStringLiteral("benchStopButton")), Qt::LeftButton);
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
        QVERIFY(!c->bench().benchAutoError());
        QTRY_VERIFY(!card->body()->findChild<QWidget *>(QStringLiteral("benchPausedError")));
        QTRY_COMPARE(button(card, QStringLiteral("benchStopButton"))->text(), QStringLiteral("Stop"));
        QVERIFY(!button(card, QStringLiteral("benchStopButton"))->isEnabled());
    }

    // A failed registry entry and a bench error each bring up the troubleshooting card on their
    // own, so it goes away only when both are gone. The test removes them one after the other.
    void aFailedEntryCanBeRemovedFromThePausedCard()
    {
        ProvisionJob job = test::pairBenchJob();
        // The failed entry is a decoder while the pause below comes from the encoder lane; the
        // remove button appears although the roles differ.
        job.registry = {test::registryEntry(7, DeviceRole::decoder, ProvisioningStatus::failed, QStringLiteral("10.8.1.10"))};
        auto c = m_f->controller(job);
        BenchWindow w(QSize(800, 600));
        auto *cards = w.hold(new BenchCockpitCards(*c));
        w.show();
        // A failed entry alone already shows the troubleshooting card.
        QVERIFY(cards->troubleshooting());
        m_f->units().factoryReadFails = QStringLiteral("socket closed");
        m_f->putUnit(DeviceRole::encoder, QString());
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::error);
        Ip687BenchAutoCard *card = cards->benchCard();
        QTRY_VERIFY(button(card, QStringLiteral("benchRemoveFailedButton")));
        QVERIFY(button(card, QStringLiteral("benchRemoveFailedButton"))->isEnabled());
        QTest::mouseClick(button(card, QStringLiteral("benchRemoveFailedButton")), Qt::LeftButton);
        QTRY_VERIFY(c->job().registry.isEmpty());
        QTRY_VERIFY(!button(card, QStringLiteral("benchRemoveFailedButton")));
        // Removing the entry does not end the pause. The error has to be cleared too before the
        // card can disappear.
        c->bench().clearBenchAutoError();
        QTRY_VERIFY(!cards->troubleshooting());
    }

    // Pins the exact headline and bullets for four outcomes of the classifier. The role prefix is
    // no obstacle: "Encoder: IP pool exhausted" still counts as a full pool.
    void troubleshootingBulletsByClass_data()
    {
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QStringList>("bullets");
        QTest::newRow("provision failed") << std::optional<QString>(QStringLiteral("Decoder: LAN apply rejected"))
                                          << QStringLiteral("Provisioning failed")
                                          << QStringList{QStringLiteral("• Check that unit’s cable and state."),
                                                         QStringLiteral("• Resume retries that role.")};
        QTest::newRow("silent at new IP") << std::optional<QString>(QStringLiteral("Unit silent at new IP (10.8.0.10)"))
                                          << QStringLiteral("Unit silent at new IP")
                                          << QStringList{QStringLiteral("• Scan the subnet — factory IP, new IP, or offline?"),
                                                         QStringLiteral("• Resume when that unit is clear.")};
        QTest::newRow("pool full") << std::optional<QString>(QStringLiteral("Encoder: IP pool exhausted"))
                                   << QStringLiteral("IP pool full")
                                   << QStringList{QStringLiteral("• Remove failed registry rows to free addresses."),
                                                  QStringLiteral("• Widen pools in Setup if needed.")};
        // An empty optional stands for no error text at all, which gets the general headline and
        // bullets.
        QTest::newRow("no text") << std::optional<QString>() << QStringLiteral("Bench paused")
                                 << QStringList{QStringLiteral("• Check Error details and a subnet scan."),
                                                QStringLiteral("• Resume to continue.")};
    }
    void troubleshootingBulletsByClass()
    {
        QFETCH(std::optional<QString>, error);
        QFETCH(QString, headline);
        QFETCH(QStringList, bullets);
        // Built straight from a job and an error, without controller or window. It is never shown,
        // so the checks look at its content only.
        BenchTroubleshootingCard card(test::pairBenchJob(), error);
        QVERIFY(card.isExpanded());
        QCOMPARE(bulletsShown(&card), bullets);
        QVERIFY(hasLabel(&card, headline));
    }

    // A provisioning run outside the bench blocks the bench start as well, and the spinner shows
    // that something is busy.
    void aRunInProgressDisablesStartWithASpinner()
    {
        auto c = m_f->controller(test::pairBenchJob());
        // Set before the card is built, so the very first state the card shows is already the
        // blocked one and no polling is needed.
        Access::setRunning(*c, true);
        BenchWindow w(QSize(800, 600));
        auto *card = w.hold(new Ip687BenchAutoCard(*c));
        w.show();
        QVERIFY(!button(card, QStringLiteral("benchStartButton"))->isEnabled());
        QVERIFY(card->body()->findChild<BusySpinner *>(QStringLiteral("benchSpinner")));
        Access::setRunning(*c, false);
    }

    void channelListAndQueueDialog_data() { test::addBenchWindowRows(); }
    // Covers the bench variant that discovers channels by scan instead of watching two factory
    // addresses, then the dialog that queues channel ids by hand. The dialog is tried with an
    // incomplete id, a MAC, a duplicate and a valid id, in that order, and the queue grows from
    // step to step.
    void channelListAndQueueDialog()
    {
        QFETCH(QSize, window);
        auto c = m_f->controller(test::channelBenchJob());
        QVERIFY(c->bench().usesIp694MacBench());
        BenchWindow w(window);
        auto *card = w.hold(new Ip687BenchAutoCard(*c));
        w.show();
        QVERIFY(shownLabelText(card, QStringLiteral("channelHint")).startsWith(QStringLiteral("Start auto bench to discover channels")));
        QCOMPARE(shownLinkText(card, QStringLiteral("benchSubtitle")),
                 QStringLiteral("Looking for units at factory IP ") + c->job().factoryIpFor(DeviceRole::decoder));

        // A scan finds a decoder channel and an encoder channel.
        ip694::Ip694ScanCandidate decoder;
        // No device type is set here, and the candidate counts as a decoder; the encoder below
        // sets one.
        decoder.channelId = QStringLiteral("2e-a4-7b-01-d5-16-00-00");
        ip694::Ip694ScanCandidate encoder;
        encoder.channelId = QStringLiteral("2e-a4-7b-01-d5-17-01-00");
        encoder.deviceType = 23;
        m_f->units().scan = {decoder, encoder};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_COMPARE(c->ip694Bench().ip694LastScan().size(), 2);
        QTRY_COMPARE(shownLabelText(card, QStringLiteral("channelCount")), QStringLiteral("Channels (2)"));
        // The chips are told apart from the card's other labels by carrying the "decoderChannel"
        // property at all; its value then gives the role. The expected true, false follows the
        // order of the scan.
        QList<bool> decoders;
        for (QLabel *chip : card->body()->findChildren<QLabel *>())
            if (chip->property("decoderChannel").isValid())
                decoders << chip->property("decoderChannel").toBool();
        QCOMPARE(decoders, (QList<bool>{true, false}));
        // This bench has no IP694 client: the first decoder's provision fails and the bench pauses, so
        // nothing takes the ids queued below.
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::error);

        auto *dialog = new Ip694QueueChannelDialog(c->ip694Bench(), w.window());
        // The dialog frees itself on close, so the raw pointer must not be used after the last
        // Enter; a QPointer watches for that moment.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Text is typed into the field at once, so the dialog has to put the focus there by
        // itself.
        QTRY_VERIFY(dialog->field()->hasFocus());
        QVERIFY(!dialog->errorLabel()->isVisible());

        // A refused id stays in the field with the controller's message under it.
        QTest::keyClicks(dialog->field(), QStringLiteral("2e-a4-7b"));
        QTest::mouseClick(dialog->queueButton(), Qt::LeftButton);
        QCOMPARE(dialog->field()->text(), QStringLiteral("2e-a4-7b"));
        QVERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Need 8-octet channel id (e.g. 2e-a4-7b-01-d5-16-00-00)"));

        // A MAC is queued as its decoder channel; the dialog stays open for the next id.
        dialog->field()->clear();
        // Twelve hex digits become a channel id by lower-casing, splitting into six octets and
        // adding 00-00: 2EA47B01D599 gives 2e-a4-7b-01-d5-99-00-00.
        QTest::keyClicks(dialog->field(), QStringLiteral("2EA47B01D599"));
        QTest::mouseClick(dialog->queueButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->field()->text().isEmpty());
        QCOMPARE(c->ip694Bench().ip694ManualChannelQueue(), QStringList{QStringLiteral("2e-a4-7b-01-d5-99-00-00")});
        QTRY_VERIFY(dialog->queuedLine()->isVisible());
        QCOMPARE(dialog->queuedLine()->text(), QStringLiteral("Queued: 2e-a4-7b-01-d5-99-00-00"));
        // The card's line carries markup, so it is reduced to plain text before the comparison.
        QTRY_COMPARE(plain(shownLabelText(card, QStringLiteral("manualQueueLine"))),
                     QStringLiteral("Manual queue: 2e-a4-7b-01-d5-99-00-00"));

        // The same id again is refused.
        QTest::keyClicks(dialog->field(), QStringLiteral("2e-a4-7b-01-d5-99-00-00"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // Enter closes the dialog only when the id is accepted; after a refusal it stays open with
        // the message.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->errorLabel()->text(),
                 QStringLiteral("Channel 2e-a4-7b-01-d5-99-00-00 already queued or provisioned"));
        w.screenshot(QStringLiteral("bench_auto_card_ip694_") + test::sizeName(window));
        test::saveScreenshot(dialog, QStringLiteral("bench_auto_queue_dialog_") + test::sizeName(window));

        // Enter on an id that is taken queues it and closes the dialog.
        QPointer<Ip694QueueChannelDialog> open(dialog);
        // The refused duplicate is still in the field and would otherwise run together with the
        // next id.
        dialog->field()->clear();
        QTest::keyClicks(dialog->field(), QStringLiteral("2e-a4-7b-01-d5-98-00-00"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTRY_VERIFY(!open);
        // The two are the ids with 99 and 98; the incomplete id and the duplicate added nothing.
        QCOMPARE(c->ip694Bench().ip694ManualChannelQueueLength(), 2);
        c->bench().stopBenchAuto();
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    // Opens the dialog through its coroutine, which is to finish once the dialog is closed.
    void theDialogClearsTheQueueAndEndsItsTaskOnClose()
    {
        auto c = m_f->controller(test::channelBenchJob());
        // One id is queued beforehand so that there is something to clear when the dialog opens.
        QVERIFY(c->ip694Bench().queueIp694ManualChannel(QStringLiteral("2e-a4-7b-01-d5-16-00-00")));
        BenchWindow w(QSize(800, 600));
        w.show();
        QCoro::Task<void> shown = showIp694QueueChannelDialog(w.window(), c->ip694Bench());
        auto *dialog = test::shownWindow<Ip694QueueChannelDialog>(QStringLiteral("ip694QueueChannelDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->clearButton()->isVisible());
        QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
        QCOMPARE(c->ip694Bench().ip694ManualChannelQueueLength(), 0);
        QTRY_VERIFY(!dialog->queuedLine()->isVisible());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Awaiting before the close click would wait for a dialog nobody closes, so this has to
        // come last.
        test::waitTask(std::move(shown));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBenchAutoCard)
#include "tst_bench_auto_card.moc"
