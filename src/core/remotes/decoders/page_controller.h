#pragma once

// The state of an open decoder page, apart from its widgets: the live copy
// (what the decoder last reported or the page last wrote) and the staged
// copy the user edits, their hydration from the record, the device reads
// with one queued read owed, the writes run one after another through one
// chain, and the poll mode that decides when the decoder is read back. The
// page shows it and calls its operations; everything after a wait checks
// that the controller still lives and is open.
#include "core/devices/framework/device_object.h"
#include "core/remotes/decoders/client.h"
#include "core/remotes/decoders/current_state.h"
#include "core/remotes/decoders/layouts.h"
#include "core/remotes/decoders/preset_store.h"

#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class SecretStore;
}

namespace kelzo::decoders {

class VlmDecoderPageController : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // A short message: success (true), error (false) or neutral.
        std::function<void(const QString &text, std::optional<bool> ok)> toast;
        // Asks "Discard staged changes?" with `text`; true for "Discard & refresh".
        std::function<QCoro::Task<bool>(QString text)> confirmDiscard;
        // Starts the periodic read every `period_s` seconds, or stops it for 0.
        std::function<void(int period_s)> restartPolling;
    };

    VlmDecoderPageController(std::shared_ptr<DeviceObject> device, std::shared_ptr<VlmDecoderCgi> client,
                             VlmLayoutPresetStore store, Hooks hooks, SecretStore *secrets = nullptr,
                             QObject *parent = nullptr);
    ~VlmDecoderPageController() override;

    // Loads the record's settings and state; then, unless the poll mode is
    // off, reads the decoder; then starts polling.
    QCoro::Task<> start();
    // Leaving the page: no more messages, reads or polling; the state is stored.
    void close();
    bool isOpen() const { return m_open; }

    // Reads.
    QCoro::Task<> refreshFromDevice(bool forcePlaylist = false);
    QCoro::Task<> refresh();
    QCoro::Task<> pollTick();
    void restartPolling();

    // Staging and writes.
    void selectWindow(int index);
    void stagePreset(const VlmLayoutPreset &preset);
    void stageSource(const VlmSourceDraft &source);
    void discardStaged();
    QCoro::Task<> applyDesired(bool force = false);

    // The source library.
    void addSource(const QString &alias, const QString &uri);
    // Replaces the source with `existing`'s id; nothing when none has it.
    void editSource(const VlmSourceDraft &existing, const QString &alias, const QString &uri);
    void removeSource(const QString &id);
    void setSourceVisibility(const QMap<QString, bool> &visible);
    void addSampleUris();

    // Presets, favourites, poll mode.
    QCoro::Task<> toggleFavoriteSelected();
    // After the presets page: the record's presets and favourites again.
    void reloadPresets();
    QCoro::Task<> setPollMode(VlmPollMode mode);

    // What the page shows.
    std::optional<VlmStatus> status() const { return m_status; }
    std::optional<VlmVopos> desiredVopos() const { return m_desiredVopos; }
    std::optional<VlmVopos> liveVopos() const { return m_liveVopos; }
    std::optional<VlmLayoutPreset> selectedPreset() const { return m_selectedPreset; }
    std::optional<VlmLayoutPreset> appliedPreset() const { return m_appliedPreset; }
    const QList<VlmLayoutPreset> &userPresets() const { return m_userPresets; }
    QList<VlmLayoutPreset> allPresets() const { return VlmDecoderLayouts::allPresets(m_userPresets); }
    const QStringList &favoriteIds() const { return m_favoriteIds; }
    QList<VlmLayoutPreset> favoritePresets() const;
    bool selectedIsFavorite() const;
    VlmPollMode pollMode() const { return m_pollMode; }
    std::optional<int> selectedWindow() const { return m_selectedWindow; }
    const QStringList &desiredUris() const { return m_desiredUris; }
    const QStringList &liveUris() const { return m_liveUris; }
    const QList<VlmPlaylistUri> &liveSlots() const { return m_liveSlots; }
    const QList<VlmSourceDraft> &sources() const { return m_sources; }
    QString statusLine() const { return m_statusLine; }
    // Trimmed URI -> the label of its source (alias, else the short URI label).
    QMap<QString, QString> uriAliases() const;
    VlmDecoderCapabilities capabilities() const { return m_client->capabilities(); }
    const VlmPollGate &gate() const { return m_gate; }
    bool refreshing() const { return m_refreshing; }
    bool refreshQueued() const { return m_refreshQueued; }
    bool queuedForcePlaylist() const { return m_queuedForcePlaylist; }

    bool layoutDirty() const;
    bool playlistDirty() const;
    bool dirty() const { return layoutDirty() || playlistDirty(); }
    int pendingChangeCount() const;
    std::array<bool, 4> pendingByWindow() const;
    bool syncing() const { return m_refreshing || m_gate.pendingWrites() > 0; }
    QList<int> visibleWindowIndexes() const;

    VlmVopos baseVoposForStage() const;
    QList<VlmPlaylistUri> slotsForSave() const;
    std::optional<VlmDecoderCurrentState> captureCurrentState() const;
    // The geometry the presets page captures from.
    VlmVopos voposForPresets() const;
    // The record the state is kept in.
    DeviceItem &item() const { return m_device->item; }

    static VlmVopos defaultVopos();

