/*
 * Converts a decoder's saved state to and from JSON, merges one page's edits into a stored state
 * that may have changed meanwhile, and describes the poll modes. Reading is lenient: a missing
 * part gets a default or stays unset, and playlists come out with four slots, though a non-number
 * in a numeric field throws. editedJson works on the JSON itself, not on the parsed state, so keys
 * this code does not know survive a save. It matches sources by the id that
 * VlmSourceDraft::tryParse gives them.
 */
#include "core/remotes/decoders/current_state.h"

#include "platform/kelzo_exception.h"

#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelzo::decoders {

namespace {

// Gives a string as it stands and any other value as its JSON text, so 3 becomes "3" and true
// becomes "true". A missing key and null both give nullopt.
std::optional<QString> textForm(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// A stored number, fractions cut toward zero; another type throws.
std::optional<int> number(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        throw KelzoException(QStringLiteral("Stored decoder state: \"%1\" is not a number").arg(QLatin1String(key)));
    const double value = it->get<double>();
    if (!std::isfinite(value))
        return std::nullopt;
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    // So 3.9 gives 3, -2.7 gives -2 and 1e12 gives 2147483647.
    return int(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

Json voposJson(const VlmVopos &v)
{
    Json windows = Json::array();
    for (const VlmWindowGeom &g : v.windows)
        windows.push_back(Json{{"x", g.x}, {"y", g.y}, {"w", g.w}, {"h", g.h}, {"priority", g.priority}, {"show", g.show}});
    return Json{{"screenWidth", v.screenWidth}, {"screenHeight", v.screenHeight}, {"wndnum", v.wndnum},
                {"enable", v.enable}, {"windows", windows}};
}

// No object under the key means nullopt, while an empty object gives a full record of defaults:
// 1920 by 1080, wndnum 4, enable 0 and no windows.
std::optional<VlmVopos> voposFrom(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return std::nullopt;
    const Json &o = *it;
    VlmVopos v{number(o, "screenWidth").value_or(1920), number(o, "screenHeight").value_or(1080),
               number(o, "wndnum").value_or(4), number(o, "enable").value_or(0), {}, {}};
    if (const auto w = o.find("windows"); w != o.end() && w->is_array()) {
        for (const Json &g : *w) {
            if (!g.is_object())
                continue;
            // Counts the windows accepted so far, not the array position, and serves as the
            // default priority. In [{}, 5, {}] the 5 is skipped and the two windows get priorities
            // 0 and 1.
            const int read = int(v.windows.size());
            v.windows.append(VlmWindowGeom{number(g, "x").value_or(0), number(g, "y").value_or(0),
                                           number(g, "w").value_or(0), number(g, "h").value_or(0),
                                           number(g, "priority").value_or(read), number(g, "show").value_or(1)});
        }
    }
    return v;
}

// Writes exactly four entries: missing ones as an empty uri, those past the fourth not at all. An
// unset cache, audio or pindex is left out, which slotsFrom reads back as unset.
Json slotsJson(const QList<VlmPlaylistUri> &slotList)
{
    Json out = Json::array();
    for (int i = 0; i < 4; ++i) {
        Json s = Json::object();
        if (i >= slotList.size()) {
            s["uri"] = "";
        } else {
            const VlmPlaylistUri &slot = slotList.at(i);
            s["uri"] = slot.uri;
            if (slot.cache)
                s["cache"] = *slot.cache;
            if (slot.audio)
                s["audio"] = *slot.audio;
            if (slot.pindex)
                s["pindex"] = *slot.pindex;
        }
        out.push_back(s);
    }
    return out;
}

// Accepts objects as well as bare values, which are taken as the uri alone. A null is skipped and
// leaves no gap, so [null, "a"] puts "a" in slot 0. The result has four slots whatever came in;
// something other than an array gives four empty ones.
QList<VlmPlaylistUri> slotsFrom(const Json &value)
{
    QList<VlmPlaylistUri> out;
    if (value.is_array()) {
        for (const Json &e : value) {
            if (e.is_null())
                continue;
            VlmPlaylistUri slot;
            if (e.is_object()) {
                slot.uri = textForm(e, "uri").value_or(QString());
                slot.cache = textForm(e, "cache");
                slot.audio = textForm(e, "audio");
                slot.pindex = textForm(e, "pindex");
            } else {
                slot.uri = e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString::fromStdString(e.dump());
            }
            out.append(slot);
        }
    }
    out = out.mid(0, 4);
    while (out.size() < 4)
        out.append(VlmPlaylistUri{});
    return out;
}

} // namespace

QString VlmSourceDraft::stableId(const QString &uri)
{
    // FNV-1a over the UTF-8 bytes: the same id for the same text in every run.
    quint64 hash = 14695981039346656037ull;
    for (const char byte : uri.toUtf8()) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and change the upper bits of the hash, giving other ids. The
        // multiplication wraps modulo 2^64, as FNV-1a expects.
        hash ^= quint64(static_cast<unsigned char>(byte));
        hash *= 1099511628211ull;
    }
    return QStringLiteral("s_") + QString::number(hash);
}

QString VlmSourceDraft::shortUriLabel(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Empty");
    const QUrl url(t, QUrl::StrictMode);
    // Text without a host is shown itself: up to 28 characters whole, beyond that the first 26 and
    // an ellipsis.
    if (!url.isValid() || url.host().isEmpty())
        return t.size() <= 28 ? t : t.left(26) + QStringLiteral("…");
    const QString path = url.path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return url.host();
    return url.host() + (path.size() > 18 ? path.left(16) + QStringLiteral("…") : path);
}

QString VlmSourceDraft::displayLabel() const
{
    const QString a = alias.trimmed();
    return a.isEmpty() ? shortUriLabel(uri) : a;
}

Json VlmSourceDraft::toJson() const
{
    return Json{{"id", id}, {"uri", uri}, {"alias", alias}, {"visible", visible}};
}

// A source needs an id or a non-blank uri to count. A missing id is made from the uri exactly as
// stored, blanks included, so the same stored entry gets the same id on each read.
std::optional<VlmSourceDraft> VlmSourceDraft::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    VlmSourceDraft s;
    s.id = textForm(value, "id").value_or(QString()).trimmed();
    s.uri = textForm(value, "uri").value_or(QString());
    if (s.id.isEmpty() && s.uri.trimmed().isEmpty())
        return std::nullopt;
    if (s.id.isEmpty())
        s.id = stableId(s.uri);
    s.alias = textForm(value, "alias").value_or(QString());
    const auto v = value.find("visible");
    // Only a real boolean is heeded; a missing or differently typed value means visible.
    s.visible = v != value.end() && v->is_boolean() ? v->get<bool>() : true;
    return s;
}

// Empty slots are kept as empty strings, so an index here is the slot's index.
QStringList VlmDecoderCurrentState::liveUris() const
{
    QStringList out;
    for (const VlmPlaylistUri &slot : playlist)
        out.append(slot.uri);
    return out;
}

// A three-way merge: read is what the page loaded, written is what it wants to save, and stored is
// the state now. A key the page did not change keeps its stored value, even if someone else
// changed it since; a key it did change is taken from written.
Json VlmDecoderCurrentState::editedJson(const Json &stored, const Json &read, const Json &written)
{
    // A missing key reads as this null, so missing and null compare as equal. It also lets member
    // return a reference every time, which find below relies on when it hands out pointers into
    // the lists.
    static const Json none;
    const auto member = [](const Json &object, const char *key) -> const Json & {
        if (!object.is_object())
            return none;
        const auto it = object.find(key);
        return it == object.end() ? none : *it;
    };
    const auto changed = [&](const char *key) { return member(read, key) != member(written, key); };
    Json result = stored.is_object() ? stored : Json::object();
    const auto take = [&](const char *key) {
        // A key the page has removed is removed from the result as well.
        if (written.is_object() && written.contains(key))
            result[key] = written.at(key);
        else
            result.erase(key);
    };
    for (const char *key : {"status", "vopos", "playlist", "selectedWindow", "selectedPresetId", "appliedPresetId"})
        if (changed(key))
            take(key);
    // These two travel together: a change to either takes both from the page, so one page's
    // geometry is not stored beside another's playlist.
    if (changed("desiredVopos") || changed("desiredPlaylist")) {
        take("desiredVopos");
        take("desiredPlaylist");
    }
    if (changed("sources")) {
        // The id as a page reads it: a source stored without one (as older
        // versions stored them) has the id made from its address.
        const auto idOf = [](const Json &source) {
            const std::optional<VlmSourceDraft> draft = VlmSourceDraft::tryParse(source);
            return draft ? draft->id.toStdString() : std::string();
        };
        const auto find = [&idOf](const Json &list, const std::string &id) -> const Json * {
            if (id.empty() || !list.is_array())
                return nullptr;
            for (const Json &source : list)
                if (idOf(source) == id)
                    return &source;
            return nullptr;
        };
        const Json &was = member(read, "sources");
        const Json &now = member(written, "sources");
        Json list = member(result, "sources").is_array() ? member(result, "sources") : Json::array();
        // With read [A, B], written [A2, C] and stored [A, B, D], where A2 is A edited under the
        // same id, B is dropped because the page removed it and D stays because the page never saw
        // it. Then A2 replaces A in place and C is appended, giving [A2, D, C].
        Json kept = Json::array();
        for (const Json &source : list) {
            const std::string id = idOf(source);
            if (!find(was, id) || find(now, id))
                kept.push_back(source);
        }
        if (now.is_array())
            for (const Json &source : now) {
                const std::string id = idOf(source);
                const Json *before = find(was, id);
                // A source the page left alone is not written, so another's edit or removal of it
                // stands.
                if (before && *before == source)
                    continue;
                bool replaced = false;
                for (Json &entry : kept)
                    if (!id.empty() && idOf(entry) == id) {
                        entry = source;
                        replaced = true;
                    }
                if (!replaced)
                    kept.push_back(source);
            }
        result["sources"] = std::move(kept);
    }
    // In the order toJson writes, keys a newer version added after them.
    Json ordered = Json::object();
    for (const char *key : {"status", "vopos", "playlist", "desiredVopos", "desiredPlaylist", "sources",
                            "selectedWindow", "selectedPresetId", "appliedPresetId"})
        if (result.contains(key))
            ordered[key] = result.at(key);
    // Whatever is left came with stored and is carried over unchanged.
    for (auto it = result.begin(); it != result.end(); ++it)
        if (!ordered.contains(it.key()))
            ordered[it.key()] = *it;
    return ordered;
}

// The status, playlist and sources are written even when empty; the other keys appear only when
// set, because their absence is how fromJson recognises an unset value.
Json VlmDecoderCurrentState::toJson() const
{
    Json j = Json::object();
    Json s = Json::object();
    if (status.version)
        s["version"] = *status.version;
    if (status.module)
        s["module"] = *status.module;
    if (status.vo)
        s["vo"] = *status.vo;
    if (status.wndnum)
        s["wndnum"] = *status.wndnum;
    if (status.deviceName)
        s["deviceName"] = *status.deviceName;
    j["status"] = s;
    if (vopos)
        j["vopos"] = voposJson(*vopos);
    j["playlist"] = slotsJson(playlist);
    if (desiredVopos)
        j["desiredVopos"] = voposJson(*desiredVopos);
    if (desiredPlaylist)
        j["desiredPlaylist"] = slotsJson(*desiredPlaylist);
    Json list = Json::array();
    for (const VlmSourceDraft &d : sources)
        list.push_back(d.toJson());
    j["sources"] = list;
    if (selectedWindow)
        j["selectedWindow"] = *selectedWindow;
    if (selectedPresetId)
        j["selectedPresetId"] = *selectedPresetId;
    if (appliedPresetId)
        j["appliedPresetId"] = *appliedPresetId;
    return j;
}

VlmDecoderCurrentState VlmDecoderCurrentState::fromJson(const Json &object)
{
    VlmDecoderCurrentState st;
    if (!object.is_object())
        throw KelzoException(QStringLiteral("Stored decoder state is not an object"));
    if (const auto s = object.find("status"); s != object.end() && s->is_object()) {
        st.status.version = textForm(*s, "version");
        st.status.module = textForm(*s, "module");
        st.status.vo = textForm(*s, "vo");
        st.status.deviceName = textForm(*s, "deviceName");
        st.status.wndnum = number(*s, "wndnum");
    }
    st.vopos = voposFrom(object, "vopos");
    const auto p = object.find("playlist");
    // A missing playlist is passed on as null and comes back as four empty slots.
    st.playlist = slotsFrom(p != object.end() ? *p : Json());
    st.desiredVopos = voposFrom(object, "desiredVopos");
    // Left unset when the key is missing, since slotsFrom would return four empty slots, which is
    // a different state from having no desired playlist.
    if (const auto d = object.find("desiredPlaylist"); d != object.end())
        st.desiredPlaylist = slotsFrom(*d);
    if (const auto src = object.find("sources"); src != object.end() && src->is_array()) {
        for (const Json &e : *src) {
            if (const auto draft = VlmSourceDraft::tryParse(e))
                st.sources.append(*draft);
        }
    }
    // The type is tested first because number() throws on a non-number; here such a value just
    // leaves no window selected.
    if (const auto w = object.find("selectedWindow"); w != object.end() && w->is_number())
        st.selectedWindow = number(object, "selectedWindow");
    st.selectedPresetId = textForm(object, "selectedPresetId");
    st.appliedPresetId = textForm(object, "appliedPresetId");
    return st;
}

namespace VlmPollModes {

namespace {
struct ModeRow {
    const char *name;
    const char *label;
    const char *description;
    bool readsOnOpen;
    int period_s;
};
// Rows stand in the order of the VlmPollMode values, because row() uses the value as an index
// without a check. The names are what tryParse matches in stored settings, so renaming one makes
// saved text unreadable. A period of 0 goes with the modes that do not poll while idle, and the
// descriptions of the last two repeat their period.
const ModeRow kModes[] = {
    {"off", "Off", "Optimistic only — refresh manually", false, 0},
    {"load", "Load", "Poll once when this page opens", true, 0},
    {"confirm", "Confirm", "Poll on open and after each write", true, 0},
    {"steady", "Steady", "Confirm + idle poll every 10s", true, 10},
    {"full", "Full", "Confirm + idle poll every 5s", true, 5},
};
const ModeRow &row(VlmPollMode mode) { return kModes[int(mode)]; }
} // namespace

QString name(VlmPollMode mode) { return QLatin1String(row(mode).name); }
QString label(VlmPollMode mode) { return QLatin1String(row(mode).label); }
// Read as UTF-8, unlike the name and label, because one description holds a dash outside Latin-1.
QString description(VlmPollMode mode) { return QString::fromUtf8(row(mode).description); }
bool readsOnOpen(VlmPollMode mode) { return row(mode).readsOnOpen; }
int idlePeriod_s(VlmPollMode mode) { return row(mode).period_s; }

// Clamps instead of refusing: -1 gives the first mode and 9 the last.
VlmPollMode fromIndex(int index) { return VlmPollMode(std::clamp(index, 0, 4)); }

// Takes an integer from 0 to 4 or an exact lower-case name. Unlike fromIndex it rejects what lies
// outside, so 5, 3.0 and "Full" all give nullopt. The limits here and in fromIndex must follow the
// number of rows in kModes.
std::optional<VlmPollMode> tryParse(const Json &value)
{
    if (value.is_number_integer()) {
        const auto i = value.get<qint64>();
        if (i >= 0 && i <= 4)
            return VlmPollMode(i);
        return std::nullopt;
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        for (int i = 0; i < 5; ++i) {
            if (text == QLatin1String(kModes[i].name))
                return VlmPollMode(i);
        }
    }
    return std::nullopt;
}

} // namespace VlmPollModes

} // namespace kelzo::decoders
