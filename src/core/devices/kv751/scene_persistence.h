#pragma once

// Everything a KV-751 keeps about its decoder lives in the device record's
// data: the decoder channel, the output profile, the desired and the last
// applied scene, the source library, the presets and the per-layout slot
// memory. Each reader parses the document afresh and falls back to its
// default; each writer changes one key and keeps every other (the pairing
// store's and the user lock's among them). Saving goes through one chain per
// device, so two saves of one record never overlap; a change of one element
// of a list (a preset, a source) is an edit of the record as stored, so what
// another writer stored in the list meanwhile stays.
#include "core/common/json.h"
#include "core/common/keyed_turns.h"
#include "core/data/device_item.h"
#include "core/devices/kv751/scene_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kelzo {
class SecretStore;
}

namespace kelzo::kv751 {

class Ip694ScenePreset
{
public:
    QString id;
    QString label;
    Ip694Canvas canvas = Ip694Canvas::p1080;
    std::optional<QString> starterTemplateId;
    LayoutCells cells;
    SlotMap slotMap;
    bool locked = false;

    static std::optional<Ip694ScenePreset> tryParse(const Json &value);
    Json toJson() const;
    static Ip694ScenePreset fromCatalog(const QString &id, const QString &label, const LayoutTemplate &layout);
    static Ip694ScenePreset clearPreset();
    // Clear, 1×1, 2×2 and 3×3.
    static QList<Ip694ScenePreset> defaultPresets();

    // No starter, or panes edited away from the starter template.
    bool isFreeform() const;
    DesiredScene toDesired() const;
    // The canvas is not compared.
    bool differsFromDesired(const DesiredScene &desired) const;
    Ip694ScenePreset copyWith(bool locked) const;

private:
    bool matchesStarter() const;
};

// The saves of each device record, one after another in call order; saves
// of different records run freely. One chain serves the whole program.
class Ip694SaveChain
{
public:
    // A change of the record as stored.
    using Edit = std::function<void(DeviceItem &stored)>;
    // Stores the record (without reloading the device list); given an edit,
    // applies it to the record as stored at the write instead, with no wait
    // between its read and its write, and puts the answer into `item`. True
    // when written.
    using Writer = std::function<QCoro::Task<bool>(DeviceItem &item, Edit edit)>;
    explicit Ip694SaveChain(Writer writer) : m_writer(std::move(writer)) {}

    // Waits for the record's earlier saves, then stores whatever it holds
    // then. A record that is not stored yet (id below 0) is not saved. True
    // when the store took the record; a writer that throws passes its error
    // on, and the next save still runs. `item` must outlive the call.
    QCoro::Task<bool> persist(DeviceItem &item);
    // Waits the same way, then makes the change on the record as stored;
    // `item` takes the answer. A record not stored yet is changed in memory
    // (false).
    QCoro::Task<bool> edit(DeviceItem &item, Edit change);

private:
    Writer m_writer;
    KeyedTurns m_turns;
};

class Ip694ScenePersistence
{
public:
    static Json parseData(const DeviceItem &item);
    static void writeData(DeviceItem &item, const Json &document);

    static QString decoderChannelOf(const DeviceItem &item);
    static void setDecoderChannel(DeviceItem &item, const QString &channel);
    static Ip694Canvas canvasOf(const DeviceItem &item);
    static void setCanvas(DeviceItem &item, Ip694Canvas canvas);
    static DesiredScene desiredOf(const DeviceItem &item);
    static void setDesired(DeviceItem &item, const DesiredScene &scene);
    static bool isVirginDesired(const DeviceItem &item);
    static std::optional<LastAppliedScene> lastAppliedOf(const DeviceItem &item);
    // Stored without any stream password (those live in the secret store).
    static void setLastApplied(DeviceItem &item, const std::optional<LastAppliedScene> &scene);
    static std::optional<QString> lastPresetIdOf(const DeviceItem &item);
    static void setLastPresetId(DeviceItem &item, const QString &id);

    static QList<Ip694Source> sourcesOf(DeviceItem &item);
    // Stored without stream passwords: store them first with
    // `Ip694SourceSecrets::storePasswords`.
    static void setSources(DeviceItem &item, const QList<Ip694Source> &sources);
    static QList<Ip694Source> mergeSources(const QList<Ip694Source> &existing, const QList<Ip694Source> &incoming);
    // `incoming` merged into the library the record holds.
    static void addSources(DeviceItem &item, const QList<Ip694Source> &incoming);
    // The library edited on a page from `read` to `edited`, applied to the
    // library the record holds: the sources the page added, changed or
    // removed are so in the record, the others stay as it holds them. Slots
    // of the desired scene that name a source no longer there are emptied.
    static void changeSources(DeviceItem &item, const QList<Ip694Source> &read, const QList<Ip694Source> &edited);

    static QList<Ip694ScenePreset> loadPresets(const DeviceItem &item);
    static void setPresets(DeviceItem &item, const QList<Ip694ScenePreset> &presets);
    static QCoro::Task<bool> savePresets(Ip694SaveChain &chain, DeviceItem &item, QList<Ip694ScenePreset> presets);
    // One preset, on the list as the record holds it: it takes the place of
    // the presets of its id at the end, or goes. A stored preset this
    // version cannot read stays as it is.
    static void upsertPresetIn(DeviceItem &item, const Ip694ScenePreset &preset);
    static void deletePresetIn(DeviceItem &item, const QString &presetId);
    // The same as an edit of the record as stored, through the chain.
    static QCoro::Task<bool> upsertPreset(Ip694SaveChain &chain, DeviceItem &item, Ip694ScenePreset preset);
    static QCoro::Task<bool> deletePreset(Ip694SaveChain &chain, DeviceItem &item, QString presetId);
    static std::optional<QString> resolveSelectedPresetId(const DeviceItem &item, const QList<Ip694ScenePreset> &presets);

    static void rememberSlotsForTemplate(DeviceItem &item, const QString &key, const SlotMap &slotMap);
    static std::optional<SlotMap> loadSlotsForTemplate(const DeviceItem &item, const QString &key);
};

// Stream passwords of a KV-751's sources, kept in the secret store under the
// record and the source instead of in the record, which travels with exports
// and sync.
class Ip694SourceSecrets
{
public:
    static QString secretName(qint64 recordId, const QString &sourceId);
    // Stores the password each source's URL carries; a URL that names a user
    // without a password clears the stored one. False when a write failed.
    static QCoro::Task<bool> storePasswords(SecretStore &secrets, qint64 recordId, QList<Ip694Source> sources);
    // The sources with their stored passwords back in their URLs, for the
    // decoder's bind command.
    static QCoro::Task<QList<Ip694Source>> withPasswords(SecretStore &secrets, qint64 recordId,
                                                         QList<Ip694Source> sources);
    // Moves the passwords an older record keeps in its sources and applied
    // windows into the secret store and takes them out of the record (in
    // memory; the caller saves). A password whose write fails stays. True
    // when the record changed. `item` must outlive the call.
    static QCoro::Task<bool> moveOutPasswords(SecretStore &secrets, DeviceItem &item);
};

} // namespace kelzo::kv751
