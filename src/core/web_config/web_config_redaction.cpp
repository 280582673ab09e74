/*
 * Masks credentials in device records before they are shown and puts the stored values back when
 * the records return. The hide and restore sides both walk kCredentialFields, with hideField and
 * restoreField choosing the treatment by kind, while the password field has its own path through
 * redactDeviceMap and restoreRedactedPasswordsWithLookup. Restoring recomputes the masks of the
 * stored values and compares them with the submitted text, so the masking must give the same
 * result each time. restoreRedactedWithStored joins both paths, matching records by id.
 */
#include "core/web_config/web_config_redaction.h"

#include "core/web_config/layout_credentials.h"

#include <QMultiHash>
#include <QRegularExpression>

namespace kelzo::webconfig {

namespace {

// Empty strings, numbers, booleans and null stay visible; an object or array is hideable even when
// empty.
bool isHideable(const Json &value)
{
    if (value.is_string())
        return !value.get_ref<const std::string &>().empty();
    return value.is_object() || value.is_array();
}

} // namespace

bool hideSecretValues(Json &node)
{
    bool hidden = false;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (isSecretDataKey(QString::fromStdString(it.key())) && isHideable(it.value())) {
                // A whole object or array under a secret name collapses into one mask, so nothing
                // below it is visited.
                it.value() = kHidden.toStdString();
                hidden = true;
            } else {
                // The recursive call stands before "|| hidden" because the other order would skip
                // the remaining children after the first hit and leave their secrets in view.
                hidden = hideSecretValues(it.value()) || hidden;
            }
        }
    } else if (node.is_array()) {
        for (Json &child : node)
            hidden = hideSecretValues(child) || hidden;
    }
    return hidden;
}

// Walks the submitted and stored trees side by side, by key in objects and by position in arrays;
// stored is null wherever the stored tree has no counterpart. The result tells that a mask was
// met, not that a value was found for it.
bool restoreSecretValues(Json &node, const Json *stored)
{
    bool touched = false;
    if (node.is_object()) {
        // The loop head has no increment because erase already returns the next element.
        for (auto it = node.begin(); it != node.end();) {
            const Json *storedChild = nullptr;
            if (stored && stored->is_object()) {
                auto found = stored->find(it.key());
                if (found != stored->end())
                    storedChild = &*found;
            }
            // Only a value that is exactly the mask is replaced; a newly typed secret is kept.
            if (isSecretDataKey(QString::fromStdString(it.key())) && it.value() == kHidden.toStdString()) {
                touched = true;
                if (storedChild) {
                    it.value() = *storedChild;
                    ++it;
                } else {
                    // With nothing stored, the key is removed so that the mask itself is not kept
                    // as the secret.
                    it = node.erase(it);
                }
                continue;
            }
            touched = restoreSecretValues(it.value(), storedChild) || touched;
            ++it;
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            const Json *storedChild = stored && stored->is_array() && i < stored->size() ? &(*stored)[i] : nullptr;
            touched = restoreSecretValues(node[i], storedChild) || touched;
        }
    }
    return touched;
}

namespace {

// Accepts an integer or its text form, so 12 and " 12 " give the same id; a fractional number or
// other text gives none.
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

// Every address in the text with its user part (a password or not) and the
// values of its secret parameters shown as "***"; the text around it stays.
std::string maskedAddress(const std::string &text)
{
    static const QRegularExpression address(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s\"'<>]+"));
    // The user part must end before the first "/", "?" or "#", so an "@" later in the path is left
    // alone: "ann:pw@" becomes "***@".
    static const QRegularExpression userInfo(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://)[^/@?#]+@"));
    // The name must fill the space between the separator and "=": "?token=x&b=1" becomes
    // "?token=***&b=1", while "?mytoken=x" stays. Masking a masked address changes nothing, which
    // the comparisons on restoring build on.
    static const QRegularExpression secretParameter(
        QStringLiteral("([?&;](?:password|passwd|psd|pwd|pass|token|secret|client_?key|pair_?token|api_?key|auth)=)[^&;#]*"),
        QRegularExpression::CaseInsensitiveOption);
    const QString in = QString::fromStdString(text);
    QString out;
    qsizetype from = 0;
    for (auto it = address.globalMatch(in); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString found = match.captured();
        found.replace(userInfo, QStringLiteral("\\1***@"));
        found.replace(secretParameter, QStringLiteral("\\1***"));
        out += in.mid(from, match.capturedStart() - from) + found;
        from = match.capturedEnd();
    }
    out += in.mid(from);
    return out.toStdString();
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
            // Addresses without anything to hide are left out, so a hit in byMask means that
            // something was masked.
            if (mask != text)
                byMask.insert(std::move(mask), text);
        }
    } else if (node.is_structured()) {
        for (const Json &child : node)
            collectMaskedAddresses(child, byMask);
    }
}

