/*
 * Replaces secrets in device maps before they are shown and puts them back when the maps are
 * submitted again. Redaction swaps values under secret keys for the kHidden mark and masks
 * credentials inside addresses; restoring pairs each submitted map with the stored one by id and
 * looks up what each mark or mask stood for. The two directions have to agree on the same key test
 * and the same address masking, or a mark would come back unrecognized. Several fields hold JSON
 * as text, so they are parsed, changed and written again only when something changed.
 */
#include "core/services/web_config/web_config_redaction.h"

#include "core/common/log.h"
#include "core/services/web_config/layout_credentials.h"

#include <QMultiHash>

namespace kelzo::webconfig {

namespace {

// An empty string stays visible, so a reader can see that nothing is set; numbers, booleans and
// null stay as well.
bool isHideable(const Json &value)
{
    if (value.is_string())
        return !value.get_ref<const std::string &>().empty();
    return value.is_object() || value.is_array();
}

} // namespace

// A secret key hides its whole value, nested objects included. {"token":"abc","port":80} becomes
// the mark under "token" with port untouched. The result tells callers whether the text needs
// writing again.
bool hideSecretValues(Json &node)
{
    bool hidden = false;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (isSecretDataKey(QString::fromStdString(it.key())) && isHideable(it.value())) {
                it.value() = kHidden.toStdString();
                hidden = true;
            } else {
                // The recursive call stands first because || would skip it once hidden is true,
                // leaving later secrets in view.
                hidden = hideSecretValues(it.value()) || hidden;
            }
        }
    } else if (node.is_array()) {
        for (Json &child : node)
            hidden = hideSecretValues(child) || hidden;
    }
    return hidden;
}

// Walks the submitted tree and the stored one side by side; stored is null where the stored tree
// has no counterpart. Returns true when a mark was replaced or removed.
bool restoreSecretValues(Json &node, const Json *stored)
{
    bool touched = false;
    if (node.is_object()) {
        // The loop advances inside its body because erase already returns the next element.
        for (auto it = node.begin(); it != node.end();) {
            const Json *storedChild = nullptr;
            if (stored && stored->is_object()) {
                auto found = stored->find(it.key());
                if (found != stored->end())
                    storedChild = &*found;
            }
            if (isSecretDataKey(QString::fromStdString(it.key())) && it.value() == kHidden.toStdString()) {
                touched = true;
                if (storedChild) {
                    it.value() = *storedChild;
                    ++it;
                } else {
                    // With nothing stored to put back, the key is removed so that the mark is not
                    // saved as if it were the secret.
                    it = node.erase(it);
                }
                continue;
            }
            touched = restoreSecretValues(it.value(), storedChild) || touched;
            ++it;
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            // Array items pair by index; an item beyond the stored end has no counterpart, so
            // marks under its secret keys are removed.
            const Json *storedChild = stored && stored->is_array() && i < stored->size() ? &(*stored)[i] : nullptr;
            touched = restoreSecretValues(node[i], storedChild) || touched;
        }
    }
    return touched;
}

