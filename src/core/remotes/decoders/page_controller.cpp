/*
 * Keeps two pictures of a decoder, the live one last read and the desired one staged by the user,
 * and turns stored state, device reads and user actions into changes of them. start fills both
 * from the record through hydrate; refreshFromDevice then fetches, and applyRead merges the result
 * around staged edits. Staging and library changes alter the fields, emit changed and save through
 * schedulePersistCurrentState. The coroutines look at a QPointer and often m_open again after a
 * wait, because the page can be destroyed or closed meanwhile.
 */
#include "core/remotes/decoders/page_controller.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/remotes/decoders/uri_secrets.h"

#include <QPointer>
#include <QCoro/QCoroSignal>

namespace kelzo::decoders {

namespace {

QString orDash(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("—");
}

// Fixes the list at four entries, since other code writes to it by window index: two URIs gain two
// empty ones, six lose the last two.
QStringList padUris(QStringList uris)
{
    uris = uris.mid(0, 4);
    while (uris.size() < 4)
        uris.append(QString());
    return uris;
}

// A geometry without windows counts as none, which lets callers go on to their next fallback.
bool hasWindows(const std::optional<VlmVopos> &vopos)
{
    return vopos && !vopos->windows.isEmpty();
}

} // namespace

// Saves without waiting; the store writes the record at once and keeps the
// saves of one device in order. Stream passwords go to the secret store
// first; a save overtaken meanwhile by a newer one is left out. The state is
// stored as an edit of the state as stored (what the page changed since
// `read`), and the page then takes the source library as stored, another
// window's or writer's sources among them.
QCoro::Task<> VlmDecoderPageController::saveStateOf(QPointer<VlmDecoderPageController> page,
                                                    std::shared_ptr<DeviceObject> device, VlmLayoutPresetStore store,
                                                    std::optional<VlmDecoderCurrentState> read,
                                                    VlmDecoderCurrentState state, SecretStore *secrets,
                                                    std::shared_ptr<quint64> lastSave,
                                                    std::shared_ptr<UnwrittenSave> unwritten, quint64 ticket)
{
    const qint64 recordId = device->item.id.isSet() ? device->item.id.get() : -1;
    if (secrets) {
        co_await VlmUriSecrets::stash(*secrets, recordId, state);
        // If ticket 3 wakes up when the counter is already at 4, it leaves without writing. Its
        // changes are not lost: the newer save carries the whole state and took over this one's
        // base through the unwritten record.
        if (*lastSave != ticket)
            co_return;
    } else {
        VlmUriSecrets::strip(state);
    }
    // Written from here on, before any other save of this page can start writing.
    *unwritten = UnwrittenSave{};
    // The base gets the same treatment as the new state, so that the two are compared in one form
    // and a password in an address does not look like a change.
    if (read)
        VlmUriSecrets::strip(*read);
    co_await store.saveCurrentState(device->item, std::move(read), std::move(state));
    // The save itself does not need the page, as the device and the store are held by this
    // coroutine; only the reading back does.
    if (!page || *lastSave != ticket)
        co_return;
    std::optional<VlmDecoderCurrentState> stored = VlmLayoutPresetStore::loadCurrentState(device->item);
    if (!stored)
        co_return;
    if (secrets)
        co_await VlmUriSecrets::restore(*secrets, recordId, *stored);
    if (page && *lastSave == ticket)
        page->takeStoredSources(stored->sources);
}

// Adopts the library without scheduling a save. This runs at the end of a save, so saving here
// would start the next one from the last.
void VlmDecoderPageController::takeStoredSources(const QList<VlmSourceDraft> &stored)
{
    if (!m_open)
        return;
    QList<VlmSourceDraft> library;
    for (VlmSourceDraft source : stored) {
        source.uri = source.uri.trimmed();
        if (source.uri.isEmpty())
            continue;
        // The page's own source keeps the address it holds, password and all.
        for (const VlmSourceDraft &mine : std::as_const(m_sources))
            if (mine.id == source.id && VlmUriSecrets::split(mine.uri).first == VlmUriSecrets::split(source.uri).first)
                source.uri = mine.uri;
        library.append(source);
    }
    if (library == m_sources)
        return;
    m_sources = library;
    // The base moves along with the library. Otherwise the next save would take sources added by
    // another writer for changes made on this page.
    if (m_stateRead)
        m_stateRead->sources = library;
    Q_EMIT changed();
}

VlmDecoderPageController::VlmDecoderPageController(std::shared_ptr<DeviceObject> device,
                                                   std::shared_ptr<VlmDecoderCgi> client, VlmLayoutPresetStore store,
                                                   Hooks hooks, SecretStore *secrets, QObject *parent)
    : QObject(parent), m_device(std::move(device)), m_client(std::move(client)), m_store(std::move(store)),
      m_hooks(std::move(hooks)), m_secrets(secrets)
{
}

VlmDecoderPageController::~VlmDecoderPageController() = default;

// Four windows of the full 1920 by 1080, with only the first one shown.
VlmVopos VlmDecoderPageController::defaultVopos()
{
    VlmVopos vopos{1920, 1080, 1, 0, {}, {}};
    for (int i = 0; i < 4; ++i)
        vopos.windows.append(VlmWindowGeom{0, 0, 1920, 1080, i, i == 0 ? 1 : 0});
    return vopos;
}

// ---- derived values ------------------------------------------------------------

bool VlmDecoderPageController::layoutDirty() const
{
    // Compares preset ids, not geometry. Neither side having a preset counts as unchanged; only
    // one side having one counts as a change.
    if (!m_selectedPreset && !m_appliedPreset)
        return false;
    if (!m_selectedPreset || !m_appliedPreset)
        return true;
    return m_selectedPreset->id != m_appliedPreset->id;
}

// value(i) gives an empty string past the end, so a short list compares as if its missing windows
// were blank. Surrounding spaces do not count as a change.
bool VlmDecoderPageController::playlistDirty() const
{
    for (int i = 0; i < 4; ++i)
        if (m_desiredUris.value(i).trimmed() != m_liveUris.value(i).trimmed())
            return true;
    return false;
}

// The layout counts once however many windows it moves, and each changed address counts once, so
// the range is 0 to 5. A new preset with two changed addresses gives 3, the number refresh shows
// in its question.
int VlmDecoderPageController::pendingChangeCount() const
{
    int count = layoutDirty() ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        if (m_desiredUris.value(i).trimmed() != m_liveUris.value(i).trimmed())
            ++count;
    return count;
}

// A changed layout marks all four windows, whether or not their own address changed.
std::array<bool, 4> VlmDecoderPageController::pendingByWindow() const
{
    std::array<bool, 4> pending{};
    const bool layout = layoutDirty();
    for (int i = 0; i < 4; ++i)
        pending[size_t(i)] = layout || m_desiredUris.value(i).trimmed() != m_liveUris.value(i).trimmed();
    return pending;
}

// Prefers the windows the staged geometry shows. If it shows none, the result is the first windows
// up to the reported count, limited to 1 to 4: a count of 9 gives 0, 1, 2, 3 and a count of 0
// gives just 0. The list is therefore never empty.
QList<int> VlmDecoderPageController::visibleWindowIndexes() const
{
    if (hasWindows(m_desiredVopos)) {
        QList<int> shown;
        for (int i = 0; i < 4 && i < m_desiredVopos->windows.size(); ++i)
            if (m_desiredVopos->windows.at(i).show != 0)
                shown.append(i);
        if (!shown.isEmpty())
            return shown;
    }
    int count = 4;
    if (m_status && m_status->wndnum)
        count = *m_status->wndnum;
    else if (m_desiredVopos)
        count = m_desiredVopos->wndnum;
    count = std::clamp(count, 1, 4);
    QList<int> all;
    for (int i = 0; i < count; ++i)
        all.append(i);
    return all;
}

// Keeps the order of the favorite ids and passes over ids whose preset no longer exists.
QList<VlmLayoutPreset> VlmDecoderPageController::favoritePresets() const
{
    QList<VlmLayoutPreset> favorites;
    for (const QString &id : m_favoriteIds)
        if (const auto preset = presetById(id))
            favorites.append(*preset);
    return favorites;
}

bool VlmDecoderPageController::selectedIsFavorite() const
{
    return m_selectedPreset && m_favoriteIds.contains(m_selectedPreset->id);
}

// Keyed by the trimmed address. When two sources share an address, the later one in the library
// gives the name.
QMap<QString, QString> VlmDecoderPageController::uriAliases() const
{
    QMap<QString, QString> aliases;
    for (const VlmSourceDraft &source : m_sources) {
        const QString uri = source.uri.trimmed();
        if (uri.isEmpty())
            continue;
        const QString alias = source.alias.trimmed();
        aliases.insert(uri, alias.isEmpty() ? VlmSourceDraft::shortUriLabel(source.uri) : alias);
    }
    return aliases;
}

std::optional<VlmLayoutPreset> VlmDecoderPageController::presetById(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    std::optional<VlmLayoutPreset> found;
    // The loop does not stop at a match, so with a repeated id the last preset in the list is
    // returned.
    for (const VlmLayoutPreset &preset : allPresets())
        if (preset.id == *id)
            found = preset;
    return found;
}

// The live geometry comes first, so staging one preset after another starts from the device each
// time and does not build on the preset staged before.
VlmVopos VlmDecoderPageController::baseVoposForStage() const
{
    if (m_liveVopos)
        return *m_liveVopos;
    if (m_desiredVopos)
        return *m_desiredVopos;
    return defaultVopos();
}

// Joins two sources of truth: the address comes from m_desiredUris, the other slot fields from the
// staged slots, else the live ones, else the stock defaults. stageSource changes only the address
// list, so an address still in a slot may be out of date and is overwritten here.
QList<VlmPlaylistUri> VlmDecoderPageController::slotsForSave() const
{
    QList<VlmPlaylistUri> base = m_desiredSlots ? *m_desiredSlots : m_liveSlots;
    if (base.isEmpty())
        base = VlmLayoutPreset::stockDefaultSlots(m_desiredUris);
    QList<VlmPlaylistUri> out;
    for (int i = 0; i < 4; ++i) {
        VlmPlaylistUri slot = i < base.size() ? base.at(i) : VlmPlaylistUri{};
        slot.uri = m_desiredUris.value(i);
        out.append(slot);
    }
    return out;
}

// Staged geometry goes before live geometry, so a layout not yet applied is the one returned. A
// selected preset helps only when neither has windows.
VlmVopos VlmDecoderPageController::voposForPresets() const
{
    if (hasWindows(m_desiredVopos))
        return *m_desiredVopos;
    if (hasWindows(m_liveVopos))
        return *m_liveVopos;
    if (m_selectedPreset)
        return VlmVopos{1920, 1080, m_selectedPreset->wndnum, 0, m_selectedPreset->windows, {}};
    return baseVoposForStage();
}

// ---- start, hydration and capture ------------------------------------------------

QCoro::Task<> VlmDecoderPageController::start()
{
    const DeviceItem &record = item();
    m_userPresets = VlmLayoutPresetStore::load(record);
    m_favoriteIds = VlmLayoutPresetStore::loadFavoriteIds(record);
    m_pollMode = VlmLayoutPresetStore::loadPollMode(record);
    QPointer<VlmDecoderPageController> self(this);
    // The stored state is shown before the device is asked, so the page has content even when the
    // decoder does not answer.
    if (std::optional<VlmDecoderCurrentState> stored = VlmLayoutPresetStore::loadCurrentState(record)) {
        if (m_secrets) {
            const qint64 recordId = record.id.isSet() ? record.id.get() : -1;
            co_await VlmUriSecrets::restore(*m_secrets, recordId, *stored);
            if (!self || !m_open)
                co_return;
        }
        // Taken after the restore, this is the base against which the first save works out what
        // the page changed.
        m_stateRead = *stored;
        hydrate(*stored);
    }
    Q_EMIT changed();
    // With polling off nothing is read at the start, and the page stays on the stored state. Going
    // through refresh means that staged changes brought back from the record are asked about
    // before a read replaces them.
    if (m_pollMode != VlmPollMode::off) {
        co_await refresh();
        if (!self || !m_open)
            co_return;
    }
    restartPolling();
}

// The state is captured while the page still counts as open; the save then finishes on its own. A
// second call does nothing.
void VlmDecoderPageController::close()
{
    if (!m_open)
        return;
    schedulePersistCurrentState();
    m_open = false;
    if (m_hooks.restartPolling)
        m_hooks.restartPolling(0);
}

// Rebuilds the page from a stored state. The geometries and the preset lists must be in place
// before the presets are resolved, because a preset that cannot be found by id is looked for by
// geometry.
void VlmDecoderPageController::hydrate(const VlmDecoderCurrentState &state)
{
    m_status = state.status;
    m_liveVopos = state.vopos;
    m_liveSlots = state.playlist;
    m_liveUris = padUris(state.liveUris());
    // captureCurrentState stores the desired side only when something is staged, so its absence
    // means that the desired geometry equals the live one.
    m_desiredVopos = state.desiredVopos ? state.desiredVopos : state.vopos;
    const QList<VlmPlaylistUri> desired = state.resolvedDesiredSlots();
    QStringList uris;
    for (const VlmPlaylistUri &slot : desired)
        uris.append(slot.uri);
    m_desiredUris = padUris(uris);
    m_desiredSlots = state.desiredPlaylist ? std::optional(desired) : std::nullopt;

    m_sources.clear();
    for (VlmSourceDraft source : state.sources) {
        source.uri = source.uri.trimmed();
        if (source.uri.isEmpty())
            continue;
        // Sources are appended one at a time, so an id made here is checked against those already
        // taken over.
        if (source.id.isEmpty())
            source.id = nextSourceId(source.uri);
        m_sources.append(source);
    }
    mergePlaylistIntoSources(m_liveSlots);
    mergePlaylistIntoSources(desired);
    m_selectedWindow = state.selectedWindow;

    const QList<VlmLayoutPreset> presets = allPresets();
    m_appliedPreset = presetById(state.appliedPresetId);
    // The stored id can name a preset deleted since, in which case a preset with the same visible
    // windows takes its place, if there is one.
    if (!m_appliedPreset)
        m_appliedPreset = VlmDecoderLayouts::matchRecipe(m_liveVopos, presets);
    m_selectedPreset = presetById(state.selectedPresetId);
    if (!m_selectedPreset) {
        m_selectedPreset = VlmDecoderLayouts::matchRecipe(m_desiredVopos, presets);
        if (!m_selectedPreset)
            m_selectedPreset = m_appliedPreset;
    }
    ensureWindowSelection();
    setStatusLine(false);
}

// Gives nothing when the page knows no status, geometry, address or source, which keeps an empty
// page from overwriting the stored state.
std::optional<VlmDecoderCurrentState> VlmDecoderPageController::captureCurrentState() const
{
    const auto anyUri = [](const QStringList &uris) {
        for (const QString &uri : uris)
            if (!uri.trimmed().isEmpty())
                return true;
        return false;
    };
    bool anySource = false;
    for (const VlmSourceDraft &source : m_sources)
        anySource = anySource || !source.uri.trimmed().isEmpty();
    if (!m_status && !m_liveVopos && !m_desiredVopos && !anyUri(m_liveUris) && !anyUri(m_desiredUris) && !anySource)
        return std::nullopt;

    VlmDecoderCurrentState state;
    if (m_status) {
        state.status = *m_status;
    } else {
        // Sources can be added before the decoder was ever read; the state then still needs a
        // module name.
        state.status.module = QStringLiteral("local");
    }
    state.vopos = m_liveVopos;
    state.playlist = m_liveSlots;
    // Leaving both fields out when nothing is staged is what hydrate reads as "same as live".
    if (dirty()) {
        state.desiredVopos = m_desiredVopos;
        state.desiredPlaylist = slotsForSave();
    }
    QSet<QString> seen;
    for (const VlmSourceDraft &source : m_sources) {
        const QString uri = source.uri.trimmed();
        // Of several sources with one address only the first is stored.
        if (uri.isEmpty() || seen.contains(uri))
            continue;
        seen.insert(uri);
        state.sources.append(source);
    }
    state.selectedWindow = m_selectedWindow;
    if (m_selectedPreset)
        state.selectedPresetId = m_selectedPreset->id;
    if (m_appliedPreset)
        state.appliedPresetId = m_appliedPreset->id;
    return state;
}

void VlmDecoderPageController::schedulePersistCurrentState()
{
    const auto state = captureCurrentState();
    if (!state)
        return;
    QPointer<VlmDecoderPageController> self(this);
    // Raising the shared counter makes older saves that are still waiting on the secret store give
    // up.
    const quint64 ticket = ++*m_lastSave;
    // What this save changes is what changed since the page last saved or
    // took the record's state, or since the read of a save it overtakes.
    std::optional<VlmDecoderCurrentState> read = m_unwrittenSave->waiting ? m_unwrittenSave->read : m_stateRead;
    *m_unwrittenSave = UnwrittenSave{true, read};
    // Moves on at once, without waiting for the write. Example: the record holds source A, one
    // save adds B and is overtaken by another that adds C. The second still starts from the base
    // with only A, so both B and C count as changes.
    m_stateRead = *state;
    detach(saveStateOf(self, m_device, m_store, std::move(read), *state, m_secrets, m_lastSave, m_unwrittenSave, ticket),
           QStringLiteral("VLM: save current state"),
           [self](const QString &message) {
               if (self)
                   self->toast(message, false);
           });
}

// Before a read the line is marked as last known and names the selected preset; after a read it
// names the applied one, with the firmware, output and window count reported by the device.
void VlmDecoderPageController::setStatusLine(bool afterRead)
{
    const auto field = [this](std::optional<QString> VlmStatus::*member) {
        return m_status ? orDash((*m_status).*member) : QStringLiteral("—");
    };
    if (!afterRead) {
        m_statusLine = QStringLiteral("Last known · ") + field(&VlmStatus::module) + QStringLiteral(" · ")
                       + (m_selectedPreset ? m_selectedPreset->label : QStringLiteral("custom"));
        return;
    }
    const QString windows =
        m_status && m_status->wndnum ? QString::number(*m_status->wndnum) : QStringLiteral("—");
    m_statusLine = field(&VlmStatus::module) + QStringLiteral(" · fw ") + field(&VlmStatus::version)
                   + QStringLiteral(" · vo ") + field(&VlmStatus::vo) + QStringLiteral(" · ")
                   + (m_appliedPreset ? m_appliedPreset->label : QStringLiteral("custom")) + QStringLiteral(" · wnd ")
                   + windows;
}

QString VlmDecoderPageController::nextSourceId(const QString &uri)
{
    // Named after its stream rather than counted on this page, so that two
    // windows' pages that each add a stream never give them one id.
    const QString base = VlmSourceDraft::stableId(VlmUriSecrets::split(uri.trimmed()).first);
    const auto taken = [this](const QString &id) {
        return std::any_of(m_sources.cbegin(), m_sources.cend(), [&id](const VlmSourceDraft &s) { return s.id == id; });
    };
    // For a base of "cam" the ids tried are cam, cam_2, cam_3 and so on until one is free.
    QString id = base;
    for (int n = 2; taken(id); ++n)
        id = base + u'_' + QString::number(n);
    return id;
}

void VlmDecoderPageController::toast(const QString &text, std::optional<bool> ok)
{
    if (!m_open || text.trimmed().isEmpty() || !m_hooks.toast)
        return;
    m_hooks.toast(text, ok);
}

// ---- syncing ---------------------------------------------------------------------

void VlmDecoderPageController::syncLiveFromPlaylist(const VlmPlaylist &playlist)
{
    // Slots and addresses are rewritten for all four windows, so entries the device no longer has
    // become blank instead of lingering.
    m_liveSlots = VlmLayoutPreset::padSlots(playlist.uris);
    for (int i = 0; i < 4; ++i)
        m_liveUris[i] = i < playlist.uris.size() ? playlist.uris.at(i).uri : QString();
}

// Covers the playlist only; syncDesiredLayoutFromLive does the layout. Without staged slots,
// slotsForSave goes back to the live ones.
void VlmDecoderPageController::syncStagedFromLive()
{
    m_desiredUris = m_liveUris;
    m_desiredSlots.reset();
}

void VlmDecoderPageController::syncDesiredLayoutFromLive()
{
    m_desiredVopos = m_liveVopos;
    m_selectedPreset = m_appliedPreset;
    ensureWindowSelection();
}

// Only adds: an address already in the library, or repeated within the playlist, is passed over,
// and nothing is removed.
void VlmDecoderPageController::mergePlaylistIntoSources(const QList<VlmPlaylistUri> &slotList)
{
    QSet<QString> known;
    for (const VlmSourceDraft &source : std::as_const(m_sources))
        known.insert(source.uri);
    for (int i = 0; i < 4 && i < slotList.size(); ++i) {
        const QString uri = slotList.at(i).uri.trimmed();
        if (uri.isEmpty() || known.contains(uri))
            continue;
        known.insert(uri);
        m_sources.append(VlmSourceDraft{nextSourceId(uri), uri, QString(), true});
    }
}

// Keeps the current choice while its window is shown and otherwise moves to the first shown one,
// so it must run after a change of the desired geometry.
void VlmDecoderPageController::ensureWindowSelection()
{
    const QList<int> visible = visibleWindowIndexes();
    if (visible.isEmpty())
        m_selectedWindow = 0;
    else if (!m_selectedWindow || !visible.contains(*m_selectedWindow))
        m_selectedWindow = visible.first();
}

// ---- reads -----------------------------------------------------------------------

QCoro::Task<> VlmDecoderPageController::refreshFromDevice(bool forcePlaylist)
{
    // While a write is pending, a read could return the state from before it. A poll is simply
    // dropped, as another will follow, but a forced read is queued.
    if (m_gate.pendingWrites() > 0) {
        if (forcePlaylist)
            m_refreshQueued = m_queuedForcePlaylist = true;
        co_return;
    }
    // Requests that arrive during a read merge into a single later one, which is forced if any of
    // them was.
    if (m_refreshing) {
        m_refreshQueued = true;
        m_queuedForcePlaylist = m_queuedForcePlaylist || forcePlaylist;
        co_return;
    }
    // Noted before the first wait; a different number afterwards shows that a write came in
    // between and the data read is out of date.
    const int generation = m_gate.generation();
    const bool keepStaged = dirty() && !forcePlaylist;
    m_refreshing = true;
    Q_EMIT changed();

    QPointer<VlmDecoderPageController> self(this);
    // A copy of its own keeps the client alive if the page is destroyed during a request.
    const std::shared_ptr<VlmDecoderCgi> client = m_client;
    std::optional<VlmStatus> status;
    std::optional<VlmPlaylist> playlist;
    std::optional<VlmVopos> vopos;
    QString failure;
    try {
        status = co_await client->getStatus();
        playlist = co_await client->getPlaylist();
        // The geometry may fail alone: status and playlist are still applied, with no live
        // geometry.
        try {
            vopos = co_await client->getVopos();
        } catch (const std::exception &) {
            vopos.reset();
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (m_open) {
        if (!failure.isEmpty() || !status || !playlist) {
            toast(QStringLiteral("Refresh failed: ") + failure, false);
        } else if (m_gate.pendingWrites() > 0 || generation != m_gate.generation()) {
            if (forcePlaylist)
                m_refreshQueued = m_queuedForcePlaylist = true;
        } else {
            // Asked again because the staged changes may have been discarded while the read was
            // running.
            const bool stillStaged = keepStaged && dirty();
            applyRead(*status, *playlist, vopos, stillStaged);
            schedulePersistCurrentState();
        }
    }
    // Must be cleared before the queued read below, which would otherwise see a read in progress
    // and only queue itself again.
    m_refreshing = false;
    if (!m_open)
        co_return;
    Q_EMIT changed();
    if (m_refreshQueued && m_gate.pendingWrites() == 0) {
        const bool force = m_queuedForcePlaylist;
        // Cleared before the call so that requests made during the next read are noted afresh.
        m_refreshQueued = m_queuedForcePlaylist = false;
        co_await refreshFromDevice(force);
    }
}

void VlmDecoderPageController::applyRead(const VlmStatus &status, const VlmPlaylist &playlist,
                                         const std::optional<VlmVopos> &vopos, bool stillStaged)
{
    // Nothing staged before the read also lets the staged copy follow: the
    // first read of a page with no stored state would otherwise leave every
    // window "changed" and an Apply would blank the decoder's playlist.
    const bool cleanBefore = !dirty();
    m_status = status;
    m_liveVopos = vopos;
    m_appliedPreset = VlmDecoderLayouts::matchRecipe(m_liveVopos, allPresets());
    setStatusLine(true);
    // With changes staged, the live playlist stays as it was, while status, geometry and applied
    // preset above have already followed the device.
    if (!stillStaged) {
        syncLiveFromPlaylist(playlist);
        // The second case covers staged changes the device has meanwhile taken on: if the staged
        // address of window 2 is now the live one and the layouts agree, nothing is left to stage.
        // Changes staged during the read fail both tests and are kept.
        if (cleanBefore || (!layoutDirty() && !playlistDirty())) {
            syncStagedFromLive();
            m_desiredVopos = vopos;
            m_selectedPreset = m_appliedPreset;
        }
        mergePlaylistIntoSources(m_liveSlots);
    }
    ensureWindowSelection();
}

QCoro::Task<> VlmDecoderPageController::refresh()
{
    if (syncing())
        co_return;
    QPointer<VlmDecoderPageController> self(this);
    if (dirty()) {
        const int count = pendingChangeCount();
        const QString text = QStringLiteral("Discard ") + QString::number(count) + QStringLiteral(" staged change")
                             + (count == 1 ? QString() : QStringLiteral("s"))
                             + QStringLiteral(" and reload from the device?");
        bool discard = false;
        if (m_hooks.confirmDiscard)
            discard = co_await m_hooks.confirmDiscard(text);
        // The question can stay open for long, so the page, its open state and a running sync are
        // checked again.
        if (!self || !discard || !m_open || syncing())
            co_return;
        // Staged changes are dropped before the read, so they are gone even if the read then
        // fails.
        syncStagedFromLive();
        syncDesiredLayoutFromLive();
        Q_EMIT changed();
    }
    // Different turn numbers mean that writes are still running or waiting; reading now would show
    // a state about to change.
    if (m_servingWriteTurn != m_nextWriteTurn) {
        co_await qCoro(this, &VlmDecoderPageController::writesSettled);
        if (!self)
            co_return;
    }
    if (!m_open)
        co_return;
    // Another write can have been queued by the time this resumes, so the forced read is then left
    // in the queue.
    if (m_gate.pendingWrites() == 0)
        co_await refreshFromDevice(true);
    else
        m_refreshQueued = m_queuedForcePlaylist = true;
}

// Not forced, so staged changes survive a poll and no question is asked.
QCoro::Task<> VlmDecoderPageController::pollTick()
{
    if (!m_open || syncing())
        co_return;
    co_await refreshFromDevice(false);
}

// A closed page passes 0, the same value close uses, so a late call does not start polling again.
void VlmDecoderPageController::restartPolling()
{
    if (m_hooks.restartPolling)
        m_hooks.restartPolling(m_open ? VlmPollModes::idlePeriod_s(m_pollMode) : 0);
}

// ---- staging ---------------------------------------------------------------------

void VlmDecoderPageController::selectWindow(int index)
{
    if (m_selectedWindow == index)
        return;
    // Not saved by itself; the choice goes into the record with the next save.
    m_selectedWindow = index;
    Q_EMIT changed();
}

void VlmDecoderPageController::stagePreset(const VlmLayoutPreset &preset)
{
    if (syncing())
        return;
    m_selectedPreset = preset;
    m_desiredVopos = VlmDecoderRmw::applyPreset(baseVoposForStage(), preset);
    // A preset with a playlist replaces all four staged addresses. One without leaves them alone
    // and drops only the staged slots.
    if (const auto uris = preset.playlistUris()) {
        m_desiredUris = padUris(*uris);
        m_desiredSlots = preset.playlistSlots();
    } else {
        m_desiredSlots.reset();
    }
    ensureWindowSelection();
    Q_EMIT changed();
    schedulePersistCurrentState();
}

void VlmDecoderPageController::stageSource(const VlmSourceDraft &source)
{
    if (syncing())
        return;
    // With no window selected the source goes to the first one.
    const int window = m_selectedWindow.value_or(0);
    if (!m_selectedWindow)
        m_selectedWindow = 0;
    const QString uri = source.uri.trimmed();
    // A source without an address stages nothing, though the window selection above may have
    // changed.
    if (uri.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    m_selectedWindow = window;
    m_desiredUris[window] = uri;
    Q_EMIT changed();
    schedulePersistCurrentState();
}

// Puts both halves, playlist and layout, back to the live state held by the page; the device is
// not asked.
void VlmDecoderPageController::discardStaged()
{
    if (syncing())
        return;
    m_desiredUris = m_liveUris;
    m_desiredSlots.reset();
    m_desiredVopos = m_liveVopos;
    m_selectedPreset = m_appliedPreset;
    ensureWindowSelection();
    Q_EMIT changed();
    schedulePersistCurrentState();
    toast(QStringLiteral("Changes discarded"));
}

// ---- the source library ----------------------------------------------------------

void VlmDecoderPageController::addSource(const QString &alias, const QString &uri)
{
    const QString trimmed = uri.trimmed();
    if (trimmed.isEmpty() || !m_open)
        return;
    // Touches only the library, so unlike staging it is allowed while a sync runs.
    m_sources.append(VlmSourceDraft{nextSourceId(trimmed), trimmed, alias.trimmed(), true});
    Q_EMIT changed();
    schedulePersistCurrentState();
}

void VlmDecoderPageController::editSource(const VlmSourceDraft &existing, const QString &alias, const QString &uri)
{
    const QString trimmed = uri.trimmed();
    if (trimmed.isEmpty() || !m_open)
        return;
    // The entry is found by id, as the library may have changed since the caller took its copy; if
    // it is gone, nothing happens. A window already staged with the old address keeps it.
    for (VlmSourceDraft &source : m_sources) {
        if (source.id != existing.id)
            continue;
        source = existing;
        source.uri = trimmed;
        source.alias = alias.trimmed();
        Q_EMIT changed();
        schedulePersistCurrentState();
        return;
    }
}

// Windows playing the source are not changed. If its address is still in the live playlist, the
// next read that merges the playlist adds it again under a new entry.
void VlmDecoderPageController::removeSource(const QString &id)
{
    m_sources.removeIf([&id](const VlmSourceDraft &source) { return source.id == id; });
    Q_EMIT changed();
    schedulePersistCurrentState();
}

void VlmDecoderPageController::setSourceVisibility(const QMap<QString, bool> &visible)
{
    // Sources missing from the map keep their present setting.
    for (VlmSourceDraft &source : m_sources)
        if (visible.contains(source.id))
            source.visible = visible.value(source.id);
    Q_EMIT changed();
    schedulePersistCurrentState();
}

void VlmDecoderPageController::addSampleUris()
{
    // Addresses already in the library are skipped, so calling this twice adds nothing the second
    // time.
    for (const QString &uri : VlmDecoderRmw::defaultRoster(capabilities().sampleUriBase)) {
        bool known = false;
        for (const VlmSourceDraft &source : std::as_const(m_sources))
            known = known || source.uri == uri;
        if (!known)
            m_sources.append(VlmSourceDraft{nextSourceId(uri), uri, QString(), true});
    }
    Q_EMIT changed();
    schedulePersistCurrentState();
    toast(QStringLiteral("Sample URIs added to sources"));
}

// ---- presets, favourites and the poll mode ---------------------------------------

QCoro::Task<> VlmDecoderPageController::toggleFavoriteSelected()
{
    if (!m_selectedPreset) {
        toast(QStringLiteral("Select a layout first"));
        co_return;
    }
    // A copy, because the selection can change during the wait and the message must name the
    // preset that was toggled.
    const VlmLayoutPreset preset = *m_selectedPreset;
    QPointer<VlmDecoderPageController> self(this);
    std::shared_ptr<DeviceObject> device = m_device;
    VlmLayoutPresetStore store = m_store;
    co_await store.toggleFavorite(device->item, preset.id);
    if (!self || !m_open)
        co_return;
    // Read back from the record instead of flipped here, so the message tells what was really
    // stored.
    m_favoriteIds = VlmLayoutPresetStore::loadFavoriteIds(device->item);
    Q_EMIT changed();
    const bool now = m_favoriteIds.contains(preset.id);
    toast(QStringLiteral("“") + preset.label
          + (now ? QStringLiteral("” added to favorites") : QStringLiteral("” removed from favorites")));
}

void VlmDecoderPageController::reloadPresets()
{
    if (!m_open)
        return;
    m_userPresets = VlmLayoutPresetStore::load(item());
    m_favoriteIds = VlmLayoutPresetStore::loadFavoriteIds(item());
    const QList<VlmLayoutPreset> presets = allPresets();
    // A deleted preset is replaced by one that matches the geometry, or by none; the geometry
    // itself stays as it is.
    if (m_selectedPreset && !presetById(m_selectedPreset->id))
        m_selectedPreset = VlmDecoderLayouts::matchRecipe(m_desiredVopos, presets);
    if (m_appliedPreset && !presetById(m_appliedPreset->id))
        m_appliedPreset = VlmDecoderLayouts::matchRecipe(m_liveVopos, presets);
    Q_EMIT changed();
}

QCoro::Task<> VlmDecoderPageController::setPollMode(VlmPollMode mode)
{
    if (!m_open)
        co_return;
    QPointer<VlmDecoderPageController> self(this);
    std::shared_ptr<DeviceObject> device = m_device;
    VlmLayoutPresetStore store = m_store;
    // Stored before it takes effect, so a page closed meanwhile changes the record but not its own
    // timer.
    co_await store.savePollMode(device->item, mode);
    if (!self || !m_open)
        co_return;
    const VlmPollMode former = m_pollMode;
    m_pollMode = mode;
    Q_EMIT changed();
    toast(QStringLiteral("Polling: ") + VlmPollModes::label(mode) + QStringLiteral(" — ")
          + VlmPollModes::description(mode));
    restartPolling();
    // Coming from off, the data may be old, so it is read at once instead of after the first
    // period. Staged changes bring up the discard question here too.
    if (former == VlmPollMode::off && mode != VlmPollMode::off)
        co_await refresh();
}

} // namespace kelzo::decoders
