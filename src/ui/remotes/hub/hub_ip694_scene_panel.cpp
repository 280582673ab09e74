/*
 * Shows a card for a hub's stream sources, layout template and display output, and passes the
 * user's actions on through the callbacks in m_inputs. setInputs() supplies the hub and its
 * members, and rebuild() recreates the widgets from the current state instead of updating them one
 * by one. Library changes go through saveDraft(), which stores the passwords, then edits the hub
 * record, then takes the stored library back. m_libraryVersion is raised when m_sources is
 * replaced by an edit or a reload, so a slower password read can tell that it is outdated.
 * Copying, layout, clearing and output actions go through run(), which admits one at a time.
 */
#include "ui/remotes/hub/hub_ip694_scene_panel.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "core/devices/framework/user_lock.h"
#include "core/devices/kv751/endpoint_controller.h"
#include "core/devices/kv751/family.h"
#include "core/remotes/kv751/hub_scene_send_service.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/theme.h"
#include "ui/devices/kv751/source_editor.h"
#include "ui/devices/kv751/source_text.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/question_frame.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::hub {

namespace {

using kv751::Ip694Canvas;
using kv751::Ip694CanvasX;
using kv751::Ip694IndexRecipes;
using kv751::Ip694LayoutCatalog;
using kv751::Ip694Source;

// Asks before an action: the title, the text, "Cancel" and the confirming
// button. Any close but the confirming button is a no.
QCoro::Task<bool> confirm(QWidget *context, QString objectName, QString title, QString text, QString confirmText,
                          DialogTone tone = DialogTone::plain)
{
    const QuestionFrame frame = questionFrame(context, objectName, title, text);
    QDialog *dialog = frame.dialog;
    const DialogButtons buttons = addDialogButtons(dialog, frame.column, confirmText, QStringLiteral("Cancel"), tone);
    // Only a plain question gets the accent here; for another tone, the look of the button is left
    // to addDialogButtons(), which receives the tone.
    if (tone == DialogTone::plain)
        setAccent(buttons.accept);
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    const int answer = co_await execAsync(dialog);
    co_return answer == QDialog::Accepted;
}

QLabel *groupTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::section);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    setDivider(rule);
    return rule;
}

