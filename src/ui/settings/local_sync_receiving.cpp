// The receiving half of the local sync page: the receive server it runs
// under the owner "ui", the confirmation of each incoming sync, the apply
// with its progress and cancel, and the images a failed apply brought in.
#include "ui/settings/local_sync_page.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/layout/document/layout_documents.h"
#include "core/data/device_data.h"
#include "core/sync/sync_merge.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/portable/portable_layout_apply.h"
#include "core/sync/sync_discovery.h"
#include "core/sync/sync_receive_server.h"
#include "ui/base/theme.h"
#include "ui/settings/sync_result_text.h"
#include "ui/settings/local_sync_confirm_dialog.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/device_list_page.h"
#include "ui/widgets/detach_shown.h"

#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// The server keeps an owner string given at start. This page starts and stops under kUiOwner and
// compares owner() with both names to tell its own run from one started through MCP.
const QString kUiOwner = QStringLiteral("ui");
const QString kMcpOwner = QStringLiteral("mcp");

// Answer for both points where the page can be gone: before the dialog opens and while it waits
// for a decision. The sender gets the same text either way.
QString closedBeforeConfirm()
{
    return QStringLiteral("Receiver closed before confirm");
}

} // namespace

// Declared here because startReceivingServer names it in a lambda above its definition.
QCoro::Task<SyncReceiveOutcome> receiveIncomingSync(QPointer<LocalSyncPage> page, SyncRequestPayload payload);

// Creates the widgets and their connections once. Texts and visibility that depend on state are
// left to redrawReceiver, so the toggle and several labels are still blank when this returns.
QWidget *LocalSyncPage::buildReceiverColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("receiverColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Receive on this device"), column);
    setTextRole(title, TextRole::section);
    layout->addWidget(title);
    m_receiveToggle = new QPushButton(column);
    m_receiveToggle->setObjectName(QStringLiteral("receiveToggle"));
    m_receiveToggle->setFixedWidth(168);
    // toggleReceiving is a coroutine and a slot cannot await it, so detachShown takes the task
    // together with a phrase that names the operation.
    connect(m_receiveToggle, &QPushButton::clicked, this,
            [this] { detachShown(this, toggleReceiving(), QStringLiteral("Changing receiving")); });
    layout->addWidget(m_receiveToggle);

    m_applyProgress = new QWidget(column);
    auto *progress = new QVBoxLayout(m_applyProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    m_applyBar = new QProgressBar(m_applyProgress);
    m_applyBar->setObjectName(QStringLiteral("applyProgressBar"));
    // The label under the bar carries the count, so the bar shows no percentage of its own.
    m_applyBar->setTextVisible(false);
    m_applyBar->setFixedHeight(6);
    progress->addWidget(m_applyBar);
    m_applyLabel = new QLabel(m_applyProgress);
    m_applyLabel->setObjectName(QStringLiteral("applyProgressLabel"));
    progress->addWidget(m_applyLabel);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_applyProgress);
    cancel->setObjectName(QStringLiteral("cancelApplyButton"));
    connect(cancel, &QPushButton::clicked, this, &LocalSyncPage::cancelReceiveApply);
    progress->addWidget(cancel, 0, Qt::AlignLeft);
    layout->addWidget(m_applyProgress);

    // Shared look for the address and token labels. The text can be selected with the mouse, so a
    // part of it can be copied without a button.
    const auto chip = [column](const QString &name) {
        auto *label = new QLabel(column);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextRole(label, TextRole::outlined);
        return label;
    };
    m_ipChip = chip(QStringLiteral("myIpChip"));
    layout->addWidget(m_ipChip);
    m_alsoDetected = new QLabel(column);
    m_alsoDetected->setObjectName(QStringLiteral("alsoDetected"));
    m_alsoDetected->setWordWrap(true);
    setTextRole(m_alsoDetected, TextRole::muted);
    layout->addWidget(m_alsoDetected);
    m_noIpNote = new QLabel(QStringLiteral("Could not detect a local IP. Use manual recipient IP when sending, or check this "
                                           "computer's network connection and VPN in the desktop's network settings."),
                            column);
    m_noIpNote->setObjectName(QStringLiteral("noIpNote"));
    m_noIpNote->setWordWrap(true);
    setTextRole(m_noIpNote, TextRole::error);
    layout->addWidget(m_noIpNote);
    auto *buttons = new QHBoxLayout;
    m_refreshIp = new QPushButton(QStringLiteral("Refresh IP"), column);
    m_refreshIp->setObjectName(QStringLiteral("refreshIpButton"));
    connect(m_refreshIp, &QPushButton::clicked, this,
            [this] { detachShown(this, loadMyIp(), QStringLiteral("Reading this computer's address")); });
    m_copyDiagnostics = new QPushButton(QStringLiteral("Copy diagnostics"), column);
    m_copyDiagnostics->setObjectName(QStringLiteral("copyDiagnosticsButton"));
    connect(m_copyDiagnostics, &QPushButton::clicked, this, &LocalSyncPage::copyDiagnostics);
    buttons->addWidget(m_refreshIp);
    buttons->addWidget(m_copyDiagnostics);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_mcpNote = new QLabel(column);
    m_mcpNote->setObjectName(QStringLiteral("mcpNote"));
    m_mcpNote->setWordWrap(true);
    layout->addWidget(m_mcpNote);
    m_addressChip = chip(QStringLiteral("receiveAddressChip"));
    layout->addWidget(m_addressChip);
    m_tokenChip = chip(QStringLiteral("syncTokenChip"));
    // Read off this screen and typed on another: a fixed-pitch face keeps the groups apart.
    setMonospace(m_tokenChip);
    layout->addWidget(m_tokenChip);
    m_copyToken = new QPushButton(QStringLiteral("Copy token"), column);
    m_copyToken->setObjectName(QStringLiteral("copyTokenButton"));
    connect(m_copyToken, &QPushButton::clicked, this, &LocalSyncPage::copyToken);
    layout->addWidget(m_copyToken, 0, Qt::AlignLeft);
    return column;
}

