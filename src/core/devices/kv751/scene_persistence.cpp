/*
 * Keeps a decoder's scene state as one JSON object in the text of its DeviceItem, and keeps stream
 * passwords apart in the secret store. Getters parse that text afresh; setters parse it, change
 * one member and write the whole text back, so members a setter does not name survive. Those
 * changes stay in memory until an Ip694SaveChain coroutine passes the item to its writer, taking a
 * turn per record id. Presets are turned into a DesiredScene to be compared with the staged one.
 * setSources strips passwords from the URLs it stores, so storePasswords has to be given a list
 * that still carries them.
 */
#include "core/devices/kv751/scene_persistence.h"

#include "core/common/json_read.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/data/remote_pair_store.h"
#include "platform/kelzo_exception.h"
#include "platform/secret_store.h"

#include <QCryptographicHash>
#include <QHash>

namespace kelzo::kv751 {

using ip694::Ip694Allocate;

namespace {

// Member names of the stored document. Records already saved use them, so renaming one makes the
// old value read as absent.
constexpr const char *kDecoderChannel = "decoderChannel";
constexpr const char *kCanvas = "canvas";
constexpr const char *kDesired = "desired";
constexpr const char *kLastApplied = "lastApplied";
constexpr const char *kSources = "sources";
constexpr const char *kPresets = "scenePresets";
constexpr const char *kLastPresetId = "lastPresetId";
constexpr const char *kSlotMemory = "layoutSlotsByTemplate";

// Returns a reference into the document, or to a shared null when the key is missing or the
// document is no object. The reference must not outlive the document: passing a temporary is fine
// only while the result is used within the same full expression, as in desiredOf.
const Json &member(const Json &document, const char *key)
{
    static const Json null;
    if (!document.is_object())
        return null;
    const auto it = document.find(key);
    return it == document.end() ? null : *it;
}

// Changes the item in memory only. parseData gives an object whatever the text holds, so indexing
// by key cannot hit an array or a scalar.
void setKey(DeviceItem &item, const char *key, Json value)
{
    Json document = Ip694ScenePersistence::parseData(item);
    document[key] = std::move(value);
    Ip694ScenePersistence::writeData(item, document);
}

void removeKey(DeviceItem &item, const char *key)
{
    Json document = Ip694ScenePersistence::parseData(item);
    document.erase(key);
    Ip694ScenePersistence::writeData(item, document);
}

// An absent list and an empty one both count as having no cells, which lets scenes that differ
// only in that respect compare as equal.
bool hasCells(const std::optional<LayoutCells> &cells)
{
    return cells && !cells->isEmpty();
}

Json sourcesJson(const QList<Ip694Source> &sources, bool stripPasswords)
{
    Json list = Json::array();
    // The loop variable is a copy, so stripping the password leaves the caller's list able to
    // connect.
    for (Ip694Source s : sources) {
        if (stripPasswords)
            s.rtspUrl = Ip694Source::withoutPassword(s.rtspUrl);
        list.push_back(s.toJson());
    }
    return list;
}

// Compares the URL with its stripped form, so the test for a password agrees by construction with
// what withoutPassword removes.
bool urlHasPassword(const QString &url)
{
    return Ip694Source::withoutPassword(url) != url;
}

} // namespace

// ---- presets -------------------------------------------------------------------

std::optional<Ip694ScenePreset> Ip694ScenePreset::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    Ip694ScenePreset p;
    p.id = json::memberText(value, "id").trimmed();
    p.label = json::memberText(value, "label").trimmed();
    // A preset needs both texts after trimming; a label of blanks rejects the whole element.
    if (p.id.isEmpty() || p.label.isEmpty())
        return std::nullopt;
    p.canvas = Ip694CanvasX::tryParse(json::memberText(value, "canvas")).value_or(Ip694Canvas::p1080);
    if (value.contains("cells") && value.at("cells").is_array()) {
        // Cells that do not read are dropped one by one, so a preset with three good cells and one
        // bad one loads with three.
        for (const Json &element : value.at("cells"))
            if (const auto cell = LayoutCell::tryParse(element))
                p.cells.append(*cell);
    }
    const QString starter = json::memberText(value, "starterTemplateId").trimmed();
    // Having no cells is valid only for a clear preset, recognised by its starter or by its own
    // id. This must run after the cells are read, since a list whose cells all fail ends up empty
    // too.
    if (p.cells.isEmpty() && !Ip694LayoutCatalog::isClearTemplateId(starter) && !Ip694LayoutCatalog::isClearTemplateId(p.id))
        return std::nullopt;
    if (value.contains("slots"))
        p.slotMap = SlotMap::fromJson(value.at("slots"));
    // Gives every cell a slot entry, so a stored map that covers only slot 1 of a two-cell layout
    // gains an empty pane for the second cell. Entries already read are left alone.
    for (const LayoutCell &cell : p.cells)
        if (!p.slotMap.contains(cell.index))
            p.slotMap.set(cell.index, std::nullopt);
    if (value.contains("locked")) {
        const Json &locked = value.at("locked");
        // Accepts true, the number 1 and the text "true" in any letter case; other values read as
        // unlocked.
        p.locked = (locked.is_boolean() && locked.get<bool>()) || (locked.is_number() && locked.get<double>() == 1.0)
                   || json::memberText(value, "locked").toLower() == QLatin1String("true");
    }
    // With no starter and no cells, the check above has let through only the id "clear", so the
    // starter can be filled in. With cells but no starter it stays unset, and isFreeform then
    // returns true.
    if (!starter.isEmpty())
        p.starterTemplateId = starter;
    else if (p.cells.isEmpty())
        p.starterTemplateId = QStringLiteral("clear");
    return p;
}