QPushButton *button(const QString &icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *b = icon.isEmpty() ? new QPushButton(text, parent)
                             : new QPushButton(materialIcon(icon, colorScheme().onSurface, 18), text, parent);
    b->setObjectName(name);
    // Keeps Enter from triggering whichever of these buttons has the focus if the panel sits in a
    // dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Sets up only the card and its column. The content is made by rebuild(), which setInputs() calls
// and which a resize can call as well.
HubIp694ScenePanel::HubIp694ScenePanel(ServiceProvider &services, QWidget *parent)
    : QFrame(parent), m_services(services), m_scanner(kv751::Ip694EncoderFind::defaultScanner(services))
{
    setObjectName(QStringLiteral("hubIp694ScenePanel"));
    setCard(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 12, 14, 12);
    m_column->setSpacing(0);
}

void HubIp694ScenePanel::setInputs(HubIp694ScenePanelInputs inputs)
{
    m_inputs = std::move(inputs);
    const std::optional<qint64> id =
        m_inputs.hub && m_inputs.hub->id.isSet() ? std::optional<qint64>(m_inputs.hub->id.get()) : std::nullopt;
    // Rebuilt for the same hub, the working state stays.
    if (!m_hubId || id != m_hubId) {
        // Going from hub 5 to hub 5 keeps the sources, template and canvas; going from 5 to 8
        // loads them afresh. A hub without an id cannot be recognised as the same one, so it is
        // loaded on each call.
        m_hubId = id;
        loadFromHub();
    }
    rebuild();
}

void HubIp694ScenePanel::loadFromHub()
{
    // Outdates a password read still running for the library shown before.
    ++m_libraryVersion;
    m_sources = m_inputs.hub ? RemoteHubStore::ip694SourcesOf(*m_inputs.hub) : QList<Ip694Source>();
    m_templateId = m_inputs.hub ? RemoteHubStore::ip694LayoutTemplateOf(*m_inputs.hub)
                                : Ip694LayoutCatalog::grid2x2().id;
    // The canvas is not read from the hub record: loading a hub starts the choice at this value
    // again.
    m_canvas = Ip694Canvas::p1080;
    // The sources as recorded are shown first, and the passwords follow once they are read.
    // Without a secret store, or with an unset or negative hub id, the recorded sources stay as
    // they are.
    if (m_hubId && *m_hubId >= 0 && kv751::endpoints(m_services).secrets)
        launch(loadPasswords(*m_hubId), QStringLiteral("[hub] reading the stream passwords"));
}

// The library works with whole URLs; a record written before the passwords
// moved to the secret store has them moved now.
QCoro::Task<> HubIp694ScenePanel::loadPasswords(qint64 hubId)
{
    QPointer<HubIp694ScenePanel> self(this);
    // Remembered before the first wait. If the number has changed afterwards, m_sources holds a
    // newer library and the result of this read must not replace it.
    const int version = m_libraryVersion;
    if (!m_inputs.hub)
        co_return;
    // A copy, because setInputs() can replace m_inputs while the secret store is being read.
    const DeviceItem hub = *m_inputs.hub;
    SecretStore *secrets = kv751::endpoints(m_services).secrets;
    QCoro::Task<QList<Ip694Source>> reading = RemoteHubStore::ip694SourcesWithPasswords(secrets, hub);
    const QList<Ip694Source> full = co_await std::move(reading);
    // Three things can have happened during the wait: the panel was destroyed, the library was
    // replaced, or another hub was chosen. Each makes this result useless.
    if (!self || version != m_libraryVersion || m_hubId != hubId)
        co_return;
    m_sources = full;
    rebuild();
    DeviceItem copy = hub;
    // The normal end: the record holds no passwords and there is nothing to move.
    if (!RemoteHubStore::ip694SourcesHoldPasswords(copy))
        co_return;
    QCoro::Task<bool> storing = RemoteHubStore::storeIp694SourcePasswords(secrets, hubId, full);
    const bool stored = co_await std::move(storing);
    // The passwords are dropped from the record only after the secret store has confirmed them. In
    // the other order, a failed write would leave them in neither place.
    if (!self || !stored || version != m_libraryVersion || m_hubId != hubId)
        co_return;
    // Only the passwords now kept there leave the record; a source another
    // writer stored meanwhile stays as it is.
    const QList<Ip694Source> held = RemoteHubStore::ip694SourcesOf(copy);
    QCoro::Task<bool> dropping =
        editHub([held](DeviceItem &current) { RemoteHubStore::dropIp694SourcePasswords(current, held); });
    co_await std::move(dropping);
}

void HubIp694ScenePanel::launch(QCoro::Task<> task, const QString &what)
{
    // The task is detached and can outlast the panel, so its text is shown only while the panel
    // still exists.
    QPointer<HubIp694ScenePanel> self(this);
    detach(std::move(task), what, [self](const QString &text) {
        if (self)
            self->message(text);
    });
}

QList<DeviceItem> HubIp694ScenePanel::ip694Members() const
{
    return kv751::Ip694HubSceneSendService::ip694Members(m_inputs.members);
}

int HubIp694ScenePanel::ip694Count() const
{
    return int(ip694Members().size());
}

int HubIp694ScenePanel::missingChannelCount() const
{
    // With three decoder members, one of which has an empty channel, this gives 1; members of
    // another kind are not looked at.
    int missing = 0;
    for (const DeviceItem &member : ip694Members())
        if (kv751::Ip694ScenePersistence::decoderChannelOf(member).isEmpty())
            ++missing;
    return missing;
}

bool HubIp694ScenePanel::mayEdit(const QString &lockKey, const DeviceItem &member) const
{
    return checkUserLock(m_services, member, lockKey);
}

bool HubIp694ScenePanel::sendPermitted() const
{
    // Needs all three: sending enabled by the page, at least one decoder among the members, and no
    // action under way.
    return m_inputs.enabled && ip694Count() >= 1 && !m_busy;
}

void HubIp694ScenePanel::setBusy(bool busy)
{
    m_busy = busy;
    // The enabled state of the buttons is set while they are built, so a change of the flag shows
    // only after a rebuild.
    rebuild();
}

void HubIp694ScenePanel::message(const QString &text)
{
    if (m_inputs.onMessage)
        m_inputs.onMessage(text);
}

// Takes the action by value on purpose: a lambda that is itself a coroutine keeps its captures in
// the function object, and this parameter holds that object until the action has finished. With a
// reference, the captures could be gone after the first wait.
QCoro::Task<> HubIp694ScenePanel::run(std::function<QCoro::Task<>()> action)
{
    // An action started while another one runs is dropped, not queued.
    if (m_busy)
        co_return;
    QPointer<HubIp694ScenePanel> self(this);
    setBusy(true);
    try {
        co_await action();
    } catch (...) {
        // The busy flag is released on failure too, or the buttons would stay disabled. The
        // exception then goes on to the code that detached the task.
        if (self)
            self->setBusy(false);
        throw;
    }
    if (self)
        setBusy(false);
}

QCoro::Task<bool> HubIp694ScenePanel::editHub(std::function<void(DeviceItem &stored)> edit)
{
    // Without a hub or a callback to edit it, nothing can be saved, and callers see the same false
    // as for a refused save.
    if (!m_inputs.hub || !m_inputs.onEditHub)
        co_return false;
    QPointer<HubIp694ScenePanel> self(this);
    // The callback is copied to a local because setInputs() may replace m_inputs during the wait,
    // which would destroy the function whose coroutine is still running.
    std::function<QCoro::Task<bool>(std::function<void(DeviceItem &)>)> editing = m_inputs.onEditHub;
    QCoro::Task<bool> saving = editing(std::move(edit));
    const bool saved = co_await std::move(saving);
    // What the hub holds now, another writer's sources among them.
    if (self) {
        // Done whether or not the save succeeded, so a refused edit does not linger in the panel:
        // it shows again what the hub record holds.
        takeStoredLibrary(m_sources);
        rebuild();
    }
    co_return saved;
}

// Reads the library from the record and puts back the passwords already known. A known URL is used
// only if the id matches and the URL without its password equals the stored one. A source whose
// stored URL was changed to another host therefore keeps the stored URL and does not inherit the
// old password.
void HubIp694ScenePanel::takeStoredLibrary(const QList<Ip694Source> &known)
{
    if (!m_inputs.hub)
        return;
    QList<Ip694Source> library = RemoteHubStore::ip694SourcesOf(*m_inputs.hub);
    for (Ip694Source &source : library)
        for (const Ip694Source &mine : known)
            if (mine.id == source.id && Ip694Source::withoutPassword(mine.rtspUrl) == source.rtspUrl)
                source.rtspUrl = mine.rtspUrl;
    // The library is replaced here as well, so a password read begun earlier must not write over
    // it.
    ++m_libraryVersion;
    m_sources = library;
}

// Saves a change given as two lists: the sources the change started from and the sources it ended
// with. Both go to changeIp694Sources() together with the current record. Callers without a change
// of their own pass the same list twice, which brings the panel up to date with the hub.
QCoro::Task<bool> HubIp694ScenePanel::saveDraft(QList<Ip694Source> read, QList<Ip694Source> edited)
{
    QPointer<HubIp694ScenePanel> self(this);
    if (!m_inputs.hub)
        co_return false;
    // Stands for a hub without an id; the reload of the passwords at the end is skipped for it.
    const qint64 hubId = m_inputs.hub->id.isSet() ? m_inputs.hub->id.get() : -1;
    QCoro::Task<bool> storing =
        RemoteHubStore::storeIp694SourcePasswords(kv751::endpoints(m_services).secrets, hubId, edited);
    const bool kept = co_await std::move(storing);
    if (!self)
        co_return false;
    // The hub record has not been touched yet, so stopping here leaves the stored library as it
    // was.
    if (!kept) {
        message(QStringLiteral("Could not keep the stream passwords in the secret store; the hub library was not "
                               "saved. Check the secret store and try again."));
        co_return false;
    }
    QCoro::Task<bool> saving = editHub([read, edited](DeviceItem &current) {
        RemoteHubStore::changeIp694Sources(current, read, edited);
    });
    const bool saved = co_await std::move(saving);
    // If the panel was destroyed meanwhile, the answer is false even when the save itself went
    // through, so callers do not carry on.
    if (!self)
        co_return false;
    // Another writer's sources take their passwords from the secret store.
    if (hubId >= 0 && kv751::endpoints(m_services).secrets)
        launch(loadPasswords(hubId), QStringLiteral("[hub] reading the stream passwords"));
    co_return saved;
}

QCoro::Task<> HubIp694ScenePanel::editSources()
{
    // The editor is not run through run(), so it does not set the busy flag; it only declines to
    // open while an action is running.
    if (m_busy)
        co_return;
    QPointer<HubIp694ScenePanel> self(this);
    QCoro::Task<std::optional<QList<Ip694Source>>> editing =
        kv751::showIp694SourceEditor(this, m_sources, m_scanner);
    const std::optional<QList<Ip694Source>> edited = co_await std::move(editing);
    // No value means the editor was left without a result, and the library stays unchanged.
    if (!self || !edited)
        co_return;
    const QList<Ip694Source> read = m_sources;
    // The edited library is shown before it is saved. Raising the version first keeps a password
    // read that is still running from bringing the old list back.
    ++m_libraryVersion;
    m_sources = *edited;
    rebuild();
    QCoro::Task<bool> saving = saveDraft(read, *edited);
    co_await std::move(saving);
}

QCoro::Task<> HubIp694ScenePanel::removeSourceAt(int index)
{
    // The index was fixed when the row was built, so it is checked against the current list.
    if (index < 0 || index >= m_sources.size())
        co_return;
    QPointer<HubIp694ScenePanel> self(this);
    // A copy, since the entry in m_sources may move or vanish while the question is open.
    const Ip694Source source = m_sources.at(index);
    // Named: temporaries of a co_await expression are destroyed twice by the compiler.
    QCoro::Task<bool> asking =
        confirm(this, QStringLiteral("removeSourceDialog"), QStringLiteral("Remove source?"),
                QStringLiteral("Remove \u201c%1\u201d from the hub library?").arg(source.label), QStringLiteral("Remove"),
                DialogTone::destructive);
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return;
    // The list may have changed while the dialog was open: remove that source.
    qsizetype at = -1;
    // Searched by id: if row 2 was clicked and another source was put in front meanwhile, the
    // match is found at 3. The loop stops at the first match.
    for (qsizetype i = 0; i < m_sources.size() && at < 0; ++i)
        if (m_sources.at(i).id == source.id)
            at = i;
    // The source has already gone, so nothing is left to remove or save.
    if (at < 0)
        co_return;
    // The list before the removal; saveDraft() needs it to tell which source was taken out.
    const QList<Ip694Source> read = m_sources;
    ++m_libraryVersion;
    m_sources.removeAt(at);
    rebuild();
    // m_sources is passed by value, so saveDraft() works on its own copy while editHub() replaces
    // the member.
    QCoro::Task<bool> saving = saveDraft(read, m_sources);
    co_await std::move(saving);
}

QCoro::Task<> HubIp694ScenePanel::setTemplate(QString id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty() || !m_inputs.hub)
        co_return;
    QPointer<HubIp694ScenePanel> self(this);
    // The choice is shown before the save has finished. After the save, the id is read from the
    // hub record again, whatever the outcome was.
    m_templateId = trimmed;
    rebuild();
    QCoro::Task<bool> saving =
        editHub([trimmed](DeviceItem &current) { RemoteHubStore::writeIp694LayoutTemplate(current, trimmed); });
    co_await std::move(saving);
    if (self && m_inputs.hub)
        m_templateId = RemoteHubStore::ip694LayoutTemplateOf(*m_inputs.hub);
}

