#pragma once

// The pairing material and learned facts of a remote device, kept as entries
// of the record's `data` JSON object. Every operation changes only the
// record in memory; storing it is the caller's job. Entries of other
// features in the same object are left as they are.
#include "core/data/device_item.h"

#include <QMap>
#include <QString>
#include <optional>

namespace kelzo {

class RemotePairStore
{
public:
    static std::optional<QString> readClientKey(const DeviceItem &item);
    static void writeClientKey(DeviceItem &item, const QString &key);
    static std::optional<QString> readPairToken(const DeviceItem &item);
    static void writePairToken(DeviceItem &item, const QString &token);
    static std::optional<QString> readAppleTvCredentials(const DeviceItem &item);
    static void writeAppleTvCredentials(DeviceItem &item, const QString &credentials);
    static std::optional<int> readAppleTvPort(const DeviceItem &item);
    static void writeAppleTvPort(DeviceItem &item, std::optional<int> port);

    static std::optional<QString> readTlsCertFp(const DeviceItem &item);
    static void writeTlsCertFp(DeviceItem &item, const QString &fingerprint);
    static void clearTlsCertFp(DeviceItem &item);

    static bool readAtvPaired(const DeviceItem &item);
    static void writeAtvPaired(DeviceItem &item);
    static std::optional<QString> readAtvCertPem(const DeviceItem &item);
    static std::optional<QString> readAtvKeyPem(const DeviceItem &item);
    // `paired` empty leaves "atvPaired" as it is.
    static void writeAtvIdentity(DeviceItem &item, const QString &certPem, const QString &keyPem,
                                 std::optional<bool> paired = std::nullopt);

    // "lan", "adb" or "atv".
    static std::optional<QString> readTransport(const DeviceItem &item);
    static void writeTransport(DeviceItem &item, const QString &transport);
    static bool hasTclSession(const DeviceItem &item);
    static std::optional<QString> readTclPhoneId(const DeviceItem &item);
    static void writeTclPhoneId(DeviceItem &item, const QString &phoneId);

    static std::optional<QString> readTvHwId(const DeviceItem &item);
    // Keeps a stored id of the same or a stronger rank.
    static void writeTvHwId(DeviceItem &item, const QString &hwId);

    // Falls back on a "mac:" hardware id.
    static std::optional<QString> readMacAddress(const DeviceItem &item);
    static void writeMacAddress(DeviceItem &item, const std::optional<QString> &mac);
    // True unless a boolean says otherwise.
    static bool readWolEnabled(const DeviceItem &item);
    static void writeWolEnabled(DeviceItem &item, bool enabled);

    // {"n", "e", "d", "p", "q"} as texts, all five present and not empty.
    static std::optional<QMap<QString, QString>> readAdbKey(const DeviceItem &item);
    // A new modulus needs a new approval; an empty map removes the key.
    static void writeAdbKey(DeviceItem &item, const QMap<QString, QString> &key);
    static bool readAdbKeyApproved(const DeviceItem &item);
    static void writeAdbKeyApproved(DeviceItem &item);

    // Empty: unknown.
    static std::optional<bool> readSamsungPowerOn(const DeviceItem &item);
    static void writeSamsungPowerOn(DeviceItem &item, std::optional<bool> on);
    static std::optional<bool> readTclPowerOn(const DeviceItem &item);
    static void writeTclPowerOn(DeviceItem &item, std::optional<bool> on);

    // Removes the pairing material; the learned facts stay.
    static void clearPairing(DeviceItem &item);
};

} // namespace kelzo