Json Ip694ScenePreset::toJson() const
{
    Json out{{"id", id}, {"label", label}, {"canvas", Ip694CanvasX::info(canvas).wire}};
    if (starterTemplateId && !starterTemplateId->isEmpty())
        out["starterTemplateId"] = *starterTemplateId;
    Json cellsJson = Json::array();
    for (const LayoutCell &cell : cells)
        cellsJson.push_back(cell.toJson());
    out["cells"] = cellsJson;
    out["slots"] = slotMap.toJson();
    // Written only when set, so an unlocked preset has no such member.
    if (locked)
        out["locked"] = true;
    return out;
}

Ip694ScenePreset Ip694ScenePreset::fromCatalog(const QString &id, const QString &label, const LayoutTemplate &layout)
{
    Ip694ScenePreset p;
    p.id = id;
    p.label = label;
    p.cells = layout.cells;
    for (const LayoutCell &cell : layout.cells)
        p.slotMap.set(cell.index, std::nullopt);
    // The starter id is what later lets matchesStarter compare the cells with the catalog layout
    // they came from.
    p.starterTemplateId = layout.id;
    return p;
}

Ip694ScenePreset Ip694ScenePreset::clearPreset()
{
    return fromCatalog(QStringLiteral("builtin_clear"), QStringLiteral("Clear"), Ip694LayoutCatalog::clear());
}

// Stands in for the stored list while a record has none. The first upsert or delete writes these
// into the record, from which point their ids are stored data.
QList<Ip694ScenePreset> Ip694ScenePreset::defaultPresets()
{
    return {clearPreset(), fromCatalog(QStringLiteral("builtin_1x1"), QStringLiteral("1×1"), Ip694LayoutCatalog::full()),
            fromCatalog(QStringLiteral("builtin_2x2"), QStringLiteral("2×2"), Ip694LayoutCatalog::grid2x2()),
            fromCatalog(QStringLiteral("builtin_3x3"), QStringLiteral("3×3"), Ip694LayoutCatalog::grid3x3())};
}

// True while the cells still equal those of the starter layout. An id the catalog does not know
// gives false, which makes the preset freeform.
bool Ip694ScenePreset::matchesStarter() const
{
    const auto layout = Ip694LayoutCatalog::byId(starterTemplateId.value_or(QString()));
    return layout && Ip694LayoutCatalog::sameCells(layout->cells, cells);
}