void HubIp694ScenePanel::chooseCanvas(Ip694Canvas canvas)
{
    // The same condition enables the chips, and it is checked once more at the time of the click.
    if (!sendPermitted())
        return;
    // Changes only the panel's own choice; nothing reaches a decoder until setDisplayOutput() is
    // confirmed.
    m_canvas = canvas;
    rebuild();
}

QCoro::Task<> HubIp694ScenePanel::provisionSourcesOnly()
{
    if (m_sources.isEmpty()) {
        message(QStringLiteral("Add sources first"));
        co_return;
    }
    QPointer<HubIp694ScenePanel> self(this);
    // The library as the hub holds it now, with the passwords the panel knows kept.
    QCoro::Task<bool> taking = saveDraft(m_sources, m_sources);
    if (!co_await std::move(taking) || !self)
        co_return;
    // A member whose installer locked its sources keeps them.
    QList<DeviceItem> open;
    // Locked members are counted instead of silently left out, so that the closing message can
    // account for them.
    int locked = 0;
    for (const DeviceItem &member : ip694Members()) {
        if (mayEdit(QStringLiteral("editSources"), member))
            open << member;
        else
            ++locked;
    }
    // Taken after saveDraft(), which may have replaced m_sources with a library that includes
    // another writer's sources. The copy stays the same while the devices are being written.
    const QList<Ip694Source> sources = m_sources;
    QCoro::Task<int> copying = RemoteHubStore::provisionIp694SourcesToMembers(kv751::endpoints(m_services), open, sources);
    const int copied = co_await std::move(copying);
    if (!self)
        co_return;
    // With 3 sources and 5 decoders, 2 of them locked and the others written, the text reads
    // "Copied 3 source(s) to 3 device(s), 2 skipped (locked)".
    QString text = QStringLiteral("Copied %1 source(s) to %2 device(s)").arg(sources.size()).arg(copied);
    if (locked > 0)
        text += QStringLiteral(", %1 skipped (locked)").arg(locked);
    message(text);
}

