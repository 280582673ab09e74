#pragma once

// What the web configuration server hides from browsers and puts back when an
// edited list comes back: the device password, the secrets that a record's
// texts carry (pairing keys, tokens, cookies, certificates, the installer
// lock's verifier, a layout's logins) and the logins inside its addresses.
// The raw export and the agent's export hide the same way.
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QHash>
#include <QList>

namespace kelzo::webconfig {

inline const QString kHidden = QStringLiteral("***");

struct CredentialRestore;

// Whether a key of a `data` object names a secret.
bool isSecretDataKey(const QString &key);

// Every non-empty value under a secret key of a `data` tree, at any depth,
// replaced by "***"; true when anything was.
bool hideSecretValues(Json &node);
// Where the submitted tree shows "***" under a secret key: the stored value at
// the same place, or the key dropped when there is none; true when anything
// was put back or dropped.
bool restoreSecretValues(Json &node, const Json *stored);

// The record's map with "password" "***" (or "" when empty), "has_password",
// and the rest hidden as hideRecordCredentials hides it. A field that holds
// no secret is left as it is.
Json redactDeviceMap(const Json &map);
Json redactedDeviceMaps(const QList<DeviceItem> &devices);

// One redaction for every list of records that leaves the program without
// the user's opt-in (the web configuration, the raw export, the agent's
// export): in a copy of the record's map, the secrets of `data`, of the mode
// list and of the settings and port texts, every credential a layout can hold
// (its commands' headers, cookies, pasted requests and login payloads), and
// the login and password values of every address in any of these fields and
// in "ipaddr" are shown as "***". The record's own user name and password are
// left to the caller, whose outputs show them differently.
Json hideRecordCredentials(const Json &map);
// An address text as those outputs show it: its login masked.
QString hideAddressCredentials(const QString &text);
// The reverse, field by field, from the stored record's map: a hidden value
// takes the stored one at the same place (a command's by its id, an address
// by its mask); without one a secret of the settings texts is dropped and a
// layout's is left hidden (counted as missing). True when `map` held
// anything hidden.
bool restoreRecordCredentials(Json &map, const Json *stored, CredentialRestore *outcome = nullptr);

// Copies of submitted maps with hidden values put back from the stored
// records, by id. A "***" password is restored only while "has_password" is
// true (it is then the stored one, or empty for an unknown id); the rest as
// restoreRecordCredentials restores it.
Json restoreRedactedPasswordsWithLookup(const Json &maps, const QHash<qint64, QString> &passwords);
Json restoreRedactedWithStored(const Json &maps, const QHash<qint64, Json> &storedById);

} // namespace kelzo::webconfig