// Rewrites every state-dependent widget of the column from the members and the server's present
// port and token. It changes no state, so it can be called after any change, in any order.
void LocalSyncPage::redrawReceiver()
{
    // The toggle is the first widget buildReceiverColumn stores, so a null pointer means the
    // column has not been built and there is nothing to draw.
    if (!m_receiveToggle)
        return;
    const sync::SyncReceiveServer &server = m_context.syncReceiver();
    m_receiveToggle->setText(m_receiving ? QStringLiteral("Stop receiving") : QStringLiteral("Start receiving"));
    // Disabled just when MCP holds the server and this page is not receiving. A page that is
    // receiving keeps the button, because it is also the way to stop.
    m_receiveToggle->setEnabled(!(m_mcpOwnsReceive && !m_receiving));

    m_applyProgress->setVisible(m_applying);
    // A range of 0 to 0 turns QProgressBar into a busy indicator, and this branch also keeps a
    // total of zero out of the division below.
    if (m_applyTotal < 1) {
        m_applyBar->setRange(0, 0);
    } else {
        m_applyBar->setRange(0, 1000);
        // The fraction is scaled to thousandths: 3 of 8 devices gives 375. The bound holds the
        // value within the range should done exceed total.
        m_applyBar->setValue(int(1000 * qBound(0.0, double(m_applyDone) / double(m_applyTotal), 1.0)));
    }
    m_applyLabel->setText(QStringLiteral("Applying %1/%2 devices…").arg(m_applyDone).arg(m_applyTotal));

    m_ipChip->setText(QStringLiteral("This device IP: ")
                      + (m_ipLoading ? QStringLiteral("…") : m_myIp.value_or(QStringLiteral("—"))));
    // Shown from two addresses up, since mid(1) drops the first entry of the list: with three
    // detected addresses the second and third are listed.
    m_alsoDetected->setVisible(!m_ipLoading && m_allIps.size() >= 2);
    m_alsoDetected->setText(QStringLiteral("Also detected: ") + m_allIps.mid(1).join(QStringLiteral(", ")));
    // Held back while the address is still being read, when an empty m_myIp does not yet mean that
    // none was found.
    m_noIpNote->setVisible(!m_ipLoading && !m_myIp);
    m_refreshIp->setEnabled(!m_ipLoading);
    m_copyDiagnostics->setEnabled(!m_ipLoading);

    // The server's own port, not the typed one, because an MCP run may listen on a port this
    // page's field does not show.
    const QString runningPort = server.port() ? QString::number(*server.port()) : QStringLiteral("?");
    m_mcpNote->setVisible(m_mcpOwnsReceive);
    m_mcpNote->setText(QStringLiteral("Receive is active via MCP on port %1. Stop it with sync_receive_stop before starting from "
                                      "this page.")
                           .arg(runningPort));
    // The address and token are what a sender needs, whoever started the server, so both kinds of
    // run show them.
    const bool active = m_receiving || m_mcpOwnsReceive;
    m_addressChip->setVisible(active && ipKnown());
    // Falls back to the typed port while the server reports none. The three values go into one
    // arg() call, which substitutes them in a single pass, so a percent sign in one value is not
    // taken for a placeholder.
    m_addressChip->setText(QStringLiteral("http://%1:%2/sync-receive%3")
                               .arg(m_myIp.value_or(QString()),
                                    server.port() ? QString::number(*server.port()) : m_portField->text().trimmed(),
                                    m_mcpOwnsReceive ? QStringLiteral(" (MCP)") : QString()));
    const std::optional<QString> token = server.token();
    m_tokenChip->setVisible(active && token.has_value());
    m_copyToken->setVisible(active && token.has_value());
    // Grouping is for reading off the screen; copyToken puts the token on the clipboard as the
    // server returns it.
    m_tokenChip->setText(QStringLiteral("Sync token: ") + sync::groupedSyncToken(token.value_or(QString())));
}