QCoro::Task<> HubIp694ScenePanel::applyIndexedLayout()
{
    if (m_sources.isEmpty()) {
        message(QStringLiteral("Add sources first"));
        co_return;
    }
    QPointer<HubIp694ScenePanel> self(this);
    // The library as the hub holds it now, with the passwords the panel knows kept.
    QCoro::Task<bool> taking = saveDraft(m_sources, m_sources);
    if (!co_await std::move(taking) || !self)
        co_return;
    // Built after the save, so that the layout uses the library as it was taken back from the hub.
    const kv751::SceneRecipe recipe = Ip694IndexRecipes::indexedLayout(m_sources, m_templateId);
    if (m_inputs.onApplyScene) {
        // A local copy of the callback, for the same reason as in editHub(): m_inputs may be
        // replaced while the scene is being applied.
        std::function<QCoro::Task<>(kv751::SceneRecipe)> apply = m_inputs.onApplyScene;
        QCoro::Task<> applying = apply(recipe);
        co_await std::move(applying);
    }
}

QCoro::Task<> HubIp694ScenePanel::applyFullscreenFirst()
{
    const std::optional<kv751::SceneRecipe> recipe = Ip694IndexRecipes::fullscreenFirstSource(m_sources);
    if (!recipe) {
        message(QStringLiteral("Add at least one source"));
        co_return;
    }
    QPointer<HubIp694ScenePanel> self(this);
    // The library as the hub holds it now, with the passwords the panel knows kept.
    QCoro::Task<bool> taking = saveDraft(m_sources, m_sources);
    if (!co_await std::move(taking) || !self)
        co_return;
    if (m_inputs.onApplyScene) {
        std::function<QCoro::Task<>(kv751::SceneRecipe)> apply = m_inputs.onApplyScene;
        QCoro::Task<> applying = apply(*recipe);
        co_await std::move(applying);
    }
}

