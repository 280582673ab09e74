/*
 * Merges the JSON text stored for a device with the text synced in for it, and hashes a device by
 * content. A merge starts from the incoming object and lays chosen local values over it, each
 * group of keys under its own precedence, with the forgotten-pairing rule last. Sanitizing and
 * hashing both drop the embedded sync fingerprint first, so it never counts as content. The
 * functions share no state.
 */
#include "core/data/sync_merge.h"

#include "core/common/value_helpers.h"

#include <QCryptographicHash>
#include <algorithm>

namespace kelzo {

QString SyncApplyResult::toUserMessage() const
{
    if (cancelled)
        return QStringLiteral("Sync cancelled (%1): rolled back").arg(wireName(operation));
    return QStringLiteral("Sync applied (%1): inserted=%2, updated=%3, skipped=%4, failed=%5")
        .arg(wireName(operation))
        .arg(inserted)
        .arg(updated)
        .arg(skipped)
        .arg(failed);
}

namespace {

// Malformed text and valid JSON that is no object, such as [1], both give nothing; a parse
// exception never reaches the callers.
std::optional<Json> decodeObject(const QString &text)
{
    try {
        Json j = parseJson(text.toUtf8());
        if (j.is_object())
            return j;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// A higher rank replaces a lower one in mergeLocalData; an id with an unlisted prefix ranks below
// all of them.
int hwIdRank(const QString &id)
{
    if (id.startsWith(QLatin1String("ser:")))
        return 2;
    if (id.startsWith(QLatin1String("aid:")))
        return 1;
    if (id.startsWith(QLatin1String("mac:")))
        return 0;
    return -1;
}

// A JSON null counts as absent, so it cannot displace a real value in a merge.
bool present(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

QString nonEmptyText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<QString>() : QString();
}

void keepLocal(const Json &local, Json &incoming, const char *key)
{
    if (present(local, key))
        incoming[key] = local[key];
}

// Key and approval move as a pair, so an approval never ends up on the other side's key. With both
// keys there, the local one yields only when it is unapproved and the incoming one approved; with
// neither, the approval is dropped too.
void mergeAdbKey(const Json &local, Json &incoming)
{
    const bool hasLocal = present(local, "adbKey");
    const bool hasIncoming = present(incoming, "adbKey");
    const bool localApproved = local.value("adbKeyApproved", Json()) == Json(true);
    const bool incomingApproved = incoming.value("adbKeyApproved", Json()) == Json(true);
    Json key;
    bool approved = false;
    if (hasLocal && (!hasIncoming || localApproved || !incomingApproved)) {
        key = local["adbKey"];
        approved = localApproved;
    } else if (hasIncoming) {
        key = incoming["adbKey"];
        approved = incomingApproved;
    }
    incoming.erase("adbKey");
    incoming.erase("adbKeyApproved");
    if (!key.is_null())
        incoming["adbKey"] = key;
    if (approved)
        incoming["adbKeyApproved"] = true;
}

// Key order is levelled at every depth, while arrays keep theirs: a reordered list is different
// content.
Json canonical(const Json &value)
{
    if (value.is_object()) {
        std::vector<std::pair<QString, const Json *>> entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.emplace_back(QString::fromStdString(it.key()), &it.value());
        // QString compares by UTF-16 code units.
        std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        Json out = Json::object();
        for (const auto &[key, v] : entries)
            out[key.toStdString()] = canonical(*v);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &e : value)
            out.push_back(canonical(e));
        return out;
    }
    return value;
}

} // namespace

QString stripSyncFingerprintFromData(const QString &data)
{
    if (data.trimmed().isEmpty() || !data.contains(kSyncFingerprintKey))
        return data;
    std::optional<Json> object = decodeObject(data);
    // The text search above can also match inside a value or a nested object; only a top-level key
    // is removed, otherwise the text returns unchanged.
    if (!object || !object->contains(kSyncFingerprintKey.toStdString()))
        return data;
    object->erase(kSyncFingerprintKey.toStdString());
    return jsonEncode(*object);
}

Json sanitizeDeviceMapForSync(const Json &map)
{
    Json copy = map;
    if (copy.is_object()) {
        const auto it = copy.find("data");
        if (it != copy.end() && it->is_string())
            *it = stripSyncFingerprintFromData(it->get<QString>());
    }
    return copy;
}

// Keys not named here follow the incoming side: with local {"a":1,"clientKey":"x"} and blank
// incoming text, only clientKey survives. Unreadable incoming text leaves the local text as it is.
QString mergeLocalData(const QString &localData, const QString &incomingData)
{
    const Json local = localData.trimmed().isEmpty() ? Json::object() : decodeObject(localData).value_or(Json::object());
    Json incoming;
    if (incomingData.trimmed().isEmpty()) {
        incoming = Json::object();
    } else if (auto decoded = decodeObject(incomingData)) {
        incoming = std::move(*decoded);
    } else {
        return localData;
    }

    const QString localHw = nonEmptyText(local, "tvHwId");
    if (!localHw.isEmpty()) {
        const QString incomingHw = nonEmptyText(incoming, "tvHwId");
        // Equal ranks keep the local id: an incoming "ser:" replaces a local "mac:", but not
        // another "ser:".
        if (incomingHw.isEmpty() || hwIdRank(incomingHw) <= hwIdRank(localHw))
            incoming["tvHwId"] = localHw;
    }
    for (const char *key : {"pairToken", "clientKey", "tclPhoneId"})
        keepLocal(local, incoming, key);
    mergeAdbKey(local, incoming);
    for (const char *key : {"manualDevices", "favorites", "optimisticSubs", "protocolVersion", "nameFilter"})
        keepLocal(local, incoming, key);
    // Here the incoming value wins and the local one only fills a gap.
    for (const char *key : {"transport", "tclPower", "samsungPower"}) {
        if (present(incoming, key))
            continue;
        if (present(local, key))
            incoming[key] = local[key];
        else
            incoming.erase(key);
    }
    // Runs after the other steps because it erases credentials they may have restored. The mark
    // itself is taken from the local side only.
    if (local.value("pairingForgotten", Json()) == Json(true)) {
        incoming["pairingForgotten"] = true;
        for (const char *key : {"adbKey", "adbKeyApproved", "pairToken", "clientKey", "tclPhoneId", "transport"})
            incoming.erase(key);
    } else {
        incoming.erase("pairingForgotten");
    }
    return toJsonText(incoming);
}

// The id is left out, so equal devices stored under different ids hash alike.
QString syncContentFingerprint(const Json &deviceMap)
{
    Json map = deviceMap;
    map.erase("id");
    const auto it = map.find("data");
    if (it != map.end() && it->is_string()) {
        const QString data = stripSyncFingerprintFromData(it->get<QString>());
        // Blank data and "{}" thus give the same fingerprint.
        if (data.trimmed().isEmpty())
            *it = "{}";
        else if (auto object = decodeObject(data))
            *it = jsonEncode(canonical(*object));
        else
            *it = data;
    }
    const QByteArray bytes = jsonEncode(canonical(map)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace kelzo