// Brings the two ownership flags in line with the server, which can be started or stopped outside
// this page, and redraws just when one of them changed.
void LocalSyncPage::refreshReceiveOwnership()
{
    const sync::SyncReceiveServer &server = m_context.syncReceiver();
    const bool running = server.isRunning();
    const bool mcp = running && server.owner() == kMcpOwner;
    const bool mine = running && server.owner() == kUiOwner;
    // Running under "ui" means receiving, not running means not receiving. A server running under
    // another owner leaves the flag as it was.
    const bool receiving = mine ? true : !running ? false : m_receiving;
    if (receiving == m_receiving && mcp == m_mcpOwnsReceive)
        return;
    m_receiving = receiving;
    m_mcpOwnsReceive = mcp;
    // The flags are still updated while the page closes, but the widgets are left alone then.
    if (!m_closing)
        redrawReceiver();
}

// Either refuses, stops or starts, depending on who runs the server at this moment.
QCoro::Task<> LocalSyncPage::toggleReceiving()
{
    // Must come first: the branches below decide by the flags, and a run started or stopped
    // elsewhere since the last refresh would send them the wrong way.
    refreshReceiveOwnership();
    const sync::SyncReceiveServer &server = m_context.syncReceiver();
    if (m_mcpOwnsReceive && !m_receiving) {
        showMessage(QStringLiteral("Receive already running via MCP on port %1. Stop it with sync_receive_stop first.")
                        .arg(server.port() ? QString::number(*server.port()) : QStringLiteral("?")));
        co_return;
    }
    // stopReceiving touches the server and the responder but not the page's flags, so they are
    // cleared here before the redraw reads them.
    if (m_receiving) {
        stopReceiving();
        m_receiving = false;
        m_mcpOwnsReceive = false;
        redrawReceiver();
        showMessage(QStringLiteral("Receiving stopped."));
        co_return;
    }
    co_await startReceivingServer();
}