// Uses the template alone, so it neither needs sources nor saves the library first; its button
// stays available with an empty library.
QCoro::Task<> HubIp694ScenePanel::applyLayoutOnly()
{
    if (m_inputs.onApplyScene) {
        std::function<QCoro::Task<>(kv751::SceneRecipe)> apply = m_inputs.onApplyScene;
        const kv751::SceneRecipe recipe = Ip694IndexRecipes::layoutShapeOnly(m_templateId);
        QCoro::Task<> applying = apply(recipe);
        co_await std::move(applying);
    }
}

QCoro::Task<> HubIp694ScenePanel::setDisplayOutput()
{
    QPointer<HubIp694ScenePanel> self(this);
    // Fixed before the question is asked, so that the output which is set is the one named in the
    // text, even if m_canvas changes while the dialog is open.
    const Ip694Canvas canvas = m_canvas;
    const QString label = Ip694CanvasX::info(canvas).label;
    QCoro::Task<bool> asking = confirm(
        this, QStringLiteral("setDisplayOutputDialog"), QStringLiteral("Set display output?"),
        QStringLiteral("Sets HDMI timing to %1 on every selected IP694 decoder. Layout presets are not changed — use "
                       "Apply layout afterward if panes need rescaling.")
            .arg(label),
        QStringLiteral("Set display output"));
    const bool yes = co_await std::move(asking);
    if (!yes || !self)
        co_return;
    if (m_inputs.onSetCanvas) {
        std::function<QCoro::Task<>(Ip694Canvas)> set = m_inputs.onSetCanvas;
        QCoro::Task<> setting = set(canvas);
        co_await std::move(setting);
    }
}

int HubIp694ScenePanel::widthClass(int width)
{
    // 639 gives class 0, 640 and 899 give 1, and 900 gives 2. Only these classes affect the
    // arrangement of buttons and chips.
    return width >= 900 ? 2 : width >= 640 ? 1 : 0;
}

void HubIp694ScenePanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Widening from 700 to 800 stays in class 1 and keeps the widgets; going from 800 to 900
    // changes the class and rebuilds them.
    if (widthClass(event->size().width()) != m_builtForWidth)
        rebuild();
}

void HubIp694ScenePanel::rebuild()
{
    // Must be set before buildContent(), because the button grid and the chip grid read it to
    // choose their columns.
    m_builtForWidth = widthClass(width());
    // The old content may hold the button whose click is running now.
    if (m_content) {
        // Hidden and taken out of the layout at once, so that old and new content are not visible
        // together until the deferred deletion happens.
        m_content->hide();
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = buildContent();
    m_column->addWidget(m_content);
}

QWidget *HubIp694ScenePanel::buildContent()
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Worked out once per build and handed to the sections, so that their buttons agree with each
    // other.
    const bool permitted = sendPermitted();
    const bool hasSources = !m_sources.isEmpty();

    addSceneHeading(content, column);
    addSourceLibrary(content, column, permitted, hasSources);
    addTemplatePicker(content, column, permitted);
    addLayoutActions(content, column, permitted, hasSources);
    addDisplayOutput(content, column, permitted);
    return content;
}

