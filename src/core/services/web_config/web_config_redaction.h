#pragma once

// What the web configuration server hides from browsers and puts back when an
// edited list comes back: the device password, and the secrets that a
// record's `data` carries (pairing keys, tokens, cookies, certificates, the
// installer lock's verifier).
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QHash>
#include <QList>

namespace kelzo::webconfig {

inline const QString kHidden = QStringLiteral("***");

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
// every secret of `data` and of the mode list (switch logins) shown as "***",
// the credentials of the layout's commands hidden, and the addresses of the
// address fields masked. `data` that holds no secret, or
// that is not JSON, is left as it is.
Json redactDeviceMap(const Json &map);
Json redactedDeviceMaps(const QList<DeviceItem> &devices);

// The record fields whose JSON text holds stream addresses (a device's
// settings and port records).
inline constexpr const char *kAddressFields[] = {"savemodelist", "portnamelist"};

// A field holding JSON text with every address in it ("scheme://...") masked
// as log lines mask them ("rtsp://***@host/..."). Text that is not JSON is
// masked as a whole; other values are returned as they are.
Json redactAddressCredentials(const Json &field);
// Masks the addresses of every address field the record's map holds.
void redactAddressFields(Json &map);
// The submitted field with each masked address that is still the mask of a
// stored one (at the same place, or the only stored address with that mask)
// given its stored form back; the stored text itself when nothing else changed.
Json restoreAddressCredentials(const Json &submitted, const Json &stored);

// Copies of submitted maps with hidden values put back from the stored
// records, by id. A "***" password is restored only while "has_password" is
// true (it is then the stored one, or empty for an unknown id); a "***" secret
// of `data` or of the mode list takes the stored value at the same place, or
// is dropped; hidden layout credentials take the stored layout's; masked
// addresses are restored as restoreAddressCredentials does.
Json restoreRedactedPasswordsWithLookup(const Json &maps, const QHash<qint64, QString> &passwords);
Json restoreRedactedWithStored(const Json &maps, const QHash<qint64, Json> &storedById);

} // namespace kelzo::webconfig