// Starts the server on the typed port and, if that succeeds, the discovery responder. When the
// server refuses, the reason is worked out afterwards from its owner and port.
QCoro::Task<> LocalSyncPage::startReceivingServer()
{
    const std::optional<int> listen = port();
    if (!listen) {
        showMessage(QStringLiteral("Invalid port."));
        co_return;
    }
    sync::SyncReceiveServer &server = m_context.syncReceiver();
    // The handlers are handed to the server and may be called after the page is gone. The sync
    // handler therefore holds a weak pointer, and the layout handler holds the context, not the
    // page.
    QPointer<LocalSyncPage> self(this);
    AppContext *context = &m_context;
    const bool accepted = server.start(
        *listen, [self](SyncRequestPayload payload) { return receiveIncomingSync(self, std::move(payload)); },
        [context](Json body) { return layout::handlePortableLayoutHttpBody(*context, std::move(body)); }, kUiOwner);
    // Discovery is started with this device's address, so without a known one the server runs
    // undiscovered and the sender has to type the address by hand.
    if (accepted && m_myIp)
        m_context.syncDiscovery().start(*m_myIp, *listen);
    m_receiving = accepted;
    // A refused start may be the first sign of an MCP run, so the flag is set from the server here
    // instead of waiting for the next refresh.
    m_mcpOwnsReceive = !accepted && server.isRunning() && server.owner() == kMcpOwner;
    redrawReceiver();
    if (accepted)
        co_return;
    const QString owner = server.owner().value_or(QString());
    // Three refusals are told apart: this app already listens on a different port, nothing is
    // running so the start itself failed, or another run holds the server. With a run of owner
    // "ui" on 8080 and 9090 typed, the first message names both ports.
    if (server.isRunning() && owner == kUiOwner && server.port() != *listen)
        showMessage(QStringLiteral("Receive already on %1 (this app). Stop it first to use %2.").arg(server.port().value_or(0)).arg(*listen));
    else if (!server.isRunning())
        showMessage(QStringLiteral("Failed to start receiving server."));
    else
        showMessage(QStringLiteral("Receive already running (owner: %1%2). Stop it there first.")
                        .arg(owner, server.port() ? QStringLiteral(" on %1").arg(*server.port()) : QString()));
}

// Ends the server and the responder as a pair. The responder is stopped even if it was not started
// for want of an address. Callers that stay open must reset m_receiving and redraw themselves.
void LocalSyncPage::stopReceiving()
{
    m_context.syncReceiver().stop(kUiOwner);
    m_context.syncDiscovery().stop();
}

// With the automatic policy the sender's choice of operation stands; any other policy on this page
// overrides it with the operation that the page would use for its own sends.
SyncReceiveOperation LocalSyncPage::applyOperationForIncoming(const SyncRequestPayload &payload) const
{
    return m_policy == SyncDevicePolicy::automatic ? payload.operation : sendOperation();
}

// Sets a flag and returns. The running apply asks for it through getCancelled, so cancelling takes
// effect when the apply next asks, and receiveIncomingSync clears the flag before each apply.
void LocalSyncPage::cancelReceiveApply()
{
    m_cancelApplyRequested = true;
}

// One "key: value" per line. The page's own flags stand beside the server's owner and port, so a
// disagreement between the two is visible. The HTTP port is the typed text, unchecked, and the
// sync token is left out.
QString LocalSyncPage::buildSyncDiagnostics() const
{
    const sync::SyncReceiveServer &server = m_context.syncReceiver();
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringList{
        QStringLiteral("platform: ") + QSysInfo::productType(),
        QStringLiteral("primary_ip: ") + m_myIp.value_or(QStringLiteral("Unable to get IP")),
        QStringLiteral("all_ipv4: ") + m_allIps.join(QStringLiteral(", ")),
        QStringLiteral("sync_http_port: ") + m_portField->text().trimmed(),
        QStringLiteral("discovery_udp_port: %1").arg(sync::kDiscoveryPort),
        QStringLiteral("receiving: ") + flag(m_receiving),
        QStringLiteral("mcp_owns_receive: ") + flag(m_mcpOwnsReceive),
        QStringLiteral("receive_owner: ") + server.owner().value_or(QStringLiteral("-")) + QStringLiteral(" port: ")
            + (server.port() ? QString::number(*server.port()) : QStringLiteral("-")),
        QStringLiteral("discovery_available: true"),
        QStringLiteral("recipients_found: %1").arg(m_recipients.size()),
        QStringLiteral("last_scan_error: ") + m_lastScanError.value_or(QStringLiteral("(none)")),
    }
        .join(QLatin1Char('\n'));
}

void LocalSyncPage::copyDiagnostics()
{
    QApplication::clipboard()->setText(buildSyncDiagnostics());
    showMessage(QStringLiteral("Diagnostics copied to clipboard."));
}

void LocalSyncPage::copyToken()
{
    // The server may have stopped since the button was drawn; without a token the clipboard keeps
    // its content and no message appears.
    if (const std::optional<QString> token = m_context.syncReceiver().token()) {
        QApplication::clipboard()->setText(*token);
        showMessage(QStringLiteral("Sync token copied to clipboard."));
    }
}