void HubIp694ScenePanel::addSceneHeading(QWidget *content, QVBoxLayout *column)
{
    auto *heading = new QLabel(QStringLiteral("KV-IP694TR / KV-751"), content);
    heading->setObjectName(QStringLiteral("ip694Heading"));
    setTextRole(heading, TextRole::strong);
    setTextColor(heading, colorScheme().primary);
    column->addWidget(heading);
    m_count = new QLabel(QStringLiteral("%1 selected · copy sources here before applying layouts").arg(ip694Count()),
                         content);
    m_count->setObjectName(QStringLiteral("ip694Count"));
    m_count->setWordWrap(true);
    setTextRole(m_count, TextRole::secondary);
    column->addWidget(m_count);
    const int missing = missingChannelCount();
    // The earlier label belongs to the content being thrown away, so the pointer is cleared even
    // if no new label is needed.
    m_missing = nullptr;
    if (missing > 0) {
        m_missing = new QLabel(QStringLiteral("%1 missing decoder channel — Find units or open the pad").arg(missing),
                               content);
        m_missing->setObjectName(QStringLiteral("ip694Missing"));
        m_missing->setWordWrap(true);
        setTextRole(m_missing, TextRole::error);
        column->addWidget(m_missing);
    }

}

void HubIp694ScenePanel::addSourceLibrary(QWidget *content, QVBoxLayout *column, bool permitted, bool hasSources)
{
    auto *libraryRow = new QHBoxLayout;
    libraryRow->addWidget(groupTitle(QStringLiteral("Source library"), content), 1);
    m_edit = button(QStringLiteral("edit"), hasSources ? QStringLiteral("Edit sources") : QStringLiteral("Add sources"),
                    QStringLiteral("ip694EditSources"), content);
    // Depends on the busy flag alone: the library can be edited with no decoder selected or with
    // sending disabled.
    m_edit->setEnabled(!m_busy);
    connect(m_edit, &QPushButton::clicked, this,
            [this] { launch(editSources(), QStringLiteral("[hub] editing the hub library")); });
    libraryRow->addWidget(m_edit);
    column->addLayout(libraryRow);
    // These pointers belong to the previous content. buildSourceList() fills the list again, and
    // with no sources it stays empty.
    m_removeButtons.clear();
    if (!hasSources) {
        auto *hint = new QLabel(QStringLiteral("Add encoders or streams, then copy to the selection"), content);
        hint->setObjectName(QStringLiteral("ip694LibraryHint"));
        hint->setWordWrap(true);
        setTextRole(hint, TextRole::hint);
        column->addWidget(hint);
    } else {
        column->addWidget(buildSourceList(content));
    }
    m_copy = button(QStringLiteral("upload"), QStringLiteral("Copy sources to selection"),
                    QStringLiteral("ip694CopySources"), content);
    m_copy->setEnabled(permitted && hasSources);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The lambda only starts the coroutine member function; run() wraps it with the busy flag,
        // and launch() passes a reported text to the user.
        launch(run([this] { return provisionSourcesOnly(); }), QStringLiteral("[hub] copying the hub library"));
    });
    column->addWidget(m_copy);

}

void HubIp694ScenePanel::addTemplatePicker(QWidget *content, QVBoxLayout *column, bool permitted)
{
    column->addWidget(divider(content));
    column->addWidget(groupTitle(QStringLiteral("Layout"), content));
    // An id missing from the catalog is described as the 2x2 grid, without changing m_templateId.
    const kv751::LayoutTemplate shown = Ip694LayoutCatalog::byId(m_templateId).value_or(Ip694LayoutCatalog::grid2x2());
    auto *note = new QLabel(shown.id == Ip694LayoutCatalog::clear().id
                                ? QStringLiteral("Clear: closes app-managed windows on Apply (no panes).")
                                : QStringLiteral("%1: assigns sources in order (need at least %2 for a full layout)")
                                      .arg(shown.label)
                                      .arg(shown.cells.size()),
                            content);
    note->setObjectName(QStringLiteral("ip694TemplateNote"));
    note->setWordWrap(true);
    setTextRole(note, TextRole::caption);
    column->addWidget(note);
    auto *templateRow = new QHBoxLayout;
    auto *templateLabel = new QLabel(QStringLiteral("Template"), content);
    setTextRole(templateLabel, TextRole::fieldCaption);
    templateRow->addWidget(templateLabel);
    m_template = new QComboBox(content);
    m_template->setObjectName(QStringLiteral("ip694Template"));
    for (const kv751::LayoutTemplate &layout : Ip694LayoutCatalog::all())
        m_template->addItem(layout.label, layout.id);
    // findData() gives -1 for an unknown id, which would leave the box without a selection; the
    // first entry is shown instead.
    m_template->setCurrentIndex(std::max(0, m_template->findData(m_templateId)));
    m_template->setEnabled(permitted);
    // activated fires for a choice made by the user and not for setCurrentIndex(), so a rebuild
    // does not save a template. It also fires when the same entry is picked again, which the
    // comparison of ids below filters out.
    connect(m_template, &QComboBox::activated, this, [this](int index) {
        const QString id = m_template ? m_template->itemData(index).toString() : QString();
        if (!id.isEmpty() && id != m_templateId)
            launch(setTemplate(id), QStringLiteral("[hub] choosing a template"));
    });
    templateRow->addWidget(m_template, 1);
    column->addLayout(templateRow);

}

