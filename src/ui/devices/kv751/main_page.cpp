/*
 * Runs the decoder page's actions against the device and keeps what the page itself shows: the
 * focused slot, the selected preset and the loaded presets. An action asks the installer's lock
 * for its function first; those that go through run() also mark the page busy and rebuild the
 * scene before and after. When the device reports a change, followDevice() reloads from the record
 * and redraws. The actions are coroutines, so the page can be gone after a co_await: they test a
 * QPointer to it before they touch its members again.
 */
#include "ui/devices/kv751/main_page.h"

#include "core/services/service_provider.h"
#include "core/data/asset_files.h"
#include "core/devices/ip694/ip694_image_rgba.h"
#include "core/devices/ip694/ip694_nv12.h"
#include "core/devices/ip694/ip694_wall_bg.h"
#include "core/devices/kv751/family.h"
#include "platform/kelzo_exception.h"
#include "platform/services.h"
#include "core/common/detach.h"
#include "core/devices/framework/user_lock.h"
#include "core/remotes/remote_page_arguments.h"
#include "ui/base/theme.h"
#include "ui/devices/kv751/preset_row.h"
#include "ui/devices/kv751/presets_page.h"
#include "ui/devices/kv751/source_editor.h"
#include "ui/devices/kv751/source_text.h"
#include "ui/devices/kv751/unit_sheets.h"
#include "ui/widgets/scene/remote_scene_controls.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QDialog>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::kv751 {