// The receive server's handler: asks the user, applies, and answers the
// sender. It outlives the page when the page closes meanwhile and then
// answers that the receiver closed.
QCoro::Task<SyncReceiveOutcome> receiveIncomingSync(QPointer<LocalSyncPage> page, SyncRequestPayload payload)
{
    // The server holds this handler through a weak pointer, so a request can arrive when the page
    // is gone or closing. It is answered without opening a dialog.
    if (!page || page->m_closing)
        co_return SyncReceiveOutcome{false, false, closedBeforeConfirm()};
    // Fixed before the dialog opens, so the operation the user confirms is the one applied, even
    // if the policy is changed while the dialog is up.
    const SyncReceiveOperation operation = page->applyOperationForIncoming(payload);
    QElapsedTimer arrival;
    arrival.start();
    auto *dialog = new LocalSyncConfirmDialog(payload, operation, page->window());
    page->m_confirmDialog = dialog;
    dialog->open();
    // The coroutine is suspended until the user, the timeout or the closing page decides. The page
    // may be destroyed meanwhile, so it has to be tested again before any use.
    const IncomingSyncDecision decision = co_await qCoro(dialog, &LocalSyncConfirmDialog::decided);
    // Placed ahead of the checks so that each way out below releases the dialog.
    dialog->deleteLater();
    if (!page || page->m_closing || decision == IncomingSyncDecision::pageClosed)
        co_return SyncReceiveOutcome{false, false, closedBeforeConfirm()};
    page->m_confirmDialog = nullptr;
    // The elapsed time is checked as well as the decision: an acceptance given after the timeout
    // counts as expired, since the sender is taken to have stopped waiting. This is the one
    // outcome whose first field is true.
    if (decision == IncomingSyncDecision::expired
        || arrival.elapsed() > std::chrono::duration_cast<std::chrono::milliseconds>(kIncomingSyncConfirmTimeout).count()) {
        page->showMessage(QStringLiteral("Incoming sync expired — sender timed out waiting."));
        co_return SyncReceiveOutcome{true, false, QStringLiteral("Confirmation expired")};
    }
    if (decision == IncomingSyncDecision::discard) {
        page->showMessage(QStringLiteral("Incoming sync discarded."));
        co_return SyncReceiveOutcome{false, false, QStringLiteral("Discarded by receiver")};
    }

    // Taken while the page is known to exist. From here on the apply works on the context and
    // needs the page just for progress and messages.
    AppContext &context = page->m_context;
    const layout::LayoutMediaStores media{context.layoutImages(), context.mediaCatalog()};
    // Holds what is needed to undo the image writes. It stays empty for a sync without images.
    layout::ImagesBefore imagesBefore;
    // What the sync stored of the images goes again; what could not is said,
    // never "rolled back".
    const auto notRolledBack = [](const QStringList &left) {
        return QStringLiteral("not rolled back: %1").arg(left.join(QStringLiteral("; ")));
    };
    // `left`: what taking the images back could not put back.
    const auto fail = [&](const QString &error, const QStringList &left) {
        // Two texts are built from one error: this one for the page, and the one returned below
        // for the sender. The sender is answered even when the page has gone.
        const QString told = left.isEmpty() ? QStringLiteral("Incoming sync failed: ") + error
                                            : QStringLiteral("Incoming sync failed; %1. (%2)").arg(notRolledBack(left), error);
        if (page && !page->m_closing) {
            page->m_applying = false;
            page->redrawReceiver();
            page->showMessage(told);
        }
        return SyncReceiveOutcome{false, false,
                                  QStringLiteral("Apply failed: ") + error
                                      + (left.isEmpty() ? QString() : QStringLiteral("; ") + notRolledBack(left))};
    };
    // Images are stored before the device records, so a failure here ends the sync with no record
    // touched. A missing, empty or non-object bag skips the step.
    if (payload.imageAssets && payload.imageAssets->is_object() && !payload.imageAssets->empty()) {
        // An image that cannot be stored leaves the sync unapplied, with the
        // images put back as they were where they can be.
        layout::WholeImageBagResult images =
            layout::storeWholeImageAssetsBag(media, *payload.imageAssets, layout::MediaProvenance::portableImport);
        // The store has already tried to put its images back and reports what it could not, so
        // restoreImagesBefore is not called on this path.
        if (!images.stored)
            co_return fail(images.error, images.notPutBack);
        imagesBefore = std::move(images.before);
    }

    // No co_await lies between the page check after the dialog and this point, so the page can be
    // used here without another test.
    page->m_applying = true;
    // Clears a cancel left from an earlier apply, which would otherwise stop this one at its first
    // check.
    page->m_cancelApplyRequested = false;
    page->m_applyDone = 0;
    page->m_applyTotal = int(payload.devices.size());
    page->redrawReceiver();
    // Named before the wait: temporaries that hold a QPointer must not live
    // inside a co_await expression (GCC 12 destroys such temporaries twice).
    std::function<void(int, int)> onProgress = [page](int done, int total) {
        if (!page || page->m_closing)
            return;
        page->m_applyDone = done;
        page->m_applyTotal = total;
        page->redrawReceiver();
    };
    // Reads the flag at each call instead of capturing its value, so a Cancel pressed during the
    // apply is seen.
    std::function<bool()> getCancelled = [page] { return page && page->m_cancelApplyRequested; };
    QList<Json> records = payload.devices;
    ReceivedLayoutWriter layouts = context.layoutDocuments().receivedLayouts();
    SyncApplyResult result;
    try {
        result = co_await applySyncedDevices(context.devices(), std::move(records), operation, std::move(onProgress),
                                             std::move(getCancelled), std::move(layouts));
    } catch (const std::exception &e) {
        // The images are put back first, as an argument, because fail needs the list of what could
        // not be restored for both of its texts.
        co_return fail(errorText(e), layout::restoreImagesBefore(media, imagesBefore));
    }
    const bool cancelled = result.cancelled;
    // The apply is over whatever its result, so the progress goes away before any of the outcomes
    // below is shown.
    if (page && !page->m_closing) {
        page->m_applying = false;
        page->redrawReceiver();
        // What this device would send counts the records that just came.
        page->redrawSender();
    }
    // A partial success counts as applied: 3 records stored and 1 failed keeps the images and
    // answers success, while 0 stored and 2 failed goes on to the rollback. A sync in which
    // nothing failed and nothing changed is also a success.
    if (!cancelled && (result.failed == 0 || result.anyApplied())) {
        // replaceAll reloads the list even with no record inserted or updated, because replacing
        // can also take devices away.
        if (result.inserted + result.updated > 0 || operation == SyncReceiveOperation::replaceAll) {
            if (page) {
                if (DeviceListPage *list = DeviceListPage::within(page->window()))
                    co_await list->reloadDeviceList();
            }
        }
        // The reload above suspends, so the page is tested again before the message.
        if (page)
            page->showMessage(appliedSyncText(result));
        co_return SyncReceiveOutcome{false, true, result.toUserMessage()};
    }
    // Reached when the apply was cancelled or when records failed and none was applied. The images
    // stored earlier then belong to no accepted sync and are taken back.
    const QStringList left = layout::restoreImagesBefore(media, imagesBefore);
    if (cancelled) {
        if (page)
            page->showMessage(left.isEmpty() ? QStringLiteral("Incoming sync cancelled (rolled back).")
                                             : QStringLiteral("Incoming sync cancelled; %1.").arg(notRolledBack(left)));
        co_return SyncReceiveOutcome{false, false,
                                     left.isEmpty() ? QStringLiteral("Cancelled by receiver")
                                                    : QStringLiteral("Cancelled by receiver; ") + notRolledBack(left)};
    }
    if (page) {
        // An unavailable device list gets its own wording, as the cause lies on this device and
        // not in the records that came.
        if (result.storeUnavailable)
            page->showMessage(left.isEmpty() ? QStringLiteral("Incoming sync not applied: the device list is not available.")
                                             : QStringLiteral("Incoming sync not applied: the device list is not "
                                                              "available; %1.")
                                                   .arg(notRolledBack(left)));
        else
            page->showMessage(left.isEmpty() ? QStringLiteral("Incoming sync failed (rolled back).")
                                             : QStringLiteral("Incoming sync failed; %1.").arg(notRolledBack(left)));
    }
    // The sender gets the result's own text, followed by the images that could not be put back, if
    // there are any.
    co_return SyncReceiveOutcome{false, false,
                                 left.isEmpty() ? result.toUserMessage()
                                                : result.toUserMessage() + QStringLiteral("; ") + notRolledBack(left)};
}

} // namespace kelzo