void HubIp694ScenePanel::addLayoutActions(QWidget *content, QVBoxLayout *column, bool permitted, bool hasSources)
{
    auto *actions = new QGridLayout;
    actions->setSpacing(8);
    m_apply = button(QStringLiteral("dashboard"), QStringLiteral("Apply layout"), QStringLiteral("ip694ApplyLayout"),
                     content);
    setAccent(m_apply);
    m_apply->setEnabled(permitted && hasSources);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        launch(run([this] { return applyIndexedLayout(); }), QStringLiteral("[hub] applying a layout"));
    });
    m_fullscreen = button(QStringLiteral("fullscreen"), QStringLiteral("Fullscreen · source 1"),
                          QStringLiteral("ip694Fullscreen"), content);
    m_fullscreen->setEnabled(permitted && hasSources);
    connect(m_fullscreen, &QPushButton::clicked, this, [this] {
        launch(run([this] { return applyFullscreenFirst(); }), QStringLiteral("[hub] applying source 1 fullscreen"));
    });
    m_layoutOnly = button(QStringLiteral("grid_view"), QStringLiteral("Layout only"), QStringLiteral("ip694LayoutOnly"),
                          content);
    m_layoutOnly->setEnabled(permitted);
    connect(m_layoutOnly, &QPushButton::clicked, this, [this] {
        launch(run([this] { return applyLayoutOnly(); }), QStringLiteral("[hub] applying the layout shape"));
    });
    m_clear = button(QStringLiteral("layers_clear"), QStringLiteral("Clear display"), QStringLiteral("ip694ClearDisplay"),
                     content);
    m_clear->setEnabled(permitted);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // This lambda is a coroutine and uses its captured panel pointer after it has started, so
        // it relies on run() holding the function object until the end.
        launch(run([this]() -> QCoro::Task<> {
                   if (m_inputs.onClear) {
                       std::function<QCoro::Task<>()> clear = m_inputs.onClear;
                       co_await clear();
                   }
               }),
               QStringLiteral("[hub] clearing the displays"));
    });
    // Two columns on a narrow page, one row on a wide one.
    const bool wide = m_builtForWidth >= 1;
    const QList<QPushButton *> layoutButtons{m_apply, m_fullscreen, m_layoutOnly, m_clear};
    // The fourth button, index 3, lands in row 1, column 1 on a narrow page and in row 0, column 3
    // on a wide one.
    for (int i = 0; i < layoutButtons.size(); ++i)
        actions->addWidget(layoutButtons[i], wide ? 0 : i / 2, wide ? i : i % 2);
    column->addLayout(actions);

}