namespace {

// Stands in wherever the record has no usable name: in the placeholder item and in the page title.
const QString kPlaceholderName = QStringLiteral("KV-IP694TR");

// A free function because it runs in the base class initialiser, before any member of the page
// exists. A device handed in through the arguments and returned unchanged keeps its controller as
// it is; any other device has its controller reset before the page uses it.
DeviceObjectPtr deviceFrom(ServiceProvider &services, const DevicePageArguments &arguments)
{
    auto device = pageDevice<Device>(services, arguments,
                                     {.placeholder = placeholderRemoteItem(kPlaceholderName, QString::fromLatin1(kKv751))});
    if (device != arguments.device)
        device->resetController();
    return device;
}

// The name is trimmed before the test, so a record named with spaces alone also gets the
// placeholder. An unset name is never read.
QString titleOf(const DeviceItem &item)
{
    const QString name = item.displayName.isSet() ? item.displayName.get().trimmed() : QString();
    return name.isEmpty() ? kPlaceholderName : name;
}

// The lock dialog: the preset's label in quotes, "Cancel" and the confirming button.
QCoro::Task<bool> confirmLockChange(QWidget *context, const Ip694ScenePreset &preset, bool lock)
{
    // The parent is the top-level window rather than the page, so closing the page alone does not
    // delete the dialog under the waiting coroutine.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("presetLockDialog"));
    const QString title = lock ? QStringLiteral("Lock preset?") : QStringLiteral("Unlock preset?");
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    const QString text = lock ? QStringLiteral("“%1” will keep its saved routing. Assign changes stay until you Apply, "
                                               "but will not update this preset’s sticky memory.")
                              : QStringLiteral("“%1” will remember routing changes again after Apply.");
    // The label is filled in by a single arg() call, so a label that itself contains "%1" is shown
    // as typed and not replaced again.
    auto *body = new QLabel(text.arg(preset.label), dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto *buttons = new QDialogButtonBox(dialog);
    // The roles, not the button texts, decide which of the box's two signals a click raises, and
    // so whether the dialog accepts or rejects.
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    QPushButton *confirm = buttons->addButton(lock ? QStringLiteral("Lock") : QStringLiteral("Unlock"),
                                              QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("okButton"));
    confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    const int answer = co_await execAsync(dialog);
    // Closing the dialog with Escape or from its title bar ends in a rejection too, so it counts
    // as "no".
    co_return answer == QDialog::Accepted;
}

} // namespace

// The base is built first and owns the device as a DeviceObject; the static cast holds because
// deviceFrom() asked for a Device. The scanner starts as the default one and can be replaced later
// through its setter.
MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : DevicePage(services, deviceFrom(services, arguments), parent),
      m_device(std::static_pointer_cast<Device>(deviceObject())),
      m_scanner(Ip694EncoderFind::defaultScanner(services))
{
    setObjectName(QStringLiteral("kv751MainPage"));
    menuFollowsUserLock();
    scaffold()->setTitle(titleOf(m_device->item));
    if (menuButton())
        menuButton()->setToolTip(QStringLiteral("More"));
    // This comes before the scaffold is made, so the scene builder finds the presets, the
    // selection and the focus already set.
    open();
    m_scene = new RemoteSceneScaffold(
        QString(), true, {},
        [this](QWidget *parent, const RemoteSceneLayoutInfo &info) { return buildScene(parent, info); }, body());
    body()->layout()->setContentsMargins(0, 0, 0, 0);
    body()->layout()->addWidget(m_scene);
    // Connected last, when the scaffold is there to rebuild. Having the page as receiver ends the
    // connection with the page, which matters because a running action can keep the device alive
    // longer.
    connect(m_device.get(), &DeviceObject::changed, this, &MainPage::followDevice);
}

MainPage::~MainPage() = default;

// The page keeps no copy of the answer but asks for each action, passing the record as it is at
// that moment.
bool MainPage::allowed(const QString &functionKey) const
{
    return checkUserLock(services(), m_device->item, functionKey);
}

// Chooses what the page starts with. A record whose scene was never set gets the "builtin_1x1"
// preset, or the first preset if that one is missing, or an empty scene if there are no presets. A
// record with a scene keeps it, and only the matching preset id is looked up.
void MainPage::open()
{
    DeviceItem &item = m_device->item;
    m_presets = Ip694ScenePersistence::loadPresets(item);
    if (Ip694ScenePersistence::isVirginDesired(item)) {
        std::optional<Ip694ScenePreset> start;
        for (const Ip694ScenePreset &preset : m_presets)
            if (preset.id == QLatin1String("builtin_1x1"))
                start = preset;
        if (!start && !m_presets.isEmpty())
            start = m_presets.first();
        if (start) {
            // The id is set at once, while the device takes over the scene in a detached task, so
            // the first build can already mark the preset.
            m_selectedPresetId = start->id;
            detach(m_device->setDesiredFromPreset(*start), QStringLiteral("KV751: first scene"));
        } else {
            // The empty scene takes its canvas from the record. It is always set on the item but
            // is persisted only for a device that has a record in the store; otherwise it lives in
            // memory alone.
            Ip694ScenePersistence::setDesired(item, DesiredScene::empty(Ip694ScenePersistence::canvasOf(item)));
            if (m_device->recordInStore())
                detach(endpoints(services()).saves.persist(item), QStringLiteral("KV751: first scene"));
        }
    } else {
        m_selectedPresetId = Ip694ScenePersistence::resolveSelectedPresetId(item, m_presets);
    }
    ensureFocusSlot();
}

// Focus is checked before the redraw because the new layout may lack the focused slot. The
// selected preset id is left alone here; the actions that can change it set it themselves.
void MainPage::followDevice()
{
    m_presets = Ip694ScenePersistence::loadPresets(m_device->item);
    ensureFocusSlot();
    rebuild();
}

// The menu button is disabled while an action runs, since run() would drop whatever the menu
// started. Both pointers are tested because a page may have no menu button and the scaffold is
// made late in the constructor.
void MainPage::rebuild()
{
    if (menuButton())
        menuButton()->setEnabled(!m_busy);
    if (m_scene)
        m_scene->rebuild();
}

// Returns the slot numbers of the staged layout in cell order. These are the cells' own index
// values, not positions in the list, so callers must look them up with contains() and not count on
// 0, 1, 2.
QList<int> MainPage::paneSlots() const
{
    const DesiredScene desired = m_device->desired();
    QList<int> parts;
    for (const LayoutCell &cell : Ip694LayoutCatalog::resolve(desired.cells, desired.templateId).cells)
        parts << cell.index;
    return parts;
}

// Moves the focus only when its slot is gone. With slots 1 to 4 and focus on 3, a change to a
// layout with slot 1 alone moves the focus to 1, while a change to slots 1 to 3 leaves it. A
// layout without panes leaves the old number standing.
void MainPage::ensureFocusSlot()
{
    const QList<int> parts = paneSlots();
    if (!parts.isEmpty() && !parts.contains(m_focusedSlot))
        m_focusedSlot = parts.first();
}

// The slot a chip routes into. After ensureFocusSlot() the focus is one of the panes whenever
// there are any, so the fallback matters only for a layout without panes, which yields slot 1.
int MainPage::routingSlot()
{
    ensureFocusSlot();
    const QList<int> parts = paneSlots();
    if (parts.contains(m_focusedSlot))
        return m_focusedSlot;
    return parts.isEmpty() ? 1 : parts.first();
}

// Works from the record and the presets as last loaded, so a caller that changed the preset list
// must reload m_presets first.
void MainPage::reresolveSelectedPreset()
{
    m_selectedPresetId = Ip694ScenePersistence::resolveSelectedPresetId(m_device->item, m_presets);
}

// The outcome picks the look: no value gives a neutral bar, true a green one, false an advice.
// Blank text is dropped, and so is any message for a hidden page, so callers need not test
// visibility just to report a result. The earlier bar is cleared first, letting the newest message
// replace it.
void MainPage::showMessage(const QString &text, std::optional<bool> success)
{
    if (text.trimmed().isEmpty() || !isVisible())
        return;
    clearNSnackBar(this);
    if (!success)
        showNSnackbar(this, text);
    else if (*success)
        showGreenSnackbar(text);
    else
        showAdvice(this, text);
}

// The busy flag is set before the first wait, so a second call made meanwhile returns at once
// without running its action or queuing it. The rebuild on each side lets the controls show the
// busy state and then the outcome.
QCoro::Task<> MainPage::run(const std::function<QCoro::Task<>()> &action)
{
    if (m_busy)
        co_return;
    QPointer<MainPage> self(this);
    m_busy = true;
    rebuild();
    try {
        QCoro::Task<> running = action();
        co_await std::move(running);
    } catch (...) {
        // The flag must be cleared on failure as well, or the page would refuse every later
        // action. If the page is gone, its flag went with it. The exception then goes on to the
        // caller.
        if (self) {
            m_busy = false;
            rebuild();
        }
        throw;
    }
    if (self) {
        m_busy = false;
        rebuild();
    }
}

// The lock is asked before run(), so a locked press shows its message without making the page
// busy. The device reports failure in its result rather than only by throwing, and its message is
// shown either way.
QCoro::Task<> MainPage::apply(bool forceRebind)
{
    if (!allowed(QStringLiteral("applyLayout"))) {
        showMessage(kLockedByInstaller, false);
        co_return;
    }
    QPointer<MainPage> self(this);
    // A copy of the shared pointer keeps the device alive for the rest of the call, even if the
    // page closes while the unit is being written.
    std::shared_ptr<Device> device = m_device;
    // A coroutine lambda reads its captures from the closure, not from its own frame. The closure
    // is therefore held in a named local that lives until run() has finished; a temporary passed
    // to a task awaited later would leave the captures dangling.
    const std::function<QCoro::Task<>()> action = [self, device, forceRebind]() -> QCoro::Task<> {
        QCoro::Task<Ip694OpsResult> applying = device->apply(forceRebind);
        const Ip694OpsResult result = co_await std::move(applying);
        if (self)
            self->showMessage(result.message, result.ok);
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

// Shares the "applyLayout" lock with apply(), so whoever may not apply a scene may not discard one
// either.
QCoro::Task<> MainPage::discard()
{
    if (!allowed(QStringLiteral("applyLayout"))) {
        showMessage(kLockedByInstaller, false);
        co_return;
    }
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    const std::function<QCoro::Task<>()> action = [self, device]() -> QCoro::Task<> {
        QCoro::Task<> discarding = device->discardDesiredToLastApplied();
        co_await std::move(discarding);
        if (!self)
            co_return;
        // The scene that came back can belong to another preset and have other panes, so both
        // selection and focus are worked out again before run() rebuilds.
        self->reresolveSelectedPreset();
        self->ensureFocusSlot();
        self->showMessage(QStringLiteral("Changes discarded"));
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

// The preset is taken by value because m_presets can be reloaded while this waits, which would
// invalidate a reference into the list.
QCoro::Task<> MainPage::selectPreset(Ip694ScenePreset preset)
{
    if (!allowed(QStringLiteral("changePreset"))) {
        showMessage(kLockedByInstaller, false);
        co_return;
    }
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    const std::function<QCoro::Task<>()> action = [self, device, preset]() -> QCoro::Task<> {
        QCoro::Task<> choosing = device->setDesiredFromPreset(preset);
        co_await std::move(choosing);
        if (!self)
            co_return;
        // Set only once the device has taken the scene, so a failure leaves the earlier preset
        // marked.
        self->m_selectedPresetId = preset.id;
        self->ensureFocusSlot();
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

// The device decides which preset is restored; the page only looks up the selection afterwards. It
// uses the same lock as choosing a preset.
QCoro::Task<> MainPage::restorePreset()
{
    if (!allowed(QStringLiteral("changePreset"))) {
        showMessage(kLockedByInstaller, false);
        co_return;
    }
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    const std::function<QCoro::Task<>()> action = [self, device]() -> QCoro::Task<> {
        QCoro::Task<> restoring = device->restoreSelectedPreset();
        co_await std::move(restoring);
        if (!self)
            co_return;
        self->reresolveSelectedPreset();
        self->ensureFocusSlot();
        self->showMessage(QStringLiteral("Preset restored"));
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

QCoro::Task<> MainPage::togglePresetLock(Ip694ScenePreset preset)
{
    if (!allowed(QStringLiteral("presetStickyLock"))) {
        showMessage(kLockedByInstaller, false);
        co_return;
    }
    QPointer<MainPage> self(this);
    // The target state comes from the preset as it was clicked, and the dialog and the device call
    // both use this one value, so the user gets what the question named.
    const bool lock = !preset.locked;
    QCoro::Task<bool> asking = confirmLockChange(this, preset, lock);
    const bool confirmed = co_await std::move(asking);
    // The question is asked outside run(), so the page is not busy while it is open. The QPointer
    // is tested before isVisible(), which would otherwise be called on a deleted page.
    if (!confirmed || !self || !isVisible())
        co_return;
    std::shared_ptr<Device> device = m_device;
    const std::function<QCoro::Task<>()> action = [self, device, preset, lock]() -> QCoro::Task<> {
        QCoro::Task<> locking = device->setPresetLocked(preset.id, lock);
        co_await std::move(locking);
        if (!self)
            co_return;
        // The presets are loaded again because the lock is part of each preset, and the preset row
        // would otherwise go on showing the old state.
        self->m_presets = Ip694ScenePersistence::loadPresets(device->item);
        self->showMessage(lock ? QStringLiteral("Preset locked") : QStringLiteral("Preset unlocked"));
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

// Takes no action while run() is busy, but does not mark the page busy itself. The redraw comes
// from the device's change signal, through followDevice().
QCoro::Task<> MainPage::assignFromChip(QString chipId)
{
    if (m_busy)
        co_return;
    if (!allowed(QStringLiteral("assignSources"))) {
        showMessage(kLockedByInstaller, false);
        co_return;
    }
    const int slot = routingSlot();
    // The empty chip carries a reserved id instead of a source id, so it must be caught before the
    // id reaches assignSlot().
    if (chipId == kEmptyChipId) {
        QCoro::Task<> clearing = clearSlot(slot);
        co_await std::move(clearing);
        co_return;
    }
    QPointer<MainPage> self(this);
    m_focusedSlot = slot;
    QCoro::Task<> assigning = m_device->assignSlot(slot, chipId);
    co_await std::move(assigning);
    // The focus is set again because a change reported during the wait can run followDevice(),
    // which may have moved it.
    if (self)
        m_focusedSlot = slot;
}

// An empty optional as the source empties the slot. The lock is asked here too, since this can be
// called without going through assignFromChip(). The slot is used as given, without a check
// against the current layout.
QCoro::Task<> MainPage::clearSlot(int slot)
{
    if (!allowed(QStringLiteral("assignSources"))) {
        showMessage(kLockedByInstaller, false);
        co_return;
    }
    QPointer<MainPage> self(this);
    m_focusedSlot = slot;
    QCoro::Task<> clearing = m_device->assignSlot(slot, std::nullopt);
    co_await std::move(clearing);
    if (self)
        m_focusedSlot = slot;
}

QCoro::Task<> MainPage::editSources()
{
    if (!allowed(QStringLiteral("editSources"))) {
        showMessage(kLockedByInstaller, false);
        co_return;
    }
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    SecretStore *secrets = endpoints(services()).secrets;
    // A record without an id uses -1 as its key for the secret store, both when reading and when
    // storing.
    const qint64 recordId = device->item.id.isSet() ? device->item.id.get() : -1;
    QList<Ip694Source> library = device->sources();
    // Without a secret store the editor opens with the library as the device gives it, the storing
    // step below is skipped, and the sources are still saved.
    if (secrets) {
        QCoro::Task<QList<Ip694Source>> reading = Ip694SourceSecrets::withPasswords(*secrets, recordId, library);
        library = co_await std::move(reading);
    }
    if (!self)
        co_return;
    QCoro::Task<std::optional<QList<Ip694Source>>> editing = showIp694SourceEditor(this, library, m_scanner);
    const std::optional<QList<Ip694Source>> edited = co_await std::move(editing);
    if (!edited)
        co_return;
    // The record keeps no stream password: they go to the secret store first,
    // and the library is not saved when they could not.
    bool kept = true;
    if (secrets) {
        QCoro::Task<bool> storing = Ip694SourceSecrets::storePasswords(*secrets, recordId, *edited);
        kept = co_await std::move(storing);
    }
    if (!kept) {
        if (self)
            self->showMessage(QStringLiteral("Could not keep the stream passwords in the secret store; the sources were "
                                             "not saved. Check the secret store and try again."),
                              false);
        co_return;
    }
    // The device gets the library as the editor first saw it along with the edited one. This step
    // needs no page, so an edit confirmed before the page closed is still saved.
    QCoro::Task<> saving = device->saveSources(library, *edited);
    co_await std::move(saving);
}

QCoro::Task<> MainPage::openSourceVisibilityFilter()
{
    if (!allowedNow(QStringLiteral("editSources")))
        co_return;
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    const QList<Ip694Source> shown = device->sources();
    QList<RemoteSourceVisibilityRow> rows;
    for (const Ip694Source &source : shown)
        rows << RemoteSourceVisibilityRow{source.id, source.label, source.visible, ip694SourceSubtitle(source)};
    QCoro::Task<std::optional<QHash<QString, bool>>> asking = showRemoteSourceVisibilityDialog(this, rows);
    const std::optional<QHash<QString, bool>> chosen = co_await std::move(asking);
    if (!chosen)
        co_return;
    // The original list stays untouched because saveSources() is given both the state before and
    // the state after.
    QList<Ip694Source> library = shown;
    // A source missing from the answer keeps its present state. With A visible and B hidden, an
    // answer holding only B as true leaves both visible.
    for (Ip694Source &source : library)
        source.visible = chosen->value(source.id, source.visible);
    QCoro::Task<> saving = device->saveSources(shown, library);
    co_await std::move(saving);
}

QCoro::Task<> MainPage::openDisplayOutput()
{
    if (!allowedNow(QStringLiteral("decoderChannel")))
        co_return;
    QPointer<MainPage> self(this);
    QCoro::Task<> showing = showIp694DisplayOutputSheet(this, m_device);
    co_await std::move(showing);
    // The sheet can change what the scene is drawn from, so the page is built anew once it closes,
    // provided it is still there and shown.
    if (self && self->isVisible())
        self->rebuild();
}

// The sheet does its own work with the device. Nothing of the page is touched after the wait, so
// no QPointer is needed, and the page is not marked busy.
QCoro::Task<> MainPage::openInfoOsd()
{
    if (!allowedNow(QStringLiteral("infoOsd")))
        co_return;
    QCoro::Task<> showing = showIp694InfoOsdSheet(this, m_device);
    co_await std::move(showing);
}

QCoro::Task<> MainPage::openIdOsd()
{
    if (!allowedNow(QStringLiteral("idOsd")))
        co_return;
    QCoro::Task<> showing = showIp694IdOsdSheet(this, m_device);
    co_await std::move(showing);
}

QCoro::Task<> MainPage::openDecoderName()
{
    if (!allowedNow(QStringLiteral("decoderName")))
        co_return;
    QCoro::Task<> showing = showIp694DecoderNameDialog(this, m_device);
    co_await std::move(showing);
}

QCoro::Task<> MainPage::openPresetsPage()
{
    if (!allowedNow(QStringLiteral("managePresets")))
        co_return;
    QPointer<MainPage> self(this);
    QCoro::Task<> showing = openIp694PresetsPage(this, m_device);
    co_await std::move(showing);
    if (!self || !self->isVisible())
        co_return;
    m_presets = Ip694ScenePersistence::loadPresets(m_device->item);
    if (m_selectedPresetId) {
        // The selected preset may have been deleted on the presets page. If its id is no longer in
        // the reloaded list, the selection is emptied so that no later step looks for a missing
        // preset.
        bool kept = false;
        for (const Ip694ScenePreset &preset : m_presets)
            kept = kept || preset.id == *m_selectedPresetId;
        if (!kept)
            m_selectedPresetId.reset();
    }
    rebuild();
}

QCoro::Task<> MainPage::clearDisplay()
{
    if (!allowedNow(QStringLiteral("clearDisplay")))
        co_return;
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    const std::function<QCoro::Task<>()> action = [self, device]() -> QCoro::Task<> {
        QCoro::Task<Ip694OpsResult> clearing = device->clear();
        const Ip694OpsResult result = co_await std::move(clearing);
        if (!self)
            co_return;
        // Done whether or not the clear succeeded, so the page shows the scene the record holds
        // now and not the one assumed before the call.
        self->reresolveSelectedPreset();
        self->ensureFocusSlot();
        self->showMessage(result.message, result.ok);
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

// Setting and clearing share one path: clearing sends a black frame, setting sends a picked image
// converted to the same NV12 form. What the action needs from the page is read before it starts,
// so the later steps do not depend on the page for it.
QCoro::Task<> MainPage::pushWallBackground(bool clearing)
{
    if (!allowedNow(QStringLiteral("wallBackground")))
        co_return;
    QPointer<MainPage> self(this);
    const QString decoderIp = m_device->item.ipaddr.isSet() ? m_device->item.ipaddr.get().trimmed() : QString();
    PlatformServices *platform = &services().platform();
    // A resolver set on the page wins over the application's own. Either may be empty, which is
    // why it is tested before it is called below.
    const auto bind = m_wallBind ? m_wallBind : endpoints(services()).bindResolver;
    const std::function<QCoro::Task<>()> action = [self, clearing, decoderIp, platform, bind]() -> QCoro::Task<> {
        if (decoderIp.isEmpty()) {
            self->showMessage(QStringLiteral("Decoder IP not set"), false);
            co_return;
        }
        QByteArray frame;
        // The question is asked inside run(), so the page stays busy until it is answered and no
        // other action can slip in between.
        if (clearing) {
            QCoro::Task<bool> asking = confirmUnitAction(
                self, QStringLiteral("wallClearConfirm"), QStringLiteral("Clear wall background?"),
                QStringLiteral("Overwrites the underlay with black. Open content windows stay above it. This does not "
                               "factory-reset the unit."),
                QStringLiteral("Clear"));
            const bool yes = co_await std::move(asking);
            if (!yes || !self || !self->isVisible())
                co_return;
            frame = ip694::Ip694Nv12::black();
        } else {
            // No image means the user cancelled, which ends the action without a message. The page
            // is tested again because it can close while the picker is open.
            const std::optional<QByteArray> picked = LocalImagePick::pickImageBytes(*platform);
            if (!picked || !self)
                co_return;
            self->showMessage(QStringLiteral("Preparing image…"));
            // A picture that cannot be decoded or converted is reported here and nothing is sent.
            // Other kinds of exception pass through run() to the caller.
            try {
                frame = ip694::Ip694Nv12::fromRgba8888(ip694::Ip694ImageRgba::decodeToWallRgba(*picked));
            } catch (const KelzoException &error) {
                self->showMessage(QStringLiteral("Could not read image: ") + error.message(), false);
                co_return;
            } catch (const std::exception &error) {
                self->showMessage(QStringLiteral("Could not read image: ") + QString::fromUtf8(error.what()), false);
                co_return;
            }
        }
        // Stays empty when there is no resolver or it finds no local address; the push is then
        // made without one.
        std::optional<QString> local;
        if (bind) {
            QCoro::Task<std::optional<QString>> resolving = bind(decoderIp);
            local = co_await std::move(resolving);
        }
        // The progress callback can be called after the page has closed or been hidden, so it
        // makes its own test each time and does not rely on the checks around it.
        QCoro::Task<ip694::Ip694WallBgResult> pushing =
            ip694::Ip694WallBg::pushNv12(local, decoderIp, frame, [self](const QString &text) {
                if (self && self->isVisible())
                    self->showMessage(text);
            });
        const ip694::Ip694WallBgResult result = co_await std::move(pushing);
        if (!self || !self->isVisible())
            co_return;
        if (result.ok)
            self->showMessage(clearing ? QStringLiteral("Background cleared") : QStringLiteral("Background uploaded"),
                              true);
        else
            self->showMessage(result.message.value_or(QString()).isEmpty() ? QStringLiteral("Background upload failed")
                                                                            : *result.message,
                              false);
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

QCoro::Task<> MainPage::reboot()
{
    if (!allowedNow(QStringLiteral("reboot")))
        co_return;
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    const std::function<QCoro::Task<>()> action = [self, device]() -> QCoro::Task<> {
        QCoro::Task<bool> asking = confirmUnitAction(
            self, QStringLiteral("rebootConfirm"), QStringLiteral("Reboot decoder?"),
            QStringLiteral("The display will go offline briefly, then come back on the same network address."),
            QStringLiteral("Reboot"));
        const bool yes = co_await std::move(asking);
        // A "no", or a page closed or hidden before the answer, ends the action before anything is
        // sent to the unit.
        if (!yes || !self || !self->isVisible())
            co_return;
        QCoro::Task<Ip694OpsResult> rebooting = device->reboot();
        const Ip694OpsResult result = co_await std::move(rebooting);
        if (self)
            self->showMessage(result.message, result.ok);
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

// Follows the course of reboot(): lock, question inside run(), then the device call and its
// message. The question names the default address because the unit leaves its present one, and the
// user needs the new one to find it again.
QCoro::Task<> MainPage::factoryReset()
{
    if (!allowedNow(QStringLiteral("factoryReset")))
        co_return;
    QPointer<MainPage> self(this);
    std::shared_ptr<Device> device = m_device;
    const std::function<QCoro::Task<>()> action = [self, device]() -> QCoro::Task<> {
        QCoro::Task<bool> asking = confirmUnitAction(
            self, QStringLiteral("factoryResetConfirm"), QStringLiteral("Factory reset decoder?"),
            QStringLiteral("This erases the unit’s settings and returns it to the default address 192.168.0.200. You "
                           "will need to find and set it up again. This cannot be undone from the app."),
            QStringLiteral("Factory reset"), true);
        const bool yes = co_await std::move(asking);
        if (!yes || !self || !self->isVisible())
            co_return;
        QCoro::Task<Ip694OpsResult> resetting = device->factoryReset();
        const Ip694OpsResult result = co_await std::move(resetting);
        if (self)
            self->showMessage(result.message, result.ok);
    };
    QCoro::Task<> guarded = run(action);
    co_await std::move(guarded);
}

QString MainPage::channelLabel(const QString &channel)
{
    if (channel.isEmpty())
        return QStringLiteral("—");
    // Up to 23 characters are shown whole. A longer channel becomes its first 11, an ellipsis and
    // its last 8, so 20 in all: "ABCDEFGHIJKLMNOPQRSTUVWX", with 24, becomes
    // "ABCDEFGHIJK…QRSTUVWX".
    if (channel.size() <= 23)
        return channel;
    return channel.left(11) + QStringLiteral("…") + channel.right(8);
}

// Shows a message as a side effect, so it belongs at the start of an action the user asked for.
// Code that only wants to know whether a control is allowed should call allowed().
bool MainPage::allowedNow(const QString &functionKey)
{
    if (allowed(functionKey))
        return true;
    showMessage(kLockedByInstaller, false);
    return false;
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    const DeviceItem &item = m_device->item;
    const QString ip = item.ipaddr.isSet() ? item.ipaddr.get().trimmed() : QString();
    // The lines that say which decoder this is, then the setup in groups.
    MenuEntry address{QStringLiteral("IP ") + (ip.isEmpty() ? QStringLiteral("—") : ip)};
    // The two heading lines have neither a lock key nor an action; they only carry text and a
    // name.
    address.name = QStringLiteral("menuAddress");
    MenuEntry channel{QStringLiteral("MAC ") + channelLabel(Ip694ScenePersistence::decoderChannelOf(item))};
    channel.name = QStringLiteral("menuChannel");
    // Takes its arguments in reading order, while MenuEntry wants label, key, action, name. The
    // group is set afterwards and keeps related entries together.
    const auto entry = [](int group, const char *key, const char *name, QString label, std::function<QCoro::Task<>()> run) {
        MenuEntry e{std::move(label), QString::fromLatin1(key), std::move(run), QString::fromLatin1(name)};
        e.group = group;
        return e;
    };
    // Each key is the one its method checks again when it runs, so the two must be changed
    // together. The lambdas are plain functions that return a member's task, so unlike the
    // coroutine lambdas above they need not outlive the call, only the page must.
    return {address,
            channel,
            entry(1, "editSources", "menuEditSources", QStringLiteral("Add / edit sources"), [this] { return editSources(); }),
            entry(1, "editSources", "menuFilter", QStringLiteral("Show / hide sources"),
                  [this] { return openSourceVisibilityFilter(); }),
            entry(1, "decoderChannel", "menuDisplay", QStringLiteral("Display output"), [this] { return openDisplayOutput(); }),
            entry(1, "infoOsd", "menuOsd", QStringLiteral("On-screen label…"), [this] { return openInfoOsd(); }),
            entry(1, "idOsd", "menuIdOsd", QStringLiteral("Identification overlay…"), [this] { return openIdOsd(); }),
            entry(1, "decoderName", "menuName", QStringLiteral("Decoder name…"), [this] { return openDecoderName(); }),
            entry(1, "managePresets", "menuPresets", QStringLiteral("Presets"), [this] { return openPresetsPage(); }),
            entry(1, "clearDisplay", "menuClear", QStringLiteral("Clear display"), [this] { return clearDisplay(); }),
            entry(2, "wallBackground", "menuBg", QStringLiteral("Set wall background…"), [this] { return pushWallBackground(false); }),
            entry(2, "wallBackground", "menuBgClear", QStringLiteral("Clear wall background"),
                  [this] { return pushWallBackground(true); }),
            entry(3, "reboot", "menuReboot", QStringLiteral("Reboot"), [this] { return reboot(); }),
            entry(3, "factoryReset", "menuFactoryReset", QStringLiteral("Factory reset…"), [this] { return factoryReset(); })};
}

} // namespace kelzo::kv751
