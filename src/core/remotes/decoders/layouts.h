#pragma once

// Named window layouts of a stream decoder: the two built in, the user's own,
// their JSON form, matching a live geometry against them and the transforms
// that apply one to the decoder's geometry and playlist.
#include "core/common/json.h"
#include "core/remotes/decoders/records.h"

#include <optional>

namespace kelzo::decoders {

struct VlmLayoutPreset
{
    QString id;
    QString label;
    int wndnum = 4;
    QList<VlmWindowGeom> windows;   // exactly four
    bool isBuiltIn = false;
    std::optional<QList<VlmPlaylistUri>> playlist;   // none: geometry only

    std::optional<QList<VlmPlaylistUri>> playlistSlots() const;
    std::optional<QStringList> playlistUris() const;

    Json toJson() const;
    static VlmLayoutPreset fromJson(const Json &object);
    static VlmLayoutPreset fromVopos(const QString &id, const QString &label, const QList<VlmPlaylistUri> &slotList,
                                     const VlmVopos &capture);
    static QList<VlmPlaylistUri> padSlots(const QList<VlmPlaylistUri> &slotList);
    static QList<VlmPlaylistUri> stockDefaultSlots(const QStringList &uris);
};

namespace VlmDecoderLayouts {
inline const QString kBuiltin1x1 = QStringLiteral("builtin_1x1");
inline const QString kBuiltin2x2 = QStringLiteral("builtin_2x2");

const QList<VlmLayoutPreset> &builtInPresets();
QList<VlmLayoutPreset> allPresets(const QList<VlmLayoutPreset> &userPresets);
// Same visible windows: shown windows agree in place and size, hidden ones
// match whatever their geometry; stacking order is not compared.
bool geometryMatches(const QList<VlmWindowGeom> &a, const QList<VlmWindowGeom> &b);
// The first user preset with the geometry, else the first such built-in one.
std::optional<VlmLayoutPreset> matchRecipe(const std::optional<VlmVopos> &vopos,
                                           const QList<VlmLayoutPreset> &presets);
} // namespace VlmDecoderLayouts

namespace VlmDecoderRmw {
VlmVopos applyPreset(const VlmVopos &vopos, const VlmLayoutPreset &preset);
VlmPlaylist applyPresetPlaylist(const VlmPlaylist &playlist, const VlmLayoutPreset &preset);
} // namespace VlmDecoderRmw

} // namespace kelzo::decoders