void HubIp694ScenePanel::addDisplayOutput(QWidget *content, QVBoxLayout *column, bool permitted)
{
    column->addWidget(divider(content));
    column->addWidget(groupTitle(QStringLiteral("Display output"), content));
    auto *outputNote = new QLabel(QStringLiteral("Device HDMI timing (not applied with layout recipes)."), content);
    outputNote->setWordWrap(true);
    setTextRole(outputNote, TextRole::caption);
    column->addWidget(outputNote);
    auto *chips = new QGridLayout;
    chips->setSpacing(6);
    // The old chips go with the old content, so the list starts again before the new ones are
    // added.
    m_canvasChips.clear();
    // Chips per row for the three width classes. The chip with index 7 sits in row 0, column 7 at
    // eight per row, in row 1, column 2 at five, and in row 2, column 1 at three.
    const int perRow = m_builtForWidth == 2 ? 8 : m_builtForWidth == 1 ? 5 : 3;
    const QList<Ip694Canvas> order = Ip694CanvasX::profilePickerOrder();
    for (int i = 0; i < order.size(); ++i) {
        const Ip694Canvas canvas = order[i];
        auto *chip = new SelectableChip(Ip694CanvasX::info(canvas).label, content);
        chip->setObjectName(QStringLiteral("ip694Canvas_") + Ip694CanvasX::info(canvas).wire);
        // The checked chip follows m_canvas; chooseCanvas() changes that value and rebuilds, which
        // leaves the other chips unchecked.
        chip->setChecked(canvas == m_canvas);
        chip->setEnabled(permitted);
        connect(chip, &QPushButton::clicked, this, [this, canvas] { chooseCanvas(canvas); });
        chips->addWidget(chip, i / perRow, i % perRow);
        m_canvasChips << chip;
    }
    column->addLayout(chips);
    m_setOutput = button(QStringLiteral("settings_display"), QStringLiteral("Set display output"),
                         QStringLiteral("ip694SetDisplayOutput"), content);
    m_setOutput->setEnabled(permitted);
    connect(m_setOutput, &QPushButton::clicked, this, [this] {
        launch(run([this] { return setDisplayOutput(); }), QStringLiteral("[hub] setting the display output"));
    });
    auto *outputRow = new QHBoxLayout;
    outputRow->addWidget(m_setOutput);
    outputRow->addStretch(1);
    column->addLayout(outputRow);
}

QWidget *HubIp694ScenePanel::buildSourceList(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("ip694SourceList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (int i = 0; i < m_sources.size(); ++i) {
        const Ip694Source &source = m_sources[i];
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("ip694SourceRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(8);
        // Counted from 1 for display, so the first row matches the "source 1" named on the
        // fullscreen button; the index passed on for removal still starts at 0.
        auto *position = new QLabel(QString::number(i + 1), row);
        position->setObjectName(QStringLiteral("ip694SourcePosition"));
        position->setAlignment(Qt::AlignCenter);
        position->setFixedSize(22, 22);
        setChipTone(position, ChipTone::primary);
        line->addWidget(position);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(new kv751::Ip694SourceKindBadge(source.kind, row));
        auto *label = new QLabel(row);
        label->setObjectName(QStringLiteral("ip694SourceLabel"));
        label->setMinimumWidth(40);
        // Ignored lets the label become narrower than its text, so a long name does not push the
        // remove button out of the row.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Cut with an ellipsis at 320 pixels; the tooltip keeps the full name.
        label->setText(label->fontMetrics().elidedText(source.label, Qt::ElideRight, 320));
        label->setToolTip(source.label);
        setTextRole(label, TextRole::body);
        top->addWidget(label, 1);
        texts->addLayout(top);
        const QString subtitle = kv751::ip694SourceSubtitle(source);
        // Sources without a subtitle get a single-line row instead of an empty second line.
        if (!subtitle.isEmpty()) {
            auto *second = new QLabel(row);
            second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            second->setText(second->fontMetrics().elidedText(subtitle, Qt::ElideRight, 360));
            setTextRole(second, TextRole::caption);
            texts->addWidget(second);
        }
        line->addLayout(texts, 1);
        auto *remove = new QPushButton(materialIcon(QStringLiteral("delete_outline"), colorScheme().onSurface, 18),
                                       QString(), row);
        remove->setObjectName(QStringLiteral("ip694RemoveSource"));
        remove->setToolTip(QStringLiteral("Remove"));
        remove->setAutoDefault(false);
        setButtonKind(remove, ButtonKind::bare);
        remove->setEnabled(!m_busy);
        // The handler keeps the position and not the source. Changes to m_sources are followed by
        // a rebuild, which gives the rows new positions, and removeSourceAt() checks the index
        // again.
        connect(remove, &QPushButton::clicked, this,
                [this, i] { launch(removeSourceAt(i), QStringLiteral("[hub] removing a source")); });
        line->addWidget(remove);
        rows->addWidget(row);
        m_removeButtons << remove;
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    // Applies the style before measuring, so that the size hint uses the fonts and margins the
    // rows will really have.
    list->ensurePolished();
    // Short lists take their own height plus 16, so a hint of 100 gives 116; longer ones stop at
    // kListMaxHeight and scroll.
    const int listHeight = std::min(kListMaxHeight, list->sizeHint().height() + 16);
    scroll->setMaximumHeight(listHeight);
    // Equal minimum and maximum pin the height, so the surrounding column neither stretches nor
    // squeezes the list.
    scroll->setMinimumHeight(listHeight);
    return scroll;
}

} // namespace kelzo::hub