bool Ip694ScenePreset::isFreeform() const
{
    if (!starterTemplateId || starterTemplateId->isEmpty())
        return true;
    return !matchesStarter();
}

// A preset whose cells still match its starter is named by the starter id alone. Once they differ,
// the scene becomes "custom" and carries its cells: a 2×2 preset with one pane resized gives
// "custom" and four cells, while an untouched one gives the starter id and no cells.
DesiredScene Ip694ScenePreset::toDesired() const
{
    DesiredScene d;
    const bool freeform = isFreeform();
    d.templateId = freeform ? QStringLiteral("custom") : starterTemplateId.value_or(QStringLiteral("custom"));
    d.slotMap = slotMap;
    d.canvas = canvas;
    if (freeform)
        d.cells = cells;
    return d;
}

// Compares template, cells and slots, but not the canvas, so a scene that differs only in output
// profile counts as the same.
bool Ip694ScenePreset::differsFromDesired(const DesiredScene &desired) const
{
    const DesiredScene p = toDesired();
    if (p.templateId != desired.templateId)
        return true;
    if (hasCells(p.cells) != hasCells(desired.cells))
        return true;
    if (hasCells(p.cells) && !Ip694LayoutCatalog::sameCells(p.cells, desired.cells))
        return true;
    // Uses the slots of both sides, since one may hold a slot the other lacks. With preset {1: a}
    // and desired {1: a, 2: b}, slot 2 compares none with b and the scenes differ; with {1: a, 2:
    // null} they do not.
    QList<int> indexes = p.slotMap.keys();
    for (const int key : desired.slotMap.keys())
        if (!indexes.contains(key))
            indexes.append(key);
    for (const int index : indexes)
        if (!SlotMap::sameEntry(p.slotMap.value(index), desired.slotMap.value(index)))
            return true;
    return false;
}

Ip694ScenePreset Ip694ScenePreset::copyWith(bool newLocked) const
{
    Ip694ScenePreset p = *this;
    p.locked = newLocked;
    return p;
}

// ---- the save chain ------------------------------------------------------------

QCoro::Task<bool> Ip694SaveChain::persist(DeviceItem &item)
{
    const qint64 id = item.id.isSet() ? item.id.get() : -1;
    if (id < 0)
        co_return false;
    // Copied before the first suspension, so the code after the wait does not read m_writer again.
    const Writer writer = m_writer;
    // The turn is a local held until the coroutine returns, so it covers the whole write. The cast
    // is sound because negative ids have already returned.
    const KeyedTurns::Turn turn = co_await m_turns.acquire(quint64(id));
    // The default-constructed Edit means there is no change to apply, so the writer has to accept
    // one.
    const bool stored = co_await writer(item, Edit());
    co_return stored;
}

QCoro::Task<bool> Ip694SaveChain::edit(DeviceItem &item, Edit change)
{
    const qint64 id = item.id.isSet() ? item.id.get() : -1;
    // An unsaved record still gets the change in memory; false here means only that nothing was
    // stored. With an id, the change is left to the writer and is not applied here.
    if (id < 0) {
        change(item);
        co_return false;
    }
    const Writer writer = m_writer;
    const KeyedTurns::Turn turn = co_await m_turns.acquire(quint64(id));
    const bool stored = co_await writer(item, std::move(change));
    co_return stored;
}

// ---- the document --------------------------------------------------------------

Json Ip694ScenePersistence::parseData(const DeviceItem &item)
{
    // Unset, blank, unparsable or non-object data all read as an empty object, so callers need no
    // error path. A setter called after that starts a new document.
    const QString text = item.data.isSet() ? item.data.get() : QString();
    if (text.trimmed().isEmpty())
        return Json::object();
    try {
        Json document = parseJson(text.toUtf8());
        return document.is_object() ? document : Json::object();
    } catch (const std::exception &) {
        return Json::object();
    }
}

void Ip694ScenePersistence::writeData(DeviceItem &item, const Json &document)
{
    item.data = toJsonText(document);
}

