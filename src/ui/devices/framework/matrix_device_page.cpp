/*
 * Frames a matrix's page around one shared device: it puts the banner on top, builds the tabs and
 * runs the menu steps as coroutines. The steps for port setup, preset names, accounts and reboot
 * first ask the device for the matching capability and end quietly without it. They then await a
 * dialog, during which the page itself may be destroyed, so what is needed afterwards is held in
 * locals or checked through a QPointer.
 */
#include "ui/devices/framework/matrix_device_page.h"

#include "core/app/app_context.h"
#include "ui/base/navigator.h"
#include "ui/devices/framework/account_dialogs.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/framework/reach_banner.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/matrix/port_name_change_modal_switch.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"

#include <QBoxLayout>

namespace kelzo {

namespace {

QString recordTag(const DeviceItem &item)
{
    return item.tag.isSet() ? item.tag.get() : QString();
}

} // namespace

// The base is initialised before the member, so it gets its copy of the pointer before `device` is
// moved from.
MatrixDevicePage::MatrixDevicePage(ServiceProvider &services, std::shared_ptr<MatrixDevice> device, QWidget *parent)
    : DevicePage(services, device, parent), m_matrix(std::move(device))
{
    m_banner = new ReachBanner(m_matrix.get(), body());
    // Relies on the body's layout being a box layout; index 0 puts the banner above whatever it
    // already holds.
    static_cast<QBoxLayout *>(body()->layout())->insertWidget(0, m_banner);
}

QString MatrixDevicePage::showPortsLabel() const
{
    return m_matrix->viewOptions().showAll ? QStringLiteral("Show Active Ports") : QStringLiteral("Show All Ports");
}

void MatrixDevicePage::toggleShowAll()
{
    // The options are read, changed in one flag and written back whole, so the others keep their
    // values.
    MatrixViewOptions options = m_matrix->viewOptions();
    options.showAll = !options.showAll;
    m_matrix->setViewOptions(options);
}

QCoro::Task<void> MatrixDevicePage::openPortSettings()
{
    if (!capability<PortRoles>(m_matrix.get()))
        co_return;
    // Lives in the coroutine's frame, so the poll stays held until the dialog is closed.
    auto hold = m_matrix->holdPolling();
    co_await execAsync(new PortNameChangeModalSwitch(contextOf(services()), m_matrix, window()));
}

QCoro::Task<void> MatrixDevicePage::openPresetAliases(QString title, PresetAliasesDialog::Form form)
{
    if (!capability<PresetAliases>(m_matrix.get()))
        co_return;
    co_await execAsync(new PresetAliasesDialog(m_matrix.get(), title, form, window()));
}

QCoro::Task<void> MatrixDevicePage::openAccounts()
{
    if (!capability<AccountManagement>(m_matrix.get()))
        co_return;
    co_await execAsync(new ManageUsersDialog(m_matrix.get(), window()));
}

QCoro::Task<void> MatrixDevicePage::rebootAfterConfirmation()
{
    QPointer<MatrixDevicePage> self(this);
    // Keeps the device alive through both awaits even if the page goes; `rebootable` points into
    // it.
    std::shared_ptr<MatrixDevice> device = m_matrix;
    Rebootable *rebootable = capability<Rebootable>(device.get());
    if (!rebootable)
        co_return;
    const int answer = co_await execAsync(new ConfirmationDialog(QStringLiteral("Are you sure you want to reboot?"), window()));
    // `self` is tested again after each await, before any member is used.
    if (!self || answer != QDialog::Accepted)
        co_return;
    Outcome outcome;
    try {
        outcome = co_await rebootable->reboot();
    } catch (const std::exception &error) {
        outcome = Outcome::failure(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (!outcome.ok) {
        showRSnackbar(rebootFailureText(outcome), 4);
        co_return;
    }
    // Read into a local before the pop, so the message's text no longer depends on the page.
    const QString tag = recordTag(device->item);
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    showGreenSnackbar(QStringLiteral("Rebooting ") + tag);
}

QString MatrixDevicePage::rebootFailureText(const Outcome &outcome) const
{
    return outcome.problem.isEmpty() ? QStringLiteral("Reboot failed") : QStringLiteral("Reboot failed: ") + outcome.problem;
}

void MatrixDevicePage::offerMatrixTabs(Looks looks)
{
    MatrixDevice *d = m_matrix.get();
    const AppPaths &paths = contextOf(services()).paths();
    // The builders are kept beyond this call, so each look is captured by value; the device and
    // the paths are not copied and must outlive the tabs.
    QList<Tab> tabs{
        {QStringLiteral("Operation"), QStringLiteral("video_settings"),
         [d, look = looks.operation, make = looks.operationTab](QWidget *parent) -> QWidget * {
             return make ? make(d, look, parent) : new MatrixOperationTab(d, look, parent);
         }},
        {QStringLiteral("Inputs"), QStringLiteral("input"),
         [d, look = looks.inputs](QWidget *parent) -> QWidget * { return new MatrixPortListTab(d, PortRole::input, look, parent); }},
        {QStringLiteral("Outputs"), QStringLiteral("output"), [d, look = looks.outputs](QWidget *parent) -> QWidget * {
             return new MatrixPortListTab(d, PortRole::output, look, parent);
         }},
    };
    if (looks.statusTab)
        tabs.append({QStringLiteral("Status"), QStringLiteral("notes"), [d, &paths, look = looks.status](QWidget *parent) -> QWidget * {
                         return new MatrixStatusTab(paths, d, look, parent);
                     }});
    setTabs(std::move(tabs));
}

} // namespace kelzo