namespace {

// Null covers a field that is not a string, text that is not JSON, and the JSON text "null";
// parsing is told not to throw.
Json parsedOrNull(const Json &text)
{
    if (!text.is_string())
        return nullptr;
    Json parsed = Json::parse(text.get_ref<const std::string &>(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

// Takes the id as an integer or as text, so 42 and " 42 " name the same device. Other types and
// unreadable text give no id.
std::optional<qint64> idOf(const Json &map)
{
    auto it = map.find("id");
    if (it == map.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_string()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

bool looksLikeAddress(const std::string &text)
{
    return text.find("://") != std::string::npos;
}

// The one masking of credentials in addresses that log lines get too.
std::string maskedAddress(const std::string &text)
{
    return redactSecrets(QString::fromStdString(text)).toStdString();
}

void maskAddresses(Json &node)
{
    if (node.is_string()) {
        if (looksLikeAddress(node.get_ref<const std::string &>()))
            node = maskedAddress(node.get_ref<const std::string &>());
    } else if (node.is_structured()) {
        for (Json &child : node)
            maskAddresses(child);
    }
}

// Every stored address that masking changes, by its mask.
void collectMaskedAddresses(const Json &node, QMultiHash<std::string, std::string> &byMask)
{
    if (node.is_string()) {
        const std::string &text = node.get_ref<const std::string &>();
        if (looksLikeAddress(text)) {
            std::string mask = maskedAddress(text);
            // An address equal to its mask held no credentials, so there is nothing to restore for
            // it. The hash allows several entries per mask because addresses that differ only in
            // their password can share one.
            if (mask != text)
                byMask.insert(std::move(mask), text);
        }
    } else if (node.is_structured()) {
        for (const Json &child : node)
            collectMaskedAddresses(child, byMask);
    }
}

// Strings that match no known mask are left alone, so newly typed addresses pass unchanged.
void unmaskAddresses(Json &node, const Json *stored, const QMultiHash<std::string, std::string> &byMask)
{
    if (node.is_string()) {
        const std::string &text = node.get_ref<const std::string &>();
        if (!byMask.contains(text))
            return;
        // The address at the same place is preferred, which settles masks shared by several
        // addresses. Otherwise a mask with exactly one entry identifies its address, even if the
        // item moved within a list. An ambiguous mask stays as submitted rather than receiving
        // another address's credentials.
        if (stored && stored->is_string() && maskedAddress(stored->get_ref<const std::string &>()) == text)
            node = *stored;
        else if (byMask.count(text) == 1)
            node = byMask.value(text);
        return;
    }
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const Json *storedChild = nullptr;
            if (stored && stored->is_object()) {
                auto found = stored->find(it.key());
                if (found != stored->end())
                    storedChild = &*found;
            }
            unmaskAddresses(it.value(), storedChild, byMask);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            unmaskAddresses(node[i], stored && stored->is_array() && i < stored->size() ? &(*stored)[i] : nullptr,
                            byMask);
    }
}

} // namespace

// The field is either one plain address or JSON text with addresses inside. JSON is masked string
// by string so that its structure survives; anything else is masked as a whole.
Json redactAddressCredentials(const Json &field)
{
    if (!field.is_string() || !looksLikeAddress(field.get_ref<const std::string &>()))
        return field;
    Json parsed = Json::parse(field.get_ref<const std::string &>(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_structured())
        return maskedAddress(field.get_ref<const std::string &>());
    const Json before = parsed;
    maskAddresses(parsed);
    // Writing the JSON again could change spacing or key order, so the original text is returned
    // when no mask was applied.
    return parsed == before ? field : Json(parsed.dump());
}

void redactAddressFields(Json &map)
{
    for (const char *field : kAddressFields)
        if (map.contains(field))
            map[field] = redactAddressCredentials(map[field]);
}

Json restoreAddressCredentials(const Json &submitted, const Json &stored)
{
    if (!submitted.is_string() || !stored.is_string())
        return submitted;
    // Covers the common case of a field sent back unedited, and is the way a single plain address
    // gets its credentials back, since such text does not parse as JSON below.
    if (submitted == redactAddressCredentials(stored))
        return stored;
    Json storedParsed = Json::parse(stored.get_ref<const std::string &>(), nullptr, false);
    Json parsed = Json::parse(submitted.get_ref<const std::string &>(), nullptr, false);
    if (storedParsed.is_discarded() || parsed.is_discarded() || !parsed.is_structured())
        return submitted;
    QMultiHash<std::string, std::string> byMask;
    collectMaskedAddresses(storedParsed, byMask);
    if (byMask.isEmpty())
        return submitted;
    const Json before = parsed;
    unmaskAddresses(parsed, &storedParsed, byMask);
    if (parsed == before)
        return submitted;
    // When restoring leads back to the stored content, the stored text is returned, so formatting
    // alone does not make the field look changed.
    return parsed == storedParsed ? stored : Json(parsed.dump());
}

// Finds a fragment anywhere in the key, ignoring case: "wifiPassword2" and "apiKey" match,
// "keycode" does not. New fragments have to be lower case, as they are compared with the lowered
// key.
bool isSecretDataKey(const QString &key)
{
    static const char *const fragments[] = {"password", "passwd", "secret", "token", "cookie", "credential",
                                            "privatekey", "pem", "psk", "certificate", "clientkey", "adbkey",
                                            "pairingkey", "authkey", "sessionkey", "apikey", "streamkey"};
    const QString lower = key.toLower();
    for (const char *fragment : fragments)
        if (lower.contains(QLatin1String(fragment)))
            return true;
    return false;
}

// Needs a JSON object. The password key is written even if the map had none, and has_password
// tells a hidden password from an empty one: "abc" gives the mark and true, an empty one gives ""
// and false. Fields that do not parse as JSON are left as they are by the secret key pass.
Json redactDeviceMap(const Json &map)
{
    Json copy = map;
    const QString password = jsonText(map, "password");
    copy["password"] = password.isEmpty() ? std::string() : kHidden.toStdString();
    copy["has_password"] = !password.isEmpty();
    Json data = parsedOrNull(map.value("data", Json()));
    if (!data.is_null() && hideSecretValues(data))
        copy["data"] = data.dump();
    // Switch logins kept with the modes, and the credentials of layout commands.
    Json modes = parsedOrNull(map.value("modenamelist", Json()));
    if (modes.is_structured() && hideSecretValues(modes))
        copy["modenamelist"] = modes.dump();
    if (copy.contains("layoutData"))
        copy["layoutData"] = hideLayoutTextCredentials(copy["layoutData"]);
    redactAddressFields(copy);
    return copy;
}

Json redactedDeviceMaps(const QList<DeviceItem> &devices)
{
    Json list = Json::array();
    for (const DeviceItem &device : devices)
        list.push_back(redactDeviceMap(device.toMap()));
    return list;
}

// Keeps the order and number of the maps; items that are not objects pass through unchanged.
Json restoreRedactedPasswordsWithLookup(const Json &maps, const QHash<qint64, QString> &passwords)
{
    Json out = Json::array();
    for (const Json &map : maps) {
        Json copy = map;
        if (!copy.is_object()) {
            out.push_back(copy);
            continue;
        }
        Json hasPassword = copy.value("has_password", Json());
        // The flag was added by redaction and is not part of the device, so it is read first and
        // then dropped from every object.
        copy.erase("has_password");
        // The mark counts only together with a true flag; without it the text is kept as the
        // password. A missing or unknown id yields an empty password instead of the mark.
        if (jsonText(copy, "password") == kHidden && hasPassword == true) {
            const auto id = idOf(copy);
            copy["password"] = id ? passwords.value(*id) : QString();
        }
        out.push_back(std::move(copy));
    }
    return out;
}

// Undoes redactDeviceMap for submitted maps: passwords first, through the lookup, then the
// address, layout and mode fields of devices whose id is stored, and last the data field.
Json restoreRedactedWithStored(const Json &maps, const QHash<qint64, Json> &storedById)
{
    QHash<qint64, QString> passwords;
    for (auto it = storedById.begin(); it != storedById.end(); ++it)
        passwords.insert(it.key(), jsonText(it.value(), "password"));
    Json out = restoreRedactedPasswordsWithLookup(maps, passwords);
    for (Json &map : out) {
        if (!map.is_object())
            continue;
        if (const auto id = idOf(map); id && storedById.contains(*id)) {
            const Json &storedMap = storedById.find(*id).value();
            for (const char *field : kAddressFields)
                if (map.contains(field))
                    map[field] = restoreAddressCredentials(map[field], storedMap.value(field, Json()));
            if (map.contains("layoutData"))
                map["layoutData"] = restoreLayoutTextCredentials(map["layoutData"], storedMap.value("layoutData", Json()));
            Json modes = parsedOrNull(map.value("modenamelist", Json()));
            if (modes.is_structured()) {
                const Json storedModes = parsedOrNull(storedMap.value("modenamelist", Json()));
                // If no readable stored modes exist, null is passed and the marks are removed. If
                // the restored modes equal the stored ones, the stored text is reused.
                if (restoreSecretValues(modes, storedModes.is_null() ? nullptr : &storedModes))
                    map["modenamelist"] = modes == storedModes ? storedMap.value("modenamelist", Json())
                                                               : Json(modes.dump());
            }
        }
        // Handled for devices without a stored copy too: they have nothing to restore from, so
        // marks under secret keys in their data are erased instead of being saved.
        Json data = parsedOrNull(map.value("data", Json()));
        if (data.is_null())
            continue;
        const auto id = idOf(map);
        const Json storedData = id && storedById.contains(*id)
                                    ? parsedOrNull(storedById.value(*id).value("data", Json()))
                                    : Json();
        if (!restoreSecretValues(data, storedData.is_null() ? nullptr : &storedData))
            continue;
        // Unchanged data goes back exactly as it was stored.
        map["data"] = data == storedData ? storedById.value(*id).value("data", Json()) : Json(data.dump());
    }
    return out;
}

} // namespace kelzo::webconfig
