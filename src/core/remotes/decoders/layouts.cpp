/*
 * Converts window layouts between JSON, a live capture and the built-in templates, finds the
 * preset a live layout corresponds to, and applies a preset to decoder state. fromJson and
 * fromVopos both end with exactly four windows, the number geometryMatches needs to compare. A
 * playlist, where there is one, is brought to four slots whenever it is read through
 * playlistSlots. The functions that apply a preset return a new value and leave their arguments
 * unchanged.
 */
#include "core/remotes/decoders/layouts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelzo::decoders {

namespace {

// Filler for a missing window: full size, show 0, and its position as priority. geometryMatches
// ignores the rectangle of a hidden window, so the filler's size does not affect recognition.
VlmWindowGeom hiddenFull(int position, int width = 1920, int height = 1080)
{
    return VlmWindowGeom{0, 0, width, height, position, 0};
}

int intOf(const Json &object, const char *key, int fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return fallback;
    // The range is tested before the cast, because converting a double outside the range of int is
    // undefined. 3.9 gives 3 and -3.9 gives -3, while 1e12 gives the fallback and is not clamped.
    const double value = it->get<double>();
    if (!std::isfinite(value) || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return fallback;
    return int(std::trunc(value));
}

// Lets a stored number serve as text: 500 and "500" both give "500", and true gives "true". Null
// counts as absent.
std::optional<QString> textForm(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

std::optional<QString> memberText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : textForm(*it);
}

// Unlike memberText this converts nothing, so a numeric id gives the fallback.
QString textOr(const Json &object, const char *key, const QString &fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

} // namespace

std::optional<QList<VlmPlaylistUri>> VlmLayoutPreset::playlistSlots() const
{
    // No playlist and an empty one differ: none leaves the slots alone when the preset is applied,
    // while an empty list becomes four empty slots that replace them.
    if (!playlist)
        return std::nullopt;
    return padSlots(*playlist);
}

std::optional<QStringList> VlmLayoutPreset::playlistUris() const
{
    const auto slotList = playlistSlots();
    if (!slotList)
        return std::nullopt;
    QStringList uris;
    for (const VlmPlaylistUri &slot : *slotList)
        uris.append(slot.uri);
    return uris;
}

QList<VlmPlaylistUri> VlmLayoutPreset::padSlots(const QList<VlmPlaylistUri> &slotList)
{
    // Six slots lose the last two; one slot gains three default ones.
    QList<VlmPlaylistUri> out = slotList.mid(0, 4);
    while (out.size() < 4)
        out.append(VlmPlaylistUri{});
    return out;
}

QList<VlmPlaylistUri> VlmLayoutPreset::stockDefaultSlots(const QStringList &uris)
{
    QList<VlmPlaylistUri> out;
    for (int i = 0; i < 4; ++i) {
        // A missing address leaves the slot's URI empty but keeps its other values; addresses
        // after the fourth are ignored.
        out.append(VlmPlaylistUri{i < uris.size() ? uris.at(i) : QString(), QStringLiteral("500"),
                                  i == 0 ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("0"), {}});
    }
    return out;
}

Json VlmLayoutPreset::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["label"] = label;
    j["wndnum"] = wndnum;
    Json wins = Json::array();
    for (const VlmWindowGeom &g : windows)
        wins.push_back(Json{{"x", g.x}, {"y", g.y}, {"w", g.w}, {"h", g.h}, {"priority", g.priority}, {"show", g.show}});
    j["windows"] = wins;
    // The key is left out when there is no playlist, and an unset cache, audio or pindex is left
    // out of its slot, so fromJson reads each back as unset.
    if (const auto slotList = playlistSlots()) {
        Json list = Json::array();
        for (const VlmPlaylistUri &slot : *slotList) {
            Json s = Json::object();
            s["uri"] = slot.uri;
            if (slot.cache)
                s["cache"] = *slot.cache;
            if (slot.audio)
                s["audio"] = *slot.audio;
            if (slot.pindex)
                s["pindex"] = *slot.pindex;
            list.push_back(s);
        }
        j["playlist"] = list;
    }
    return j;
}

VlmLayoutPreset VlmLayoutPreset::fromJson(const Json &object)
{
    VlmLayoutPreset p;
    // Anything but an object is read as an empty one and takes the defaults: id "custom", wndnum
    // 4, four hidden windows and no playlist. The second call gets an object, so the recursion
    // stops there.
    if (!object.is_object())
        return fromJson(Json::object());
    p.id = textOr(object, "id", QStringLiteral("custom"));
    p.label = textOr(object, "label", QStringLiteral("Custom"));
    p.wndnum = std::clamp(intOf(object, "wndnum", 4), 1, 4);
    if (const auto it = object.find("windows"); it != object.end() && it->is_array()) {
        for (const Json &w : *it) {
            if (!w.is_object())
                continue;
            // The default priority counts accepted windows, not array positions: in [{}, 5, {}]
            // the 5 is skipped and the two objects get 0 and 1.
            const int read = int(p.windows.size());
            p.windows.append(VlmWindowGeom{intOf(w, "x", 0), intOf(w, "y", 0), intOf(w, "w", 0), intOf(w, "h", 0),
                                           intOf(w, "priority", read), intOf(w, "show", 1)});
        }
    }
    p.windows = p.windows.mid(0, 4);
    while (p.windows.size() < 4)
        p.windows.append(hiddenFull(int(p.windows.size())));
    if (const auto it = object.find("playlist"); it != object.end() && it->is_array()) {
        QList<VlmPlaylistUri> slotList;
        for (const Json &e : *it) {
            // A null is dropped and later entries move up: ["a", null, "b"] gives a, b and two
            // empty slots.
            if (e.is_null())
                continue;
            VlmPlaylistUri slot;
            if (e.is_object()) {
                slot.uri = memberText(e, "uri").value_or(QString());
                slot.cache = memberText(e, "cache");
                slot.audio = memberText(e, "audio");
                slot.pindex = memberText(e, "pindex");
            } else {
                slot.uri = textForm(e).value_or(QString());
            }
            slotList.append(slot);
        }
        p.playlist = padSlots(slotList);
    } else if (const auto old = object.find("uris"); old != object.end() && old->is_array()) {
        // Used only when there is no playlist array. These entries carry an address alone, so the
        // other slot values stay unset, and a null keeps its place here as an empty URI.
        QList<VlmPlaylistUri> slotList;
        for (const Json &e : *old)
            slotList.append(VlmPlaylistUri{textForm(e).value_or(QString()), {}, {}, {}, {}});
        p.playlist = padSlots(slotList);
    }
    return p;
}

VlmLayoutPreset VlmLayoutPreset::fromVopos(const QString &id, const QString &label,
                                           const QList<VlmPlaylistUri> &slotList, const VlmVopos &capture)
{
    QList<VlmWindowGeom> windows = capture.windows;
    // Fillers take the captured screen size, not the 1920 by 1080 default.
    while (windows.size() < 4)
        windows.append(hiddenFull(int(windows.size()), capture.screenWidth, capture.screenHeight));
    int shown = 0;
    for (const VlmWindowGeom &g : windows)
        shown += g.show != 0 ? 1 : 0;
    // The windows really shown outrank the reported number: wndnum 4 with two shown gives 2. With
    // none shown wndnum is used, and 4 if that is below 1.
    int count = shown > 0 ? shown : capture.wndnum;
    if (count < 1)
        count = 4;
    VlmLayoutPreset p;
    p.id = id;
    p.label = label;
    // The capture may hold more than four windows and all were counted, hence the upper bound.
    p.wndnum = std::min(count, 4);
    p.windows = windows.mid(0, 4);
    p.playlist = padSlots(slotList);
    return p;
}

namespace VlmDecoderLayouts {

const QList<VlmLayoutPreset> &builtInPresets()
{
    // The built-in presets carry no playlist, so applying one does not replace the slots.
    static const QList<VlmLayoutPreset> presets{
        VlmLayoutPreset{kBuiltin1x1, QStringLiteral("1×1"), 1,
                        {{0, 0, 1920, 1080, 0, 1}, hiddenFull(1), hiddenFull(2), hiddenFull(3)}, true, std::nullopt},
        VlmLayoutPreset{kBuiltin2x2, QStringLiteral("2×2"), 4,
                        {{0, 0, 960, 540, 0, 1}, {960, 0, 960, 540, 1, 1}, {0, 540, 960, 540, 2, 1},
                         {960, 540, 960, 540, 3, 1}},
                        true, std::nullopt},
    };
    return presets;
}

QList<VlmLayoutPreset> allPresets(const QList<VlmLayoutPreset> &userPresets)
{
    return builtInPresets() + userPresets;
}

bool geometryMatches(const QList<VlmWindowGeom> &a, const QList<VlmWindowGeom> &b)
{
    // A shorter list never matches, even if its windows agree; the test also keeps at(i) below
    // within range.
    if (a.size() < 4 || b.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const bool shownA = a.at(i).show != 0;
        const bool shownB = b.at(i).show != 0;
        if (shownA != shownB)
            return false;
        // Rectangles count only for shown windows, and priority is not compared at all, so two
        // layouts that differ just in stacking order match.
        if (shownA
            && (a.at(i).x != b.at(i).x || a.at(i).y != b.at(i).y || a.at(i).w != b.at(i).w || a.at(i).h != b.at(i).h))
            return false;
    }
    return true;
}

std::optional<VlmLayoutPreset> matchRecipe(const std::optional<VlmVopos> &vopos, const QList<VlmLayoutPreset> &presets)
{
    if (!vopos || vopos->windows.isEmpty())
        return std::nullopt;
    std::optional<VlmLayoutPreset> builtIn;
    for (const VlmLayoutPreset &p : presets) {
        if (!geometryMatches(p.windows, vopos->windows))
            continue;
        // A user preset ends the search at once, while a built-in is only remembered. A saved copy
        // of 2×2 is therefore returned ahead of the built-in one, although allPresets lists the
        // built-ins first.
        if (!p.isBuiltIn)
            return p;
        if (!builtIn)
            builtIn = p;
    }
    return builtIn;
}

} // namespace VlmDecoderLayouts

namespace VlmDecoderRmw {

VlmVopos applyPreset(const VlmVopos &vopos, const VlmLayoutPreset &preset)
{
    // Only extra is carried over from the live value; the windows are replaced as a whole, so old
    // and new ones never mix.
    return VlmVopos{1920, 1080, preset.wndnum, 0, preset.windows, vopos.extra};
}

VlmPlaylist applyPresetPlaylist(const VlmPlaylist &playlist, const VlmLayoutPreset &preset)
{
    // The slots are replaced in the result of the window-count step, so the returned playlist
    // holds both changes.
    VlmPlaylist next = withPlaylistWnd(playlist, preset.wndnum);
    if (const auto slotList = preset.playlistSlots())
        next = replaceAllSlots(next, *slotList);
    return next;
}

} // namespace VlmDecoderRmw

} // namespace kelzo::decoders