QString Ip694ScenePersistence::decoderChannelOf(const DeviceItem &item)
{
    const QString stored = json::memberText(parseData(item), kDecoderChannel).trimmed();
    if (!stored.isEmpty())
        return stored;
    // The MAC address is only a fallback for a record with no channel of its own. The result is
    // empty when neither exists.
    const QString mac = RemotePairStore::readMacAddress(item).value_or(QString()).trimmed();
    return mac.isEmpty() ? QString() : Ip694Allocate::normalizeChannelId(mac);
}

void Ip694ScenePersistence::setDecoderChannel(DeviceItem &item, const QString &channel)
{
    const QString trimmed = channel.trimmed();
    // Blank text removes the member instead of storing it, which brings back the MAC address
    // fallback in decoderChannelOf.
    if (trimmed.isEmpty())
        removeKey(item, kDecoderChannel);
    else
        setKey(item, kDecoderChannel, Ip694Allocate::normalizeChannelId(trimmed));
}

Ip694Canvas Ip694ScenePersistence::canvasOf(const DeviceItem &item)
{
    return Ip694CanvasX::tryParse(json::memberText(parseData(item), kCanvas)).value_or(Ip694Canvas::p1080);
}

void Ip694ScenePersistence::setCanvas(DeviceItem &item, Ip694Canvas canvas)
{
    setKey(item, kCanvas, Ip694CanvasX::info(canvas).wire);
}

DesiredScene Ip694ScenePersistence::desiredOf(const DeviceItem &item)
{
    const Ip694Canvas canvas = canvasOf(item);
    const std::optional<DesiredScene> stored = DesiredScene::tryParse(member(parseData(item), kDesired));
    if (!stored)
        return DesiredScene::empty(canvas);
    // The record's own canvas wins over the one saved inside the scene. A scene staged at p1080
    // reads as p4k after setCanvas(p4k), so setCanvas need not rewrite it.
    return stored->canvas == canvas ? *stored : stored->copyWith(canvas);
}

void Ip694ScenePersistence::setDesired(DeviceItem &item, const DesiredScene &scene)
{
    setKey(item, kDesired, scene.toJson());
}

// Tests only that the member is present. A stored scene that cannot be read is therefore not
// virgin, even though desiredOf returns the empty scene for it.
bool Ip694ScenePersistence::isVirginDesired(const DeviceItem &item)
{
    return !parseData(item).contains(kDesired);
}

std::optional<LastAppliedScene> Ip694ScenePersistence::lastAppliedOf(const DeviceItem &item)
{
    return LastAppliedScene::tryParse(member(parseData(item), kLastApplied));
}

void Ip694ScenePersistence::setLastApplied(DeviceItem &item, const std::optional<LastAppliedScene> &scene)
{
    if (!scene) {
        removeKey(item, kLastApplied);
        return;
    }
    // Passwords are stripped from a copy, so the caller's scene keeps its full URLs.
    LastAppliedScene stored = *scene;
    for (AppliedWindow &window : stored.windows)
        window.rtspUrl = Ip694Source::withoutPassword(window.rtspUrl);
    setKey(item, kLastApplied, stored.toJson());
}

