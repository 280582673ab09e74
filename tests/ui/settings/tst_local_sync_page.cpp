// Two application instances in one process, each with its main window and
// its sync page: one sends its device list to the other over loopback, the
// other confirms or declines, the sender follows the progress or cancels.
// Runs in a network namespace of its own: the pages' discovery scans
// broadcast while they are open, and must reach no real network.
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/sync/sync_receive_server.h"
#include "core/sync/sync_sender.h"
#include "support/device_maps.h"
#include "support/full_disk.h"
#include "support/test_env.h"
#include "support/ui/message_wait.h"
#include "support/ui/text_fit.h"
#include "ui/home/home_fixture.h"
#include "ui/settings/local_sync_confirm_dialog.h"
#include "ui/settings/local_sync_page.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QCryptographicHash>
#include <QProgressBar>
#include <QListWidget>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

// Upper limit of each wait for the pages, servers and replies; a wait returns as soon as its
// condition holds.
constexpr int kSyncWait_ms = 15000;

// Port 0 lets the system choose a free port. The probe closes when it goes out of scope, which
// releases the number for the page to listen on.
quint16 freeAnyPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0);
    return probe.serverPort();
}

// The sorted tags of a device list, so that tests compare what it holds and not its order.
QStringList tags(const DeviceData &store)
{
    QStringList out;
    for (const DeviceItem &d : store.allDevices)
        out << d.tag.get();
    out.sort();
    return out;
}

// Calls its action when the widget it watches is first shown.
class FillsTheDiskOnShow : public QObject
{
public:
    explicit FillsTheDiskOnShow(std::function<void()> action) : m_action(std::move(action)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The action is moved out before it is called, so it runs once even if it makes the widget
        // show again.
        if (event->type() == QEvent::Show && m_action)
            std::exchange(m_action, nullptr)();
        // The event goes on to the widget, which is shown as usual after the action has run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// One instance: its home window and its sync page, with every message the page showed.
struct Side {
    // Declared first and so destroyed last: the spy goes before the window whose page it watches.
    test::HomeFixture fixture;
    // Owned by the window, not by this struct. It is null until open() and is not updated when the
    // page is popped; tests that close the page go on through the fixture.
    LocalSyncPage *page = nullptr;
    std::unique_ptr<QSignalSpy> messages;

    // Call it after the fixture's devices are stored, so that the page opens on them. The spy is
    // attached before the wait for the IP address, so messages shown during that wait are kept as
    // well.
    bool open()
    {
        if (!fixture.showHome())
            return false;
        page = qobject_cast<LocalSyncPage *>(fixture.navigator()->pushNamed(QStringLiteral("/LocalSyncPage")));
        if (!page)
            return false;
        messages = std::make_unique<QSignalSpy>(page, &LocalSyncPage::messageShown);
        return QTest::qWaitFor([this] { return !page->ipLoading(); }, kSyncWait_ms);
    }
    // Searches below the page. The confirm dialog is looked up from the window instead, in
    // waitDialog().
    template <typename T>
    T *child(const char *name) const
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    // Replaces the field's content with real key presses, as a user would. An empty text leaves
    // the field cleared.
    void type(const char *field, const QString &text) const
    {
        auto *edit = child<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void click(const char *button) const { QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton); }
    // Waits until a message with exactly this text has been shown. It searches all messages since
    // open(), so one that came before the call counts too.
    bool saw(const QString &text) const
    {
        return QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &args : *messages)
                    if (args.at(0).toString() == text)
                        return true;
                return false;
            },
            kSyncWait_ms);
    }
    // The lookup is repeated on each round because the dialog does not exist until a request
    // arrives. The wait runs the event loop, which both instances share, so sender and receiver go
    // on working meanwhile.
    LocalSyncConfirmDialog *waitDialog() const
    {
        LocalSyncConfirmDialog *dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = page->window()->findChild<LocalSyncConfirmDialog *>();
                return dialog && dialog->isVisible();
            },
            kSyncWait_ms);
        return dialog;
    }
    void shot(const QString &name) { test::saveScreenshot(fixture.window(), name); }
    // The token as the server holds it, without the grouping the page shows; empty when the server
    // has none.
    QString syncToken() { return fixture.context().syncReceiver().token().value_or(QString()); }
};

} // namespace