Q_SIGNALS:
    // After every change of what the page shows.
    void changed();
    void writesSettled();

private:
    void hydrate(const VlmDecoderCurrentState &state);
    void applyRead(const VlmStatus &status, const VlmPlaylist &playlist, const std::optional<VlmVopos> &vopos,
                   bool stillStaged);
    void syncLiveFromPlaylist(const VlmPlaylist &playlist);
    void syncStagedFromLive();
    void syncDesiredLayoutFromLive();
    void mergePlaylistIntoSources(const QList<VlmPlaylistUri> &slotList);
    void ensureWindowSelection();
    void setStatusLine(bool afterRead);
    QString nextSourceId(const QString &uri);
    void schedulePersistCurrentState();
    // A save that waits for the secret store and is left out once a newer
    // one comes: the newer one stores what changed since the read of the
    // one it overtook.
    struct UnwrittenSave {
        bool waiting = false;
        std::optional<VlmDecoderCurrentState> read;
    };
    static QCoro::Task<> saveStateOf(QPointer<VlmDecoderPageController> page, std::shared_ptr<DeviceObject> device,
                                     VlmLayoutPresetStore store, std::optional<VlmDecoderCurrentState> read,
                                     VlmDecoderCurrentState state, SecretStore *secrets,
                                     std::shared_ptr<quint64> lastSave, std::shared_ptr<UnwrittenSave> unwritten,
                                     quint64 ticket);
    void takeStoredSources(const QList<VlmSourceDraft> &stored);
    void toast(const QString &text, std::optional<bool> ok = std::nullopt);
    std::optional<VlmLayoutPreset> presetById(const std::optional<QString> &id) const;
    QCoro::Task<> runOptimisticWrite(std::function<void()> optimistic, std::function<QCoro::Task<bool>()> write);

    std::shared_ptr<DeviceObject> m_device;
    std::shared_ptr<VlmDecoderCgi> m_client;
    VlmLayoutPresetStore m_store;
    Hooks m_hooks;
    // Where the passwords of stream addresses are kept; none: not stored.
    SecretStore *m_secrets = nullptr;
    // The newest save; an older one still waiting for the secret store is dropped.
    std::shared_ptr<quint64> m_lastSave = std::make_shared<quint64>(0);
    std::shared_ptr<UnwrittenSave> m_unwrittenSave = std::make_shared<UnwrittenSave>();
    bool m_open = true;

    quint64 m_nextWriteTurn = 0;
    quint64 m_servingWriteTurn = 0;
    DeviceObject::PollHold m_pollHold;
    VlmPollGate m_gate;
    bool m_refreshing = false;
    bool m_refreshQueued = false;
    bool m_queuedForcePlaylist = false;
    std::optional<VlmStatus> m_status;
    std::optional<VlmVopos> m_desiredVopos;
    std::optional<VlmVopos> m_liveVopos;
    std::optional<VlmLayoutPreset> m_selectedPreset;
    std::optional<VlmLayoutPreset> m_appliedPreset;
    QList<VlmLayoutPreset> m_userPresets;
    QStringList m_favoriteIds{VlmDecoderLayouts::kBuiltin1x1, VlmDecoderLayouts::kBuiltin2x2};
    VlmPollMode m_pollMode = VlmPollMode::off;
    std::optional<int> m_selectedWindow = 0;
    QStringList m_desiredUris{QString(), QString(), QString(), QString()};
    QStringList m_liveUris{QString(), QString(), QString(), QString()};
    QList<VlmPlaylistUri> m_liveSlots = VlmLayoutPreset::stockDefaultSlots({});
    std::optional<QList<VlmPlaylistUri>> m_desiredSlots;
    QString m_statusLine;
    QList<VlmSourceDraft> m_sources;
    // The state as the page last saved it or took it from the record: a save
    // stores what changed since, over the state as stored.
    std::optional<VlmDecoderCurrentState> m_stateRead;
};

} // namespace kelzo::decoders