std::optional<QString> Ip694ScenePersistence::lastPresetIdOf(const DeviceItem &item)
{
    const QString id = json::memberText(parseData(item), kLastPresetId).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

void Ip694ScenePersistence::setLastPresetId(DeviceItem &item, const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        removeKey(item, kLastPresetId);
    else
        setKey(item, kLastPresetId, trimmed);
}

// Reading can change the item, which is why it is not const: when ensureStreamCids alters the
// list, the result goes back into the data, so later reads start from the same list. Saving the
// record is left to the caller.
QList<Ip694Source> Ip694ScenePersistence::sourcesOf(DeviceItem &item)
{
    const Json document = parseData(item);
    const Json &stored = member(document, kSources);
    if (!stored.is_array())
        return {};
    QList<Ip694Source> parsed;
    for (const Json &element : stored)
        if (const auto source = Ip694Source::tryParse(element))
            parsed.append(*source);
    const QList<Ip694Source> ensured = Ip694Source::ensureStreamCids(parsed);
    // Written back as read: a password an older record still holds moves to
    // the secret store through Ip694SourceSecrets, never by being dropped.
    if (!Ip694Source::sameLibrary(parsed, ensured))
        setKey(item, kSources, sourcesJson(ensured, false));
    return ensured;
}

void Ip694ScenePersistence::setSources(DeviceItem &item, const QList<Ip694Source> &sources)
{
    setKey(item, kSources, sourcesJson(Ip694Source::ensureStreamCids(sources), true));
}

// Merges by source id: a known id is replaced in place, a new one appended, and existing entries
// that are not in incoming stay. Two incoming entries with one id apply in turn, the second over
// the first.
QList<Ip694Source> Ip694ScenePersistence::mergeSources(const QList<Ip694Source> &existing,
                                                       const QList<Ip694Source> &incoming)
{
    if (incoming.isEmpty())
        return Ip694Source::ensureStreamCids(existing);
    QList<Ip694Source> merged = existing;
    QStringList reserved;
    for (const Ip694Source &source : incoming) {
        const auto it = std::find_if(merged.begin(), merged.end(), [&](const Ip694Source &s) { return s.id == source.id; });
        // A copy, because the entry it came from is overwritten below.
        const std::optional<Ip694Source> old = it == merged.end() ? std::nullopt : std::optional<Ip694Source>(*it);
        const Ip694Source entry = Ip694Source::reconcileStreamUrlChange(old, source);
        // Collects the channel a stream held before its URL changed, if the reconciled entry came
        // back without one, and hands it to ensureStreamCids as reserved.
        if (source.kind == Ip694SourceKind::stream && old && old->rtspUrl != source.rtspUrl
            && !old->encoderChannel.isEmpty() && entry.encoderChannel.isEmpty())
            reserved.append(old->encoderChannel);
        if (it == merged.end())
            merged.append(entry);
        else
            *it = entry;
    }
    return Ip694Source::ensureStreamCids(merged, reserved);
}

void Ip694ScenePersistence::addSources(DeviceItem &item, const QList<Ip694Source> &incoming)
{
    setSources(item, mergeSources(sourcesOf(item), incoming));
}

// Applies the difference between read and edited to the library as it is now, so sources added
// since the read survive. With read [A, B], edited [A'] and stored [A, B, C], B goes, A becomes A'
// and C stays.
void Ip694ScenePersistence::changeSources(DeviceItem &item, const QList<Ip694Source> &read,
                                          const QList<Ip694Source> &edited)
{
    const QList<Ip694Source> stored = sourcesOf(item);
    QList<Ip694Source> library = stored;
    const auto byId = [](const QList<Ip694Source> &list, const QString &id) -> const Ip694Source * {
        const auto it = std::find_if(list.begin(), list.end(), [&id](const Ip694Source &s) { return s.id == id; });
        return it == list.end() ? nullptr : &*it;
    };
    for (const Ip694Source &was : read)
        if (!byId(edited, was.id))
            library.removeIf([&was](const Ip694Source &s) { return s.id == was.id; });
    for (const Ip694Source &source : edited) {
        const Ip694Source *was = byId(read, source.id);
        // An entry the user left as it was is skipped, so a newer stored version of it is not
        // overwritten by the older copy.
        if (was && *was == source)
            continue;
        // An edited source that has meanwhile left the library is appended again.
        const auto it = std::find_if(library.begin(), library.end(), [&source](const Ip694Source &s) { return s.id == source.id; });
        if (it == library.end())
            library.append(source);
        else
            *it = source;
    }
    const QList<Ip694Source> result = Ip694Source::reconcileLibrary(stored, library);
    setSources(item, result);
    DesiredScene desired = desiredOf(item);
    bool emptied = false;
    // Panes that show a source no longer in the library are emptied, but the slot itself stays in
    // the map. keys() returns its own list, so setting entries inside the loop does not disturb
    // it.
    for (const int slot : desired.slotMap.keys()) {
        const std::optional<QString> id = desired.slotMap.value(slot);
        if (id && !id->isEmpty() && !byId(result, *id)) {
            desired.slotMap.set(slot, std::nullopt);
            emptied = true;
        }
    }
    // Written only after a pane was emptied; otherwise a record with no staged scene would gain
    // one and stop being virgin.
    if (emptied)
        setDesired(item, desired);
}

QList<Ip694ScenePreset> Ip694ScenePersistence::loadPresets(const DeviceItem &item)
{
    const Json document = parseData(item);
    // Only a missing or non-array member brings the built-ins. A stored empty list stays empty, so
    // presets the user has deleted do not return.
    if (!document.contains(kPresets) || !document.at(kPresets).is_array())
        return Ip694ScenePreset::defaultPresets();
    QList<Ip694ScenePreset> presets;
    for (const Json &element : document.at(kPresets))
        if (const auto preset = Ip694ScenePreset::tryParse(element))
            presets.append(*preset);
    return presets;
}

void Ip694ScenePersistence::setPresets(DeviceItem &item, const QList<Ip694ScenePreset> &presets)
{
    Json list = Json::array();
    for (const Ip694ScenePreset &preset : presets)
        list.push_back(preset.toJson());
    setKey(item, kPresets, std::move(list));
}

// Replaces the whole list with the caller's, unlike upsertPreset and deletePreset, which change
// one entry of the list found in the record being edited.
QCoro::Task<bool> Ip694ScenePersistence::savePresets(Ip694SaveChain &chain, DeviceItem &item,
                                                     QList<Ip694ScenePreset> presets)
{
    setPresets(item, presets);
    const bool stored = co_await chain.persist(item);
    co_return stored;
}

namespace {

// The stored list as `loadPresets` reads it, each element as stored: the
// built-ins while the record holds no list.
Json storedPresetList(const DeviceItem &item)
{
    const Json document = Ip694ScenePersistence::parseData(item);
    const Json &stored = member(document, kPresets);
    if (stored.is_array())
        return stored;
    Json list = Json::array();
    for (const Ip694ScenePreset &preset : Ip694ScenePreset::defaultPresets())
        list.push_back(preset.toJson());
    return list;
}

bool isPresetOf(const Json &element, const QString &presetId)
{
    return element.is_object() && json::memberText(element, "id").trimmed() == presetId;
}

// Works on the raw elements, so an entry that tryParse would reject is carried along and not lost
// when another preset is saved.
Json withoutPreset(const Json &list, const QString &presetId)
{
    Json kept = Json::array();
    for (const Json &element : list)
        if (!isPresetOf(element, presetId))
            kept.push_back(element);
    return kept;
}

} // namespace

// The preset is removed and then appended, so saving an existing one moves it to the end of the
// list and also collapses duplicates of its id.
void Ip694ScenePersistence::upsertPresetIn(DeviceItem &item, const Ip694ScenePreset &preset)
{
    Json list = withoutPreset(storedPresetList(item), preset.id);
    list.push_back(preset.toJson());
    setKey(item, kPresets, std::move(list));
}

void Ip694ScenePersistence::deletePresetIn(DeviceItem &item, const QString &presetId)
{
    // On a record with no list this stores the remaining built-ins: deleting builtin_1x1 leaves
    // clear, 2×2 and 3×3.
    setKey(item, kPresets, withoutPreset(storedPresetList(item), presetId));
}

QCoro::Task<bool> Ip694ScenePersistence::upsertPreset(Ip694SaveChain &chain, DeviceItem &item, Ip694ScenePreset preset)
{
    // The edit owns its preset by value, so it does not depend on the caller's copy during the
    // wait. It rereads the list from the item it is given, not from one loaded earlier.
    const Ip694SaveChain::Edit change = [preset = std::move(preset)](DeviceItem &stored) { upsertPresetIn(stored, preset); };
    const bool stored = co_await chain.edit(item, change);
    co_return stored;
}

QCoro::Task<bool> Ip694ScenePersistence::deletePreset(Ip694SaveChain &chain, DeviceItem &item, QString presetId)
{
    const Ip694SaveChain::Edit change = [presetId = std::move(presetId)](DeviceItem &stored) {
        deletePresetIn(stored, presetId);
    };
    const bool stored = co_await chain.edit(item, change);
    co_return stored;
}

std::optional<QString> Ip694ScenePersistence::resolveSelectedPresetId(const DeviceItem &item,
                                                                      const QList<Ip694ScenePreset> &presets)
{
    if (presets.isEmpty())
        return std::nullopt;
    // The remembered id counts only while a preset still has it; after a deletion the search by
    // layout below takes over.
    if (const auto last = lastPresetIdOf(item)) {
        for (const Ip694ScenePreset &p : presets)
            if (p.id == *last)
                return p.id;
    }
    const DesiredScene desired = desiredOf(item);
    // Matches on template and cells only, ignoring slots and canvas. When two presets share a
    // layout, the first in the list is chosen.
    for (const Ip694ScenePreset &preset : presets) {
        const DesiredScene p = preset.toDesired();
        if (p.templateId != desired.templateId || hasCells(p.cells) != hasCells(desired.cells))
            continue;
        if (hasCells(desired.cells) && !Ip694LayoutCatalog::sameCells(p.cells, desired.cells))
            continue;
        return preset.id;
    }
    return std::nullopt;
}

void Ip694ScenePersistence::rememberSlotsForTemplate(DeviceItem &item, const QString &key, const SlotMap &slotMap)
{
    if (key.trimmed().isEmpty())
        return;
    Json document = parseData(item);
    // A member of the wrong type is replaced by a fresh object. Otherwise the other templates'
    // maps are kept and only this key's map is overwritten.
    Json memory = document.contains(kSlotMemory) && document.at(kSlotMemory).is_object() ? document.at(kSlotMemory)
                                                                                          : Json::object();
    memory[key.toStdString()] = slotMap.toJson();
    document[kSlotMemory] = std::move(memory);
    writeData(item, document);
}

// None means nothing was remembered for this key, while an empty map means a layout without slots
// was. The key is used untrimmed, just as it was stored.
std::optional<SlotMap> Ip694ScenePersistence::loadSlotsForTemplate(const DeviceItem &item, const QString &key)
{
    const Json document = parseData(item);
    const Json &memory = member(document, kSlotMemory);
    if (!memory.is_object())
        return std::nullopt;
    const auto it = memory.find(key.toStdString());
    if (it == memory.end() || !it->is_object())
        return std::nullopt;
    SlotMap slotMap;
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        bool ok = false;
        const int slot = QString::fromStdString(entry.key()).toInt(&ok);
        // Keys that are no integer or are below 1 are skipped: {"0": "a", "x": "b", "2": "c"}
        // gives slot 2 alone.
        if (!ok || slot < 1)
            continue;
        if (entry->is_null())
            slotMap.set(slot, std::nullopt);
        else
            slotMap.set(slot, entry->is_string() ? QString::fromStdString(entry->get<std::string>())
                                               : QString::fromStdString(entry->dump()));
    }
    return slotMap;
}

