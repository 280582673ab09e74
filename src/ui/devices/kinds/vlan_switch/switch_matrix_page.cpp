/*
 * Builds the page around a device looked at through two capabilities, the switch matrix and the
 * optional port editing, and turns menu entries into coroutines that open pages or talk to the
 * switches. The constructor prepares the device, starts polling and offers the tabs; from then on
 * the device's change signal keeps the title and the notice current. Coroutines here can outlive
 * the page, so they hold the device by shared pointer and check a guarded pointer before touching
 * the page again after a wait. The destructor hands the remaining work to a detached coroutine
 * that uses the device and the services, not the page.
 */
#include "ui/devices/kinds/vlan_switch/switch_matrix_page.h"

#include "core/services/service_provider.h"
#include "core/common/command_queue.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/page_lifecycle_state.h"
#include "core/devices/kinds/vlan_switch/switch_vlan_matrix.h"
#include "core/devices/kinds/vlan_switch/vlan_port_editing.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/vlan_switch/port_edit_page.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/filter_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "core/devices/framework/store_record.h"

#include <QBoxLayout>
#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace kelzo::vlanswitch {

namespace {

// An unset tag gives an empty string, so callers can use the result in titles and messages without
// a check.
QString recordTag(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

// Completes once the queue has sent what waits in it, or at the deadline.
QCoro::Task<bool> writesSent(QPointer<CommandQueue> queue, int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    // The signal tells of a change, not of the end, so the state is read again after each wake-up.
    // The lower bound of 1 ms covers a deadline that passes between the loop's check and this
    // call, when the remaining time is 0.
    while (queue && queue->isProcessing() && !deadline.hasExpired())
        co_await qCoro(queue.data(), &CommandQueue::processingChanged,
                       std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
    // Judged by the queue's state, not by why the loop ended: a queue that finishes right at the
    // deadline still counts as sent, and so does one destroyed meanwhile.
    co_return !queue || !queue->isProcessing();
}

// The close goes on after the page is gone: the writes still waiting reach
// the switches first, so the stored record holds what the switches took;
// then the record is stored and the switches are logged out. The close
// counts as finished (awaitPendingStandardDisposeWrite) after the logout.
QCoro::Task<void> closeInBackground(ServiceProvider &services, std::shared_ptr<MatrixDevice> device,
                                    std::shared_ptr<PageLifecycleState::PendingSave> pending)
{
    // Borrowed from the device, which the shared pointer in this coroutine's frame keeps alive
    // through every wait below.
    auto *matrix = capability<SwitchVlanMatrix>(device.get());
    try {
        if (CommandQueue *queue = matrix ? matrix->writeQueue() : nullptr) {
            // Counted before the wait, because a drained queue can no longer tell how many writes
            // it had. It only decides whether the success is logged.
            const int waiting = queue->waitingCount();
            if (!co_await writesSent(queue, SwitchMatrixPage::kWriteDrainMs))
                qInfo().noquote() << QStringLiteral("The switch writes did not finish within %1 s; %2 still waiting are dropped")
                                         .arg(SwitchMatrixPage::kWriteDrainMs / 1000)
                                         .arg(queue->waitingCount());
            else if (waiting > 0)
                qInfo().noquote() << QStringLiteral("%1 waiting switch writes were sent before closing").arg(waiting);
            // Comes after the wait, whether that succeeded or timed out, and before the record is
            // stored. Disposing earlier would give up the writes the wait is meant to let through.
            queue->dispose();
        }
        co_await storeDeviceRecord(*device, true);
    } catch (const std::exception &error) {
        // A failed store is only logged, so the logout below still takes place.
        qInfo().noquote() << QStringLiteral("Storing the matrix on close failed: ") + errorText(error);
    }
    if (matrix)
        co_await matrix->logout();
    PageLifecycleState &shared = services.pageLifecycle();
    // Another page may have closed during the waits and put its own pending close here. If A
    // closes, then B, the slot holds B's, and A must leave it alone.
    if (shared.pendingDispose == pending)
        shared.pendingDispose.reset();
    // Whoever took this object from the slot earlier waits on it, so it is released even when the
    // slot now belongs to another close.
    pending->finished.release();
}

} // namespace

FilterDialogLook portFilterLook()
{
    FilterDialogLook look;
    look.title = QStringLiteral("Filter Ports");
    look.closeText = QStringLiteral("Done");
    look.screenWidth = 0.7;
    look.screenHeight = 0.6;
    return look;
}

// The capability pointers are set in the initializer list because the body already needs them:
// rule() reads m_switches for the polling and the tabs. A device without the switch capability
// leaves m_switches null, and the body allows for that.
SwitchMatrixPage::SwitchMatrixPage(ServiceProvider &services, std::shared_ptr<MatrixDevice> device, QWidget *parent)
    : MatrixDevicePage(services, device, parent),
      m_switches(capability<SwitchVlanMatrix>(device.get())),
      m_portEditing(capability<VlanPortEditing>(device.get()))
{
    setObjectName(QStringLiteral("switchMatrixPage"));
    storeRecordOnCloseByFamily();
    menuFollowsUserLock();
    if (m_switches)
        m_switches->init();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    startPolling(recordTag(matrix()->item), 5, rule().pollLogsChanges);
    offerTabs();

    m_noSwitch = new QFrame(body());
    m_noSwitch->setObjectName(QStringLiteral("noSwitchNotice"));
    setCard(m_noSwitch);
    auto *row = new QHBoxLayout(m_noSwitch);
    auto *text = new QLabel(QStringLiteral("No switch of this matrix has an address yet. Add its switches in Switch "
                                           "Management; they are read as soon as it is saved."),
                            m_noSwitch);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *open = new QPushButton(QStringLiteral("Switch Management"), m_noSwitch);
    open->setObjectName(QStringLiteral("openSwitchManagement"));
    connect(open, &QPushButton::clicked, this, [this] {
        // The entry is looked up by its title, so this text has to stay the same as the one in
        // menuEntries().
        detachShown(this, runMenuEntry(QStringLiteral("Switch Management")), QStringLiteral("Switch Management"));
    });
    row->addWidget(open);
    // Index 1 puts the notice second in the body. The cast is unchecked, so the body's layout has
    // to be a box layout.
    static_cast<QBoxLayout *>(body()->layout())->insertWidget(1, m_noSwitch);
    connect(matrix(), &DeviceObject::changed, this, &SwitchMatrixPage::followDevice);
    // The signal reports later changes only; this call sets the first state, and needs the notice
    // to exist.
    followDevice();
}

SwitchMatrixPage::~SwitchMatrixPage()
{
    auto pending = std::make_shared<PageLifecycleState::PendingSave>();
    // Set before the coroutine starts, since it may run a long way, even to its end, inside the
    // call below and then looks for its own entry in this slot.
    services().pageLifecycle().pendingDispose = pending;
    std::shared_ptr<MatrixDevice> device = std::dynamic_pointer_cast<MatrixDevice>(deviceObject());
    detach(closeInBackground(services(), device, pending), QStringLiteral("Closing the switch matrix"));
}

SwitchPagesRule SwitchMatrixPage::rule() const
{
    return m_switches ? m_switches->pagesRule() : SwitchPagesRule{};
}

void SwitchMatrixPage::followDevice()
{
    scaffold()->setTitle(recordTag(matrix()->item));
    m_noSwitch->setVisible(m_switches && !m_switches->hasSwitchAddress());
}

void SwitchMatrixPage::offerTabs()
{
    Looks looks;
    looks.operation.title = QStringLiteral("Outputs");
    looks.inputs.title = QStringLiteral("Inputs");
    looks.outputs.title = QStringLiteral("Outputs");
    // The port filter rules the chips; the lists follow the family's rule.
    if (rule().listsLinkedPorts) {
        // Captures nothing, so it can be kept as long as the tabs live. The rule is read once,
        // when the page is built.
        const auto linked = [](const MatrixPort &port) { return port.link == LinkState::up; };
        looks.inputs.lists = linked;
        looks.outputs.lists = linked;
    }
    looks.inputs.outputsDialogTitle = QStringLiteral("Outputs");
    looks.statusTab = false;
    offerMatrixTabs(std::move(looks));
}

QList<DevicePage::MenuEntry> SwitchMatrixPage::menuEntries()
{
    QList<MenuEntry> entries{aboutEntry()};
    // Also a guard for the entries below: several of their actions use m_switches without checking
    // it.
    if (!m_switches)
        return entries;
    entries << manualEntry();
    if (m_portEditing)
        entries << portSetupEntry([this] { return openPortEditor(); });
    entries << MenuEntry{QStringLiteral("Switch Management"), QStringLiteral("switchManagement"),
                         [this] { return openSwitchManagement(); }}
            << filterPortsEntry([this] { return openPortFilter(); })
            << MenuEntry{QStringLiteral("Save Configuration"), QStringLiteral("saveConfig"), [this] { return saveConfiguration(); }}
            << rebootEntry([this] { return rebootAfterConfirmation(); })
            << MenuEntry{m_switches->showsSwitchIds() ? QStringLiteral("Hide Switch IDs") : QStringLiteral("Show Switch IDs"),
                         QStringLiteral("showSwitchIds"), [this]() -> QCoro::Task<void> {
                             // The state is read at the click, while the entry's text was fixed
                             // when the list was built; the text turns over once the entries are
                             // built again.
                             m_switches->setShowSwitchIds(!m_switches->showsSwitchIds());
                             co_return;
                         }};
    return entries;
}

QCoro::Task<void> SwitchMatrixPage::openPortEditor()
{
    // Held while the page is open.
    std::shared_ptr<DeviceObject> device = deviceObject();
    co_await openHeld(new PortEditPage(matrix(), m_portEditing), QStringLiteral("/PortNameChangePage"));
}

QCoro::Task<void> SwitchMatrixPage::openSwitchManagement()
{
    // Held while the page is open.
    std::shared_ptr<DeviceObject> device = deviceObject();
    co_await openHeld(new SwitchManagementPage(matrix(), m_switches), QStringLiteral("/SwitchManagementPage"));
}

QCoro::Task<void> SwitchMatrixPage::openPortFilter()
{
    std::shared_ptr<DeviceObject> device = deviceObject();
    // Polling is held as long as this local lives, which is until the dialog closes. It is
    // declared after the device and so is released before it.
    auto hold = device->holdPolling();
    co_await execAsync(new FilterDialog(matrix(), m_switches, portFilterLook(), window()));
}

QCoro::Task<void> SwitchMatrixPage::saveConfiguration()
{
    QPointer<SwitchMatrixPage> self(this);
    std::shared_ptr<MatrixDevice> device = std::dynamic_pointer_cast<MatrixDevice>(deviceObject());
    // The demo's switches are not asked: whatever they answer, nothing is kept.
    if (device->item.isDemo()) {
        showRSnackbar(QStringLiteral("Save configuration is not available in demo mode"), 4);
        co_return;
    }
    const Outcome outcome = co_await m_switches->saveConfiguration();
    // The page may have been closed while the switches were saving; no member may be used before
    // this check.
    if (!self)
        co_return;
    // With a problem of "timeout", a family that prefixes reasons shows "Failed to save
    // configuration: timeout", others just "timeout". A refusal is shown as it stands, without the
    // prefix.
    if (outcome.ok)
        showGreenSnackbar(QStringLiteral("Configuration saved for ") + recordTag(device->item), 4);
    else if (outcome.refused)
        showRSnackbar(outcome.problem, 4);
    else if (outcome.problem.isEmpty())
        showRSnackbar(QStringLiteral("Failed to save configuration"), 4);
    else
        showRSnackbar(rule().saveReasonPrefixed ? QStringLiteral("Failed to save configuration: ") + outcome.problem
                                                : outcome.problem,
                      4);
}

QCoro::Task<void> SwitchMatrixPage::enteredBackground(AppLifecycleState state)
{
    QPointer<SwitchMatrixPage> self(this);
    // Keeps m_switches valid during the logout even if the page goes meanwhile; the base class's
    // step is then skipped.
    std::shared_ptr<DeviceObject> device = deviceObject();
    if (m_switches)
        co_await m_switches->logout();
    if (self)
        co_await MatrixDevicePage::enteredBackground(state);
}

} // namespace kelzo::vlanswitch