// Replaces a masked address by the stored one. The address at the same place wins if its mask
// fits; otherwise, say after an entry has moved, the mask must occur exactly once in the stored
// tree. Two stored addresses that differ only in their password share one mask, so a moved one
// stays masked rather than getting the wrong login.
void unmaskAddresses(Json &node, const Json *stored, const QMultiHash<std::string, std::string> &byMask)
{
    if (node.is_string()) {
        const std::string &text = node.get_ref<const std::string &>();
        if (!byMask.contains(text))
            return;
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

// Matches fragments anywhere in the lowered name, so "switchPassword" hits "password"; new
// fragments must be written in lower case. Names such as "has_password" match too, but isHideable
// leaves their boolean values visible.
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

namespace {

// How a field of a record holds its credentials.
enum class FieldKind {
    address,  // plain text: an address
    settings, // JSON text: values under secret names, headers, addresses
    layout,   // JSON text of a layout: what its commands carry, addresses
};

struct CredentialField {
    const char *name;
    FieldKind kind;
};

// A field added here is covered in both directions, since hideRecordCredentials and
// restoreRecordCredentials loop over the same table.
constexpr CredentialField kCredentialFields[] = {
    {"ipaddr", FieldKind::address},        {"data", FieldKind::settings},
    {"modenamelist", FieldKind::settings}, {"savemodelist", FieldKind::settings},
    {"portnamelist", FieldKind::settings}, {"layoutData", FieldKind::layout},
};

// Null stands for "no tree to walk": a field that is no string, text that does not parse, and bare
// scalars such as "12". Callers then treat the field as plain text.
Json parsedText(const Json &field)
{
    if (!field.is_string())
        return Json();
    Json parsed = Json::parse(field.get_ref<const std::string &>(), nullptr, false);
    return parsed.is_discarded() || !parsed.is_structured() ? Json() : parsed;
}

Json hideField(const Json &field, FieldKind kind)
{
    if (!field.is_string())
        return field;
    const std::string &text = field.get_ref<const std::string &>();
    Json tree = kind == FieldKind::address ? Json() : parsedText(field);
    if (tree.is_null())
        return looksLikeAddress(text) ? Json(maskedAddress(text)) : field;
    // The copy shows whether anything was hidden; an untouched field goes back in its original
    // text, as dump() would change its spacing.
    const Json before = tree;
    if (kind == FieldKind::settings)
        hideSecretValues(tree);
    hideLayoutCredentials(tree);
    maskAddresses(tree);
    return tree == before ? field : Json(tree.dump());
}

// A quick test for the mask anywhere in the text; it can also hit on text a user typed, so
// restoreField still compares before it replaces.
bool holdsHidden(const Json &field)
{
    return field.is_string() && field.get_ref<const std::string &>().find(kHidden.toStdString()) != std::string::npos;
}

// The submitted field with what it hid taken from the stored one.
Json restoreField(const Json &submitted, const Json &stored, FieldKind kind, CredentialRestore &outcome)
{
    if (!holdsHidden(submitted))
        return submitted;
    // Shown as it is stored: it goes back byte for byte.
    if (stored.is_string() && hideField(stored, kind) == submitted)
        return stored;
    const std::string &text = submitted.get_ref<const std::string &>();
    Json tree = kind == FieldKind::address ? Json() : parsedText(submitted);
    // Plain text can only be restored whole: if the address was edited around its mask, the
    // submitted text stays and counts as missing.
    if (tree.is_null()) {
        if (stored.is_string() && maskedAddress(stored.get_ref<const std::string &>()) == text)
            return stored;
        ++outcome.missing;
        return submitted;
    }
    const Json storedTree = parsedText(stored);
    // Without a stored tree the steps below still run: masks under secret names are removed and
    // masked addresses stay as they are.
    const Json *from = storedTree.is_null() ? nullptr : &storedTree;
    const Json before = tree;
    if (kind == FieldKind::settings)
        restoreSecretValues(tree, from);
    const CredentialRestore layout = restoreLayoutCredentials(tree, from);
    outcome.missing += layout.missing;
    QMultiHash<std::string, std::string> byMask;
    if (from)
        collectMaskedAddresses(*from, byMask);
    if (!byMask.isEmpty())
        unmaskAddresses(tree, from, byMask);
    // A changed field adds one here, however many of its values changed.
    if (tree != before)
        ++outcome.restored;
    // An equal tree returns the stored text itself, so saving without edits does not alter its
    // formatting.
    if (from && tree == storedTree)
        return stored;
    return tree == before ? submitted : Json(tree.dump());
}

} // namespace

Json hideRecordCredentials(const Json &map)
{
    Json copy = map;
    if (!copy.is_object())
        return copy;
    for (const CredentialField &field : kCredentialFields) {
        const auto it = copy.find(field.name);
        if (it != copy.end())
            *it = hideField(*it, field.kind);
    }
    return copy;
}

QString hideAddressCredentials(const QString &text)
{
    const std::string address = text.toStdString();
    return looksLikeAddress(address) ? QString::fromStdString(maskedAddress(address)) : text;
}

// Fills the masked fields of map in place and returns whether any listed field held a mask,
// restored or not. A stored record, when given, must be a JSON object, because value() throws on
// other types. Counts are added to outcome, so one outcome can sum over several records.
bool restoreRecordCredentials(Json &map, const Json *stored, CredentialRestore *outcome)
{
    if (!map.is_object())
        return false;
    CredentialRestore counted;
    bool hidden = false;
    for (const CredentialField &field : kCredentialFields) {
        const auto it = map.find(field.name);
        // A field without a mask is the user's new value and is not compared with the stored one.
        if (it == map.end() || !holdsHidden(*it))
            continue;
        hidden = true;
        *it = restoreField(*it, stored ? stored->value(field.name, Json()) : Json(), field.kind, counted);
    }
    if (outcome) {
        outcome->restored += counted.restored;
        outcome->missing += counted.missing;
    }
    return hidden;
}

Json redactDeviceMap(const Json &map)
{
    Json copy = hideRecordCredentials(map);
    const QString password = jsonText(map, "password");
    copy["password"] = password.isEmpty() ? std::string() : kHidden.toStdString();
    // The flag sets a masked password apart from one that really reads "***";
    // restoreRedactedPasswordsWithLookup asks for both.
    copy["has_password"] = !password.isEmpty();
    return copy;
}

Json redactedDeviceMaps(const QList<DeviceItem> &devices)
{
    Json list = Json::array();
    for (const DeviceItem &device : devices)
        list.push_back(redactDeviceMap(device.toMap()));
    return list;
}

Json restoreRedactedPasswordsWithLookup(const Json &maps, const QHash<qint64, QString> &passwords)
{
    Json out = Json::array();
    for (const Json &map : maps) {
        Json copy = map;
        if (!copy.is_object()) {
            // Entries that are no objects pass through, so the list keeps its length and order.
            out.push_back(copy);
            continue;
        }
        Json hasPassword = copy.value("has_password", Json());
        // The flag is read first and then removed from each object, since it serves only the
        // exchange with the page.
        copy.erase("has_password");
        if (jsonText(copy, "password") == kHidden && hasPassword == true) {
            const auto id = idOf(copy);
            // A missing or unknown id gives an empty password, so the mask is never kept as one.
            copy["password"] = id ? passwords.value(*id) : QString();
        }
        out.push_back(std::move(copy));
    }
    return out;
}

Json restoreRedactedWithStored(const Json &maps, const QHash<qint64, Json> &storedById)
{
    QHash<qint64, QString> passwords;
    for (auto it = storedById.begin(); it != storedById.end(); ++it)
        passwords.insert(it.key(), jsonText(it.value(), "password"));
    Json out = restoreRedactedPasswordsWithLookup(maps, passwords);
    for (Json &map : out) {
        if (!map.is_object())
            continue;
        const auto id = idOf(map);
        // The pointer refers into storedById, which is const here and outlives the loop; a record
        // without a stored match passes null.
        const Json *stored = id && storedById.contains(*id) ? &storedById.find(*id).value() : nullptr;
        restoreRecordCredentials(map, stored);
    }
    return out;
}

} // namespace kelzo::webconfig