// A sends and B receives, each with its own store, server and page, in one thread. Most tests call
// receiveOnB(), send, answer the dialog in B's window, then compare messages, reply and stored
// data. Some send from A's page; those that need special records or images call sendConfigTo()
// directly. Every wait must run the event loop, or neither side moves.
class TestLocalSyncPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<Side> m_a; // sends
    std::unique_ptr<Side> m_b; // receives
    // Set by receiveOnB(); 0 until then.
    quint16 m_port = 0;

    // B receives on a free port; A is told where and with which token.
    bool receiveOnB()
    {
        m_port = freeAnyPort();
        m_b->type("portField", QString::number(m_port));
        m_b->click("receiveToggle");
        // B must be receiving before the next lines, because they read the token from the label it
        // then shows.
        if (!QTest::qWaitFor([this] { return m_b->page->receiving(); }, kSyncWait_ms))
            return false;
        m_a->type("recipientIpField", QStringLiteral("127.0.0.1"));
        m_a->type("portField", QString::number(m_port));
        // Takes what follows the first ": ", so "Sync token: ..." gives the token in its groups of
        // four. Sends from A's page thus also test that a token typed as shown is accepted.
        m_a->type("tokenField", m_b->child<QLabel>("syncTokenChip")->text().section(QStringLiteral(": "), 1));
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing but loopback may be up: the namespace ctest runs this test in.
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
            // Interfaces that are down do not matter, as nothing can be broadcast on them.
            if (!iface.flags().testFlag(QNetworkInterface::IsLoopBack) && iface.flags().testFlag(QNetworkInterface::IsUp))
                QSKIP("needs a network namespace of its own (ctest runs it in one); the pages would broadcast on this network");
        }
    }
    // Runs before each test and each data row, so changes to a store or server do not carry over.
    void init()
    {
        m_a = std::make_unique<Side>();
        m_b = std::make_unique<Side>();
        m_a->fixture.store({test::homeRecord(1, "Rack", "719", 719, 0, "10.0.0.1"),
                            test::homeRecord(2, "Desk", "719", 719, 1, "10.0.0.2")});
        m_b->fixture.store({test::homeRecord(7, "Wall", "719", 719, 0, "10.0.0.9")});
        QVERIFY(m_a->open());
        QVERIFY(m_b->open());
    }
    void cleanup()
    {
        // Dropped here and not left to the next init(): an assignment there would build the new
        // instance while the old one still exists.
        m_a.reset();
        m_b.reset();
    }

    void openingStartsNoReceiverAndClosingStopsIt()
    {
        // The server belongs to the application context, not to the page, so this reference can
        // still be used after the page is popped.
        sync::SyncReceiveServer &server = m_b->fixture.context().syncReceiver();
        QVERIFY(!server.isRunning());
        QCOMPARE(m_b->child<QPushButton>("receiveToggle")->text(), QStringLiteral("Start receiving"));
        // The picture is taken after the first scan, when the page is no longer in its opening
        // state.
        QTRY_VERIFY_WITH_TIMEOUT(m_a->page->firstScanDone(), kSyncWait_ms);
        m_b->shot(QStringLiteral("local_sync_idle"));

        QVERIFY(receiveOnB());
        // "ui" marks a receiver started from this page; one started for MCP carries "mcp", as in
        // the next test.
        QCOMPARE(server.owner(), std::optional<QString>(QStringLiteral("ui")));
        QCOMPARE(server.port(), std::optional<int>(m_port));
        QCOMPARE(m_b->child<QPushButton>("receiveToggle")->text(), QStringLiteral("Stop receiving"));
        QVERIFY(m_b->page->buildSyncDiagnostics().contains(QStringLiteral("receive_owner: ui port: %1").arg(m_port)));
        // The token shows in groups of four; its button copies it whole.
        QCOMPARE(m_b->child<QLabel>("syncTokenChip")->text(),
                 QStringLiteral("Sync token: ") + sync::groupedSyncToken(m_b->syncToken()));
        m_b->click("copyTokenButton");
        // The copied text is compared with the server's own token, so grouping added for display
        // would fail here.
        QCOMPARE(QGuiApplication::clipboard()->text(), m_b->syncToken());
        // Measured once the page has laid out the token it now shows.
        test::settle(m_b->page);
        KELZO_VERIFY_TEXT_FITS(m_b->page);
        m_b->shot(QStringLiteral("local_sync_receiving"));

        // Stop and start again: a new start has a new token.
        const QString firstToken = m_b->syncToken();
        m_b->click("receiveToggle");
        QVERIFY(m_b->saw(QStringLiteral("Receiving stopped.")));
        QVERIFY(!server.isRunning());
        m_b->click("receiveToggle");
        // Waits for the server before comparing tokens: without a token syncToken() is empty,
        // which would also differ from the first one and prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(server.isRunning(), kSyncWait_ms);
        QVERIFY(m_b->syncToken() != firstToken);

        QVERIFY(m_b->fixture.navigator()->maybePop());
        // Closing the page must stop a receiver it started. This is polled, so the stop need not
        // be complete when maybePop() returns.
        QTRY_VERIFY_WITH_TIMEOUT(!server.isRunning(), kSyncWait_ms);
    }

    void agentOwnedReceiverIsLeftAlone()
    {
        sync::SyncReceiveServer &server = m_b->fixture.context().syncReceiver();
        // Closes the page that init() opened. The page under test has to open while the receiver
        // is already running for another owner.
        QVERIFY(m_b->fixture.navigator()->maybePop());
        // The server needs a handler to start; no request is sent in this test, so a default
        // outcome will do.
        const auto handler = [](SyncRequestPayload) -> QCoro::Task<SyncReceiveOutcome> { co_return SyncReceiveOutcome{}; };
        // Port 0 leaves the choice to the system; server.port() then gives the real number, which
        // the note below must show.
        QVERIFY(server.start(0, handler, nullptr, QStringLiteral("mcp")));
        auto *page = qobject_cast<LocalSyncPage *>(m_b->fixture.navigator()->pushNamed(QStringLiteral("/LocalSyncPage")));
        // receiving() speaks of this page's own receiver, so it stays false although the server
        // runs.
        QVERIFY(page && page->mcpOwnsReceive() && !page->receiving());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("receiveToggle"))->isEnabled());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("mcpNote"))->text(),
                 QStringLiteral("Receive is active via MCP on port %1. Stop it with sync_receive_stop before starting from this page.")
                     .arg(*server.port()));
        // The counterpart of the test above: closing the page must not stop a receiver it does not
        // own. The server is then still there for its owner to stop by name.
        QVERIFY(m_b->fixture.navigator()->maybePop());
        QCOMPARE(server.owner(), std::optional<QString>(QStringLiteral("mcp")));
        QVERIFY(server.stop(QStringLiteral("mcp")));
    }

    void sendRefusedWithReason_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        // Index in the scope combo: 0 sends all devices, 2 sends a selection, which is empty here.
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("message");
        const QString token = QStringLiteral("t");
        // Recipient, port, selection and token are all wrong at once, and the message names the
        // recipient: that check comes first. The other rows have one fault each.
        QTest::newRow("no recipient, checked first") << "" << "0" << 2 << "" << "Enter recipient IP address.";
        QTest::newRow("port 0") << "10.1.1.1" << "0" << 0 << token << "Invalid port.";
        // The largest valid port is 65535, so this is the first number above the range, as 0 is
        // the first below it.
        QTest::newRow("port 65536") << "10.1.1.1" << "65536" << 0 << token << "Invalid port.";
        QTest::newRow("port not a number") << "10.1.1.1" << "80x" << 0 << token << "Invalid port.";
        QTest::newRow("empty selection") << "10.1.1.1" << "8081" << 2 << token << "No devices selected to send.";
        QTest::newRow("no token") << "10.1.1.1" << "8081" << 0 << ""
                                  << "Enter the receiver's sync token (shown on the receiving device while it receives).";
    }
    void sendRefusedWithReason()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(int, scope);
        QFETCH(QString, token);
        QFETCH(QString, message);
        m_a->child<QComboBox>("scopeCombo")->setCurrentIndex(scope);
        m_a->type("recipientIpField", ip);
        m_a->type("portField", port);
        m_a->type("tokenField", token);
        m_a->click("sendButton");
        QVERIFY(m_a->saw(message));
        // Refused before anything is sent, so the page does not enter its sending state. No
        // receiver runs in this test.
        QVERIFY(!m_a->page->sending());
    }

    void sendConfirmedOrDeclined_data()
    {
        QTest::addColumn<bool>("apply");
        QTest::addColumn<QStringList>("tagsAfter");
        QTest::addColumn<QString>("senderSees");
        QTest::addColumn<QString>("receiverSees");
        QTest::addColumn<QString>("receiverSummary");
        // B starts with Wall and gets Rack and Desk, so 1 + 2 = 3 devices are left and the two new
        // ones count as added.
        QTest::newRow("apply") << true << QStringList{"Desk", "Rack", "Wall"} << "Config applied on 127.0.0.1: 2 devices added."
                               << "Sync applied: 2 devices added." << "All devices (3)";
        // The same request with the other answer: B's list and its summary stay at one device.
        QTest::newRow("discard") << false << QStringList{"Wall"} << "Receiver discarded the sync."
                                 << "Incoming sync discarded." << "All devices (1)";
    }
    void sendConfirmedOrDeclined()
    {
        QFETCH(bool, apply);
        QFETCH(QStringList, tagsAfter);
        QFETCH(QString, senderSees);
        QFETCH(QString, receiverSees);
        QFETCH(QString, receiverSummary);
        // The state before the sync, so the check at the end shows a real change in the "apply"
        // row.
        QCOMPARE(m_b->child<QLabel>("scopeSummary")->text(), QStringLiteral("All devices (1)"));
        QVERIFY(receiveOnB());
        m_a->click("sendButton");
        LocalSyncConfirmDialog *dialog = m_b->waitDialog();
        QVERIFY(dialog);
        const QString text = dialog->findChild<QLabel *>(QStringLiteral("incomingSyncText"))->text();
        // Compared by its beginning: the count-down follows, and its number depends on when the
        // text is read.
        QVERIFY2(text.startsWith(QStringLiteral("Another device is sending 2 devices to this device.\n\n"
                                                "Operation: Add & update, keep others\n\nRack, Desk\n\nApply these changes?")),
                 qPrintable(text));
        // The receiver has not answered yet, so A's request is still open. That makes this the
        // moment to check the button and the spinner.
        QVERIFY(m_a->page->sending());
        QVERIFY(!m_a->child<QPushButton>("sendButton")->isEnabled());
        QVERIFY(m_a->child<QWidget>("sendSpinner")->isVisible());
        m_b->shot(QStringLiteral("local_sync_incoming"));
        test::saveScreenshot(dialog, QStringLiteral("local_sync_incoming_dialog"));
        m_a->shot(QStringLiteral("local_sync_sending"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(apply ? QStringLiteral("applyButton") : QStringLiteral("discardButton")),
                          Qt::LeftButton);
        QVERIFY(m_a->saw(senderSees));
        // Each side shows its own message, and not necessarily at the same moment. B's is awaited
        // before its devices are read.
        QVERIFY(m_b->saw(receiverSees));
        QCOMPARE(tags(m_b->fixture.devices()), tagsAfter);
        // What the receiver would send now counts what came.
        QCOMPARE(m_b->child<QLabel>("scopeSummary")->text(), receiverSummary);
        QVERIFY(!m_a->page->sending());
        QVERIFY(m_a->child<QPushButton>("sendButton")->isEnabled());
        QVERIFY(!m_a->child<QWidget>("sendSpinner")->isVisible());
        // The row's name goes into the file name, so the second row does not overwrite the first
        // one's pictures.
        m_a->shot(QStringLiteral("local_sync_sent_") + QTest::currentDataTag());
        m_b->shot(QStringLiteral("local_sync_received_") + QTest::currentDataTag());
    }

    // The request is on its way while the receiver asks: the sender sees the
    // upload done and can still give up waiting.
    void cancelWhileReceiverAsks()
    {
        QVERIFY(receiveOnB());
        m_a->click("sendButton");
        LocalSyncConfirmDialog *dialog = m_b->waitDialog();
        QVERIFY(dialog);
        auto *bar = m_a->child<QProgressBar>("sendProgressBar");
        // The whole request has gone out though nobody has answered: the bar shows the upload, not
        // the decision.
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), kSyncWait_ms);
        QVERIFY(m_a->child<QLabel>("sendProgressLabel")->text().endsWith(QStringLiteral(" MB")));
        // Sent, it says what it waits for.
        QVERIFY(m_a->child<QLabel>("sendWaitLabel")->isVisible());
        QVERIFY(m_a->child<QLabel>("sendWaitLabel")->text().contains(QStringLiteral("other device to confirm")));
        // Once the page has laid out the lines it just showed.
        QTRY_VERIFY2(test::clippedTexts(m_a->fixture.window()).isEmpty(),
                     qPrintable(test::clippedTexts(m_a->fixture.window()).join(QLatin1Char('\n'))));
        QVERIFY(m_a->child<QPushButton>("cancelSendButton")->isVisible());
        m_a->shot(QStringLiteral("local_sync_send_progress"));
        // Cancelled with the upload complete, while just the answer is missing.
        m_a->click("cancelSendButton");
        QVERIFY(m_a->saw(QStringLiteral("Send cancelled.")));
        QVERIFY(!m_a->page->sending());
        // B's dialog stays open after A gives up, and its user still ends it. Discarding keeps B's
        // list as it was.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("discardButton")), Qt::LeftButton);
        QVERIFY(m_b->saw(QStringLiteral("Incoming sync discarded.")));
        QCOMPARE(tags(m_b->fixture.devices()), QStringList{"Wall"});
    }

    // The receiving page closes while it asks: the question goes with it,
    // nothing is applied and the receiver it ran is stopped.
    void receiverClosesWhileAsking()
    {
        QVERIFY(receiveOnB());
        m_a->click("sendButton");
        // A QPointer turns null when the dialog is deleted. The wait below relies on that; a plain
        // pointer would be left dangling.
        QPointer<LocalSyncConfirmDialog> dialog = m_b->waitDialog();
        QVERIFY(dialog);
        QVERIFY(m_b->fixture.navigator()->maybePop());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, kSyncWait_ms);
        // A must not wait on for an answer that can no longer come.
        QTRY_VERIFY_WITH_TIMEOUT(!m_a->page->sending(), kSyncWait_ms);
        // The sender learns that nothing was applied: the receiver went away.
        const QString told = m_a->messages->last().at(0).toString();
        // Two endings are accepted: an answer that says the sync was discarded, or a send that
        // ended in an error. Neither may claim that something was applied.
        QVERIFY2(told == QStringLiteral("Receiver discarded the sync.") || told.startsWith(QStringLiteral("Send failed: ")), qPrintable(told));
        QVERIFY(!m_b->fixture.context().syncReceiver().isRunning());
        QCOMPARE(tags(m_b->fixture.devices()), QStringList{"Wall"});
    }

    // A wrong token never reaches the receiving user; the sender is told the
    // token did not match until it dismisses the message.
    void wrongTokenNeverReachesTheUser()
    {
        QVERIFY(receiveOnB());
        // Overwrites the right token that receiveOnB() typed; address and port stay valid, so the
        // token is the one reason for a refusal.
        m_a->type("tokenField", QStringLiteral("not-the-token"));
        m_a->click("sendButton");
        const QString told = QStringLiteral("Send failed: the sync token did not match. Type the token the receiving device "
                                            "shows under “Receive on this device” and send again.");
        QVERIFY(m_a->saw(told));
        // Checked after A has its refusal, when the request is already settled; an earlier look
        // could miss a dialog still to come.
        QVERIFY(!m_b->page->window()->findChild<LocalSyncConfirmDialog *>());
        QVERIFY(test::outlastATimedNote());
        // Looked up after that wait, so a message that went away by itself would be missing here.
        // The next click must then remove it.
        QWidget *bar = pageMessageBar(m_a->page);
        QVERIFY(bar);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("messageText"))->text(), told);
        KELZO_VERIFY_TEXT_FITS(bar);
        m_a->shot(QStringLiteral("local_sync_token_refused"));
        QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("dismissButton")), Qt::LeftButton);
        QVERIFY(!pageMessageBar(m_a->page));
    }

    // Every record unreadable: nothing is applied, and of the images the sync
    // brought only the one this device already held stays.
    void failedApplyRemovesOnlyTheImagesItBrought()
    {
        QVERIFY(receiveOnB());
        layout::LayoutImageStore &images = m_b->fixture.context().layoutImages();
        // The GIF signature with filler. The differing last letter gives the two pictures
        // different hashes, so the store keeps them apart.
        const QByteArray held = QByteArray("GIF89a") + QByteArray(300, 'h');
        const QByteArray fresh = QByteArray("GIF89a") + QByteArray(300, 'f');
        QVERIFY(images.putLocalBytes(held, QStringLiteral("gif")));
        // The lowercase hex SHA-256 of the bytes. It serves as the key of an asset in the request
        // and, after "kv2local:", as the store's reference.
        const auto hash = [](const QByteArray &bytes) {
            return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        };
        const auto asset = [](const QByteArray &bytes) {
            return Json{{"contentType", "image/gif"}, {"encoding", "base64"}, {"data", QString::fromLatin1(bytes.toBase64())}};
        };
        // True when the store returns these exact bytes for their hash, so a damaged entry would
        // not count as stored.
        const auto stored = [&](const QByteArray &bytes) {
            const auto got = images.getLocalBytes(QStringLiteral("kv2local:") + hash(bytes));
            return got && *got == bytes;
        };
        sync::SyncSendOptions options;
        // The ungrouped token, since this call does not pass through A's page and its token field.
        options.syncToken = m_b->syncToken();
        options.imageAssets = Json{{hash(held).toStdString(), asset(held)}, {hash(fresh).toStdString(), asset(fresh)}};
        // A direct call lets the test choose records that cannot be read: a tag that is a number
        // and an ipaddr that is true. A QCoro task starts at once, so the request is on its way
        // while the test goes on to the dialog.
        auto reply = sync::sendConfigTo(m_a->fixture.context().http(), QStringLiteral("127.0.0.1"), m_port,
                                        {Json{{"tag", 5}}, Json{{"ipaddr", true}}}, SyncPayloadFormat::modern,
                                        SyncReceiveOperation::upsertKeepOthers, options);
        LocalSyncConfirmDialog *dialog = m_b->waitDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        // Awaited after the click: the reply comes once B has decided, so waiting for it first
        // would hold up the test.
        const SyncReceiveOutcome outcome = waitTask(std::move(reply), std::chrono::milliseconds(kSyncWait_ms));
        QVERIFY(!outcome.applied);
        // Both records count as failed and none as inserted, which is what makes the sync undo its
        // images.
        QCOMPARE(outcome.message, QStringLiteral("Sync applied (upsert_keep_others): inserted=0, updated=0, skipped=0, failed=2"));
        QVERIFY(m_b->saw(QStringLiteral("Incoming sync failed (rolled back).")));
        // The sync brought this picture too, but B held it before; the undo must tell it from the
        // new one.
        QVERIFY(stored(held));
        QVERIFY(!stored(fresh));
        QCOMPARE(tags(m_b->fixture.devices()), QStringList{"Wall"});
    }

    // A sync that fails on a full disk takes its images back on that same
    // disk: what could not be put back is said, image by image and why, and
    // the page never says "rolled back"; a picture stays with the record that
    // stays.
    void rollbackOnAFullDiskSaysWhatItLeft()
    {
        QVERIFY(receiveOnB());
        layout::LayoutImageStore &images = m_b->fixture.context().layoutImages();
        layout::MediaCatalogRepository &catalog = m_b->fixture.context().mediaCatalog();
        const QByteArray fresh = QByteArray("GIF89a") + QByteArray(300, 'f');
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(fresh, QCryptographicHash::Sha256).toHex());
        sync::SyncSendOptions options;
        options.syncToken = m_b->syncToken();
        // Carries a title, because the message about what was left names the image by it.
        options.imageAssets = Json{{hash.toStdString(), Json{{"contentType", "image/gif"}, {"encoding", "base64"},
                                                             {"data", QString::fromLatin1(fresh.toBase64())},
                                                             {"title", "Stage map"}}}};
        auto reply = sync::sendConfigTo(m_a->fixture.context().http(), QStringLiteral("127.0.0.1"), m_port,
                                        {Json{{"tag", 5}}, Json{{"ipaddr", true}}}, SyncPayloadFormat::modern,
                                        SyncReceiveOperation::upsertKeepOthers, options);
        // The disk fills up once the images are stored, as the page starts to
        // apply the records.
        std::optional<test::FullDisk> full;
        // Records whether the image was in the catalog when the disk filled. Without it the test
        // could pass although there was nothing to take back.
        bool storedFirst = false;
        // Holds references to locals declared above it. It is destroyed before them, and Qt then
        // drops the event filter, so no late show event can reach them.
        FillsTheDiskOnShow fills([&] {
            storedFirst = catalog.getBySha256(hash).has_value();
            full.emplace();
        });
        // Installed before Apply is clicked, since the bar may show as soon as applying starts.
        m_b->child<QWidget>("applyProgressBar")->installEventFilter(&fills);
        LocalSyncConfirmDialog *dialog = m_b->waitDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        const SyncReceiveOutcome outcome = waitTask(std::move(reply), std::chrono::milliseconds(kSyncWait_ms));
        // Proves that the action ran and that the full disk took effect; otherwise the failure
        // below might have another cause.
        QVERIFY(full && full->ok());
        // Ends the full-disk condition before the checks, so they run under normal conditions.
        full.reset();
        QVERIFY(storedFirst);
        QVERIFY(!outcome.applied);
        // Two entries for one image: the catalog record that could not be removed, and the picture
        // kept because of it. Both places of %1 take the first 12 digits of the hash.
        const QString left = QStringLiteral("not rolled back: image \u201cStage map\u201d (%1\u2026): its catalog record "
                                            "(The media catalog could not be saved: the file is larger than this system "
                                            "lets it grow. Nothing was changed.); image \u201cStage map\u201d "
                                            "(%1\u2026): its picture, kept with that record")
                                 .arg(hash.left(12));
        QVERIFY2(m_b->saw(QStringLiteral("Incoming sync failed; %1.").arg(left)),
                 qPrintable(m_b->messages->isEmpty() ? QString() : m_b->messages->last().at(0).toString()));
        // The sender's reply must end with the same text, so both users learn what stayed behind.
        QVERIFY2(outcome.message.endsWith(QStringLiteral("; ") + left), qPrintable(outcome.message));
        // Record and picture are both still there: removing the picture alone would leave a record
        // that points to nothing.
        QVERIFY(catalog.getBySha256(hash));
        QVERIFY(images.getLocalBytes(QStringLiteral("kv2local:") + hash));
    }

    // A picture the image index lost for a moment, then sent back by a sync
    // that is rolled back, keeps its file and its catalog record; the record
    // keeps its title and type although the sender named it otherwise.
    void rolledBackSyncLeavesTheUsersImage()
    {
        QVERIFY(receiveOnB());
        layout::LayoutImageStore &images = m_b->fixture.context().layoutImages();
        layout::MediaCatalogRepository &catalog = m_b->fixture.context().mediaCatalog();
        // The PNG signature with filler, so the bytes agree with the type given in the record
        // below.
        const QByteArray lobby = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(300, 'l');
        const QByteArray fresh = QByteArray("GIF89a") + QByteArray(300, 'f');
        const auto hash = [](const QByteArray &bytes) {
            return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        };
        const QString lobbyRef = *images.putLocalBytes(lobby, QStringLiteral("png"));
        // The record as the user has it: type image/png, title "Lobby logo". The sync will send
        // the same bytes under another type and title.
        layout::MediaUpsert record;
        record.contentSha256 = hash(lobby);
        record.byteSize = lobby.size();
        record.localRef = lobbyRef;
        record.mediaType = QStringLiteral("image/png");
        record.provenance = layout::MediaProvenance::preloaded;
        record.title = QStringLiteral("Lobby logo");
        catalog.upsert(record);
        const QString lobbyFile = *images.getCachedFilePath(lobbyRef);
        // With the file away, the lookup on the next line fails and the index loses the entry.
        // Moving the file back leaves a picture on disk that the index does not know, so the sync
        // can take it for a new one.
        QVERIFY(QFile::rename(lobbyFile, lobbyFile + QStringLiteral(".away")));
        QVERIFY(!images.getCachedFilePath(lobbyRef));
        QVERIFY(QFile::rename(lobbyFile + QStringLiteral(".away"), lobbyFile));
        // The whole record as text, so the comparison at the end notices a change in any field
        // that toJson() writes.
        const QString recordBefore = toJsonText(catalog.getBySha256(hash(lobby))->toJson());

        const auto asset = [](const QByteArray &bytes, const char *type) {
            return Json{{"contentType", type}, {"encoding", "base64"}, {"data", QString::fromLatin1(bytes.toBase64())},
                        {"title", "Image"}};
        };
        sync::SyncSendOptions options;
        options.syncToken = m_b->syncToken();
        // The lobby picture goes out as image/jpeg with the title "Image". If the sync wrote these
        // over the record, the final comparison would show it.
        options.imageAssets = Json{{hash(lobby).toStdString(), asset(lobby, "image/jpeg")},
                                   {hash(fresh).toStdString(), asset(fresh, "image/gif")}};
        auto reply = sync::sendConfigTo(m_a->fixture.context().http(), QStringLiteral("127.0.0.1"), m_port,
                                        {Json{{"tag", 5}}, Json{{"ipaddr", true}}}, SyncPayloadFormat::modern,
                                        SyncReceiveOperation::upsertKeepOthers, options);
        LocalSyncConfirmDialog *dialog = m_b->waitDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        const SyncReceiveOutcome outcome = waitTask(std::move(reply), std::chrono::milliseconds(kSyncWait_ms));
        QVERIFY(!outcome.applied);
        QVERIFY(m_b->saw(QStringLiteral("Incoming sync failed (rolled back).")));
        // Asks the file system and not the store, because the index is the part that lost track of
        // this file.
        QVERIFY(QFile::exists(lobbyFile));
        QVERIFY(catalog.getBySha256(hash(lobby)));
        QCOMPARE(toJsonText(catalog.getBySha256(hash(lobby))->toJson()), recordBefore);
        // The other picture was new to B, so its file and its record must both be gone; the undo
        // has to treat the two images differently.
        QVERIFY(!images.getLocalBytes(QStringLiteral("kv2local:") + hash(fresh)));
        QVERIFY(!catalog.getBySha256(hash(fresh)));
    }

    // An image whose bytes do not match its hash cannot be stored: nothing is
    // applied, the image the sync stored is taken out again, and both sides
    // learn why.
    void unstorableImageAppliesNothing()
    {
        QVERIFY(receiveOnB());
        layout::LayoutImageStore &images = m_b->fixture.context().layoutImages();
        const QByteArray fresh = QByteArray("GIF89a") + QByteArray(300, 'f');
        // These bytes are not sent: they lend their hash to the asset that carries the bytes of
        // "sent".
        const QByteArray claimed = QByteArray("GIF89a") + QByteArray(300, 'c');
        const QByteArray sent = QByteArray("GIF89a") + QByteArray(300, 'x');
        const auto hash = [](const QByteArray &bytes) {
            return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        };
        const auto asset = [](const QByteArray &bytes) {
            return Json{{"contentType", "image/gif"}, {"encoding", "base64"}, {"data", QString::fromLatin1(bytes.toBase64())}};
        };
        sync::SyncSendOptions options;
        options.syncToken = m_b->syncToken();
        // The first asset is in order; the second stands under the hash of "claimed" but holds
        // "sent", so its check must fail.
        options.imageAssets = Json{{hash(fresh).toStdString(), asset(fresh)}, {hash(claimed).toStdString(), asset(sent)}};
        // This record is valid and could be applied by itself, so the bad image is the one thing
        // that stops the sync.
        auto reply = sync::sendConfigTo(m_a->fixture.context().http(), QStringLiteral("127.0.0.1"), m_port,
                                        {test::homeRecord(3, "Stage", "719", 719, 0, "10.0.0.3").toMap()},
                                        SyncPayloadFormat::modern, SyncReceiveOperation::upsertKeepOthers, options);
        LocalSyncConfirmDialog *dialog = m_b->waitDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        const SyncReceiveOutcome outcome = waitTask(std::move(reply), std::chrono::milliseconds(kSyncWait_ms));
        QVERIFY(!outcome.applied);
        const QString why = QStringLiteral("1 of 2 layout images could not be stored (Hash mismatch for asset); nothing "
                                           "was applied. Send again, or send without layout images.");
        // One reason with two openings: "Apply failed: " in the reply to the sender, "Incoming
        // sync failed: " on B's page.
        QCOMPARE(outcome.message, QStringLiteral("Apply failed: ") + why);
        QVERIFY(m_b->saw(QStringLiteral("Incoming sync failed: ") + why));
        // Covers the good image, the hash that was claimed and the true hash of the bytes that
        // came, so a picture stored under either name would be found.
        for (const QByteArray &bytes : {fresh, claimed, sent})
            QVERIFY(!images.getLocalBytes(QStringLiteral("kv2local:") + hash(bytes)));
        // Stage is missing although its record was valid: the images are settled before any record
        // is applied.
        QCOMPARE(tags(m_b->fixture.devices()), QStringList{"Wall"});
    }
};

QTEST_MAIN(TestLocalSyncPage)
#include "tst_local_sync_page.moc"
