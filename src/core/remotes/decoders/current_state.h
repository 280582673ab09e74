#pragma once

// What a decoder page keeps between visits: the last live records, the staged
// layout and playlist, the stream-source library and the selections; the gate
// that keeps background reads from overwriting optimistic writes; the poll
// modes.
#include "core/common/json.h"
#include "core/remotes/decoders/records.h"

#include <optional>

namespace kelzo::decoders {

struct VlmSourceDraft
{
    QString id;   // never empty
    QString uri;
    QString alias;
    bool visible = true;

    bool operator==(const VlmSourceDraft &) const = default;
    QString displayLabel() const;
    Json toJson() const;
    // None for a non-object or one with neither id nor URI; a missing id is
    // made from the URI ("s_" and a hash that is the same in every run).
    static std::optional<VlmSourceDraft> tryParse(const Json &value);
    static QString stableId(const QString &uri);
    // Host and short path of a stream address; never its credentials,
    // scheme, port or query.
    static QString shortUriLabel(const QString &text);
};

struct VlmDecoderCurrentState
{
    VlmStatus status;
    std::optional<VlmVopos> vopos;
    QList<VlmPlaylistUri> playlist;   // four
    std::optional<VlmVopos> desiredVopos;
    std::optional<QList<VlmPlaylistUri>> desiredPlaylist;
    QList<VlmSourceDraft> sources;
    std::optional<int> selectedWindow;
    std::optional<QString> selectedPresetId;
    std::optional<QString> appliedPresetId;

    QList<VlmPlaylistUri> resolvedDesiredSlots() const { return desiredPlaylist.value_or(playlist); }
    QStringList liveUris() const;

    Json toJson() const;
    // Throws KelzoException when a number is stored as another type.
    static VlmDecoderCurrentState fromJson(const Json &object);
    // The state `stored` after a page that read `read` wrote `written` (the
    // three as toJson gives them): the parts the page changed take its
    // value and the others stay as stored. The sources are changed one at
    // a time by their id (added, changed, removed), so another writer's
    // source stays; the staged layout and playlist are one value.
    static Json editedJson(const Json &stored, const Json &read, const Json &written);
};

class VlmPollGate
{
public:
    int pendingWrites() const { return m_pending; }
    int generation() const { return m_generation; }
    int beginOptimistic()
    {
        ++m_pending;
        return ++m_generation;
    }
    void endWrite()
    {
        if (m_pending > 0)
            --m_pending;
    }

private:
    int m_pending = 0;
    int m_generation = 0;
};

enum class VlmPollMode { off, load, confirm, steady, full };

namespace VlmPollModes {
QString name(VlmPollMode mode);
QString label(VlmPollMode mode);
QString description(VlmPollMode mode);
bool readsOnOpen(VlmPollMode mode);
// Idle poll period in seconds; 0 for none.
int idlePeriod_s(VlmPollMode mode);
VlmPollMode fromIndex(int index);
std::optional<VlmPollMode> tryParse(const Json &value);
} // namespace VlmPollModes

} // namespace kelzo::decoders
