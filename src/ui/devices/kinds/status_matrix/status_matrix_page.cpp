/*
 * Runs the shared frame of a matrix page: start-up and polling, sending changes, the routing and
 * status tabs, and the menu entries. Routes sent from a tab built on applyRoutingLook() come back
 * through change(), which waits for the answer while the poll is held and then reports it as
 * m_look says. The tabs share the page's one MatrixPicks object, which tabChanging() empties when
 * the user goes elsewhere. Titles, timings and messages come from the look given at construction.
 */
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

#include "ui/devices/framework/held_change.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/framework/routed_status_tab.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QPointer>

namespace kelzo::sxmatrix {

// Has the signature of StatusMatrixPageLook::report, so it can be set there directly; the unused
// second parameter is there for that. Unlike the default report, it gives text on success too.
QString sentOrProblem(const Outcome &sent, const QString &)
{
    return sent ? QStringLiteral("Command sent") : sent.problem;
}

// The base gets a copy of `device` before the member takes the pointer by move; bases are
// initialised first, so the copy is made while the pointer is still set.
StatusMatrixPage::StatusMatrixPage(ServiceProvider &services, std::shared_ptr<StatusMatrixDevice> device,
                                   StatusMatrixPageLook look, QWidget *parent)
    : MatrixDevicePage(services, device, parent), m_device(std::move(device)), m_look(std::move(look))
{
    setObjectName(m_look.objectName);
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    // With no poll tag the constructor ends before it touches m_device.
    if (m_look.pollTag.isEmpty())
        return;
    m_device->init();
    startPolling(m_look.pollTag);
}

QCoro::Task<void> StatusMatrixPage::change(QCoro::Task<Outcome> sending, QString what)
{
    // The page may be closed while the change is under way. The QPointer tells whether it still
    // exists, and the local shared_ptr keeps the device alive until the answer is in.
    QPointer<StatusMatrixPage> self(this);
    const std::shared_ptr<StatusMatrixDevice> device = m_device;
    const Outcome sent = co_await heldChange(this, device.get(), std::move(sending), m_look.holdAfter_ms, m_look.thrownPrefix);
    if (!self)
        co_return;
    // A report function decides alone what is shown. Without one, success gives an empty text and
    // so no bar, while `what` "Routing" with the problem "timeout" gives "Routing failed:
    // timeout".
    const QString text = m_look.report ? m_look.report(sent, what)
                         : sent        ? QString()
                                       : what + QStringLiteral(" failed: ") + sent.problem;
    if (!text.isEmpty())
        showNSnackbar(this, text);
}

void StatusMatrixPage::tabChanging(int index)
{
    // The picks are emptied in place rather than replaced, since the looks handed out hold the
    // same object. An index without a label counts as another tab.
    if (!m_look.picksTab.isEmpty() && tabLabels().value(index) != m_look.picksTab)
        m_picks->clear();
}

MatrixOperationLook StatusMatrixPage::applyRoutingLook(const QString &what)
{
    MatrixOperationLook look;
    look.title = QStringLiteral("Outputs");
    look.disconnect = false;
    look.applyButton = true;
    look.picks = m_picks;
    // The lambda keeps a bare `this`, so the look belongs only in widgets that do not outlive the
    // page. `what` is copied, as the caller's string may be gone by the time a route is sent.
    look.runChange = [this, what](QCoro::Task<Outcome> sending) { return change(std::move(sending), what); };
    return look;
}

QWidget *StatusMatrixPage::chipRoutingTab(const QString &objectName, QWidget *parent)
{
    MatrixOperationLook look = applyRoutingLook();
    look.inputTitle = QStringLiteral("Inputs");
    look.stackWhenTall = true;
    look.presets = false;
    look.keepPicksOnFailure = true;
    look.useMarkedChips();
    auto *tab = new MatrixOperationTab(m_device.get(), look, parent);
    tab->setObjectName(objectName);
    return tab;
}

QWidget *StatusMatrixPage::routedStatusTab(const QString &objectName, int arrowSize, QWidget *parent)
{
    auto *tab = new RoutedStatusTab(m_device.get(), m_device->outputCount(), arrowSize, parent);
    tab->setObjectName(objectName);
    return tab;
}

QCoro::Task<void> StatusMatrixPage::openPortNames()
{
    co_await execAsync(new PortNamesDialog(m_device.get(), QStringLiteral("Input/Output Setup"), this));
}

QCoro::Task<void> StatusMatrixPage::openPresetChoice(PresetChoiceDialog::Action action)
{
    // Any action other than save or load takes the clear title.
    const QString title = action == PresetChoiceDialog::Action::save   ? m_look.saveTitle
                          : action == PresetChoiceDialog::Action::load ? m_look.loadTitle
                                                                       : m_look.clearTitle;
    co_await execAsync(new PresetChoiceDialog(m_device.get(), action, title, this));
}

DevicePage::MenuEntry StatusMatrixPage::presetNamesEntry(const QString &lockKey)
{
    // The label is fixed when the entry is made, but the dialog's title is read from m_look when
    // the entry is chosen.
    return {m_look.presetNamesTitle, lockKey, [this] { return openPresetAliases(m_look.presetNamesTitle, PresetAliasesDialog::Form::names); }};
}

DevicePage::MenuEntry StatusMatrixPage::presetChoiceEntry(PresetChoiceDialog::Action action, const QString &lockKey)
{
    // The menu's wording is separate from the dialog's title: by default "Save Preset" opens a
    // dialog titled "Save App Preset".
    const QString label = action == PresetChoiceDialog::Action::save   ? QStringLiteral("Save Preset")
                          : action == PresetChoiceDialog::Action::load ? QStringLiteral("Load Preset")
                                                                       : QStringLiteral("Clear Preset");
    return {label, lockKey, [this, action] { return openPresetChoice(action); }};
}

QList<DevicePage::MenuEntry> StatusMatrixPage::menuEntries()
{
    // Clearing is not offered here; a page that wants it can override this and add
    // presetChoiceEntry() with the clear action.
    return {manualEntry(), portSetupEntry([this] { return openPortNames(); }), presetNamesEntry(),
            presetChoiceEntry(PresetChoiceDialog::Action::save), presetChoiceEntry(PresetChoiceDialog::Action::load)};
}

} // namespace kelzo::sxmatrix