// ---- stream passwords ----------------------------------------------------------

QString Ip694SourceSecrets::secretName(qint64 recordId, const QString &sourceId)
{
    // Source ids are the user's text; the name must stay a plain file name.
    const QByteArray digest = QCryptographicHash::hash(sourceId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    // The record id keeps equal source ids on two decoders apart. Reading and writing both build
    // the name here, so changing its form would leave existing secrets unfound.
    return QStringLiteral("kv751-rtsp-%1-%2").arg(recordId).arg(QString::fromLatin1(digest));
}

QCoro::Task<bool> Ip694SourceSecrets::storePasswords(SecretStore &secrets, qint64 recordId, QList<Ip694Source> sources)
{
    bool allStored = true;
    // A failed write does not stop the loop; the remaining passwords are still tried and the
    // result only reports that one failed.
    for (const Ip694Source &source : sources) {
        const auto [user, password] = Ip694Source::credentialsFromRtsp(source.rtspUrl);
        if (user.isEmpty())
            continue;
        const bool stored = co_await secrets.writeSecret(secretName(recordId, source.id), password.toUtf8());
        allStored = allStored && stored;
    }
    co_return allStored;
}

QCoro::Task<QList<Ip694Source>> Ip694SourceSecrets::withPasswords(SecretStore &secrets, qint64 recordId,
                                                                  QList<Ip694Source> sources)
{
    for (Ip694Source &source : sources) {
        // Only a URL with a user name and no password is filled in. A password already in the URL
        // wins over the stored one, and a missing or empty secret leaves the URL unchanged.
        const auto [user, password] = Ip694Source::credentialsFromRtsp(source.rtspUrl);
        if (user.isEmpty() || !password.isEmpty())
            continue;
        const SecretStore::ReadResult read = co_await secrets.readSecret(secretName(recordId, source.id));
        if (read.status == SecretStore::ReadStatus::found && !read.secret.isEmpty())
            source.rtspUrl = Ip694Source::withPassword(source.rtspUrl, QString::fromUtf8(read.secret));
    }
    co_return sources;
}

// Returns true only when the item's data was changed, and the caller then still has to save the
// record. False covers an unsaved record, nothing to move, and no successful write.
QCoro::Task<bool> Ip694SourceSecrets::moveOutPasswords(SecretStore &secrets, DeviceItem &item)
{
    const qint64 recordId = item.id.isSet() ? item.id.get() : -1;
    if (recordId < 0)
        co_return false;
    Json document = Ip694ScenePersistence::parseData(item);
    // The URLs that carry a password: applied windows first, so that a
    // library entry's password, the newer one, is written last and wins.
    struct Holder {
        // Points into the local document, so no elements may be added or removed there until the
        // last holder has been used.
        Json *object;
        const char *key;
        QString name;
    };
    QList<Holder> holders;
    auto collect = [&](Json &object, const char *key, const QString &sourceId) {
        if (sourceId.isEmpty() || !object.is_object() || !object.contains(key) || !object.at(key).is_string())
            return;
        if (urlHasPassword(QString::fromStdString(object.at(key).get<std::string>())))
            holders.append(Holder{&object, key, secretName(recordId, sourceId)});
    };
    if (document.contains(kLastApplied) && document.at(kLastApplied).is_object()
        && document.at(kLastApplied).contains("windows") && document.at(kLastApplied).at("windows").is_array()) {
        // The checks above matter for more than type: indexing a non-const document creates
        // missing members, and here both are known to exist.
        for (Json &window : document[kLastApplied]["windows"])
            collect(window, "rtspUrl", json::memberText(window, "sourceId").trimmed());
    }
    if (document.contains(kSources) && document.at(kSources).is_array()) {
        for (Json &source : document[kSources]) {
            collect(source, "rtspUrl", json::memberText(source, "id").trimmed());
            collect(source, "stream", json::memberText(source, "id").trimmed());
        }
    }
    if (holders.isEmpty())
        co_return false;
    // Keyed by secret name, which a window and a library entry of the same source share. A later
    // insert replaces the earlier result: if the window's write succeeds and the library's fails,
    // both URLs keep their passwords.
    QHash<QString, bool> stored;
    for (const Holder &holder : holders) {
        const QString url = QString::fromStdString(holder.object->at(holder.key).get<std::string>());
        const QByteArray password = Ip694Source::credentialsFromRtsp(url).second.toUtf8();
        const bool written = co_await secrets.writeSecret(holder.name, password);
        stored.insert(holder.name, written);
    }
    // A URL keeps its password unless the store took its name's last write.
    bool changed = false;
    // Stripping waits for a second pass because a name's final result is known only after all
    // writes are done.
    for (const Holder &holder : holders) {
        if (!stored.value(holder.name))
            continue;
        const QString url = QString::fromStdString(holder.object->at(holder.key).get<std::string>());
        (*holder.object)[holder.key] = Ip694Source::withoutPassword(url);
        changed = true;
    }
    if (changed)
        Ip694ScenePersistence::writeData(item, document);
    co_return changed;
}

} // namespace kelzo::kv751
