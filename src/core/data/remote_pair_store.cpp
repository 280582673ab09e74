#include "core/data/remote_pair_store.h"

#include "core/data/device_identity.h"

#include <cmath>
#include <limits>

namespace kelzo {

namespace {

constexpr const char *kPairingForgotten = "pairingForgotten";

Json pairObject(const DeviceItem &item)
{
    if (!item.data.isSet() || item.data.get().trimmed().isEmpty())
        return Json::object();
    const Json parsed = Json::parse(item.data.get().toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

void storePairObject(DeviceItem &item, const Json &object, bool emptyAsNothing = false)
{
    item.data = emptyAsNothing && object.empty() ? QString() : toJsonText(object);
}

std::optional<QString> pairText(const DeviceItem &item, const char *key)
{
    const Json object = pairObject(item);
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool pairTrue(const DeviceItem &item, const char *key)
{
    const Json object = pairObject(item);
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A non-empty text is stored and the forgotten mark goes; an empty one removes the entry.
void writeSecretText(DeviceItem &item, const char *key, const QString &value)
{
    Json object = pairObject(item);
    if (value.isEmpty()) {
        object.erase(key);
    } else {
        object[key] = value;
        object.erase(kPairingForgotten);
    }
    storePairObject(item, object);
}

std::optional<QString> pairValueText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

std::optional<bool> readPower(const DeviceItem &item, const char *key)
{
    const auto text = pairText(item, key);
    if (text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("off"))
        return false;
    return std::nullopt;
}

void writePower(DeviceItem &item, const char *key, std::optional<bool> on)
{
    Json object = pairObject(item);
    if (on)
        object[key] = *on ? "on" : "off";
    else
        object.erase(key);
    storePairObject(item, object);
}

bool isTransport(const QString &text)
{
    return text == QLatin1String("lan") || text == QLatin1String("adb") || text == QLatin1String("atv");
}

} // namespace

std::optional<QString> RemotePairStore::readClientKey(const DeviceItem &item)
{
    return pairText(item, "clientKey");
}

void RemotePairStore::writeClientKey(DeviceItem &item, const QString &key)
{
    writeSecretText(item, "clientKey", key);
}

std::optional<QString> RemotePairStore::readPairToken(const DeviceItem &item)
{
    return pairText(item, "pairToken");
}

void RemotePairStore::writePairToken(DeviceItem &item, const QString &token)
{
    writeSecretText(item, "pairToken", token);
}

std::optional<QString> RemotePairStore::readAppleTvCredentials(const DeviceItem &item)
{
    return pairText(item, "appleTvCredentials");
}

void RemotePairStore::writeAppleTvCredentials(DeviceItem &item, const QString &credentials)
{
    writeSecretText(item, "appleTvCredentials", credentials);
}

std::optional<int> RemotePairStore::readAppleTvPort(const DeviceItem &item)
{
    const Json object = pairObject(item);
    const auto it = object.find("appleTvPort");
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_integer()) {
        const qint64 port = it->get<qint64>();
        return port > 0 && port <= std::numeric_limits<int>::max() ? std::optional<int>(int(port)) : std::nullopt;
    }
    if (it->is_number_float()) {
        const double port = std::trunc(it->get<double>());
        return port > 0 && port <= std::numeric_limits<int>::max() ? std::optional<int>(int(port)) : std::nullopt;
    }
    if (it->is_string()) {
        bool ok = false;
        const int port = QString::fromStdString(it->get<std::string>()).trimmed().toInt(&ok);
        return ok && port > 0 ? std::optional<int>(port) : std::nullopt;
    }
    return std::nullopt;
}

void RemotePairStore::writeAppleTvPort(DeviceItem &item, std::optional<int> port)
{
    Json object = pairObject(item);
    if (!port || *port < 1)
        object.erase("appleTvPort");
    else
        object["appleTvPort"] = *port;
    storePairObject(item, object);
}

std::optional<QString> RemotePairStore::readTlsCertFp(const DeviceItem &item)
{
    return pairText(item, "tlsCertFp");
}

void RemotePairStore::writeTlsCertFp(DeviceItem &item, const QString &fingerprint)
{
    Json object = pairObject(item);
    object["tlsCertFp"] = fingerprint;
    storePairObject(item, object);
}

void RemotePairStore::clearTlsCertFp(DeviceItem &item)
{
    Json object = pairObject(item);
    if (!object.contains("tlsCertFp"))
        return;
    object.erase("tlsCertFp");
    storePairObject(item, object, true);
}

bool RemotePairStore::readAtvPaired(const DeviceItem &item)
{
    return pairTrue(item, "atvPaired");
}

void RemotePairStore::writeAtvPaired(DeviceItem &item)
{
    Json object = pairObject(item);
    object["atvPaired"] = true;
    object.erase(kPairingForgotten);
    storePairObject(item, object);
}

std::optional<QString> RemotePairStore::readAtvCertPem(const DeviceItem &item)
{
    return pairText(item, "atvCertPem");
}

std::optional<QString> RemotePairStore::readAtvKeyPem(const DeviceItem &item)
{
    return pairText(item, "atvKeyPem");
}

void RemotePairStore::writeAtvIdentity(DeviceItem &item, const QString &certPem, const QString &keyPem,
                                       std::optional<bool> paired)
{
    Json object = pairObject(item);
    object["atvCertPem"] = certPem;
    object["atvKeyPem"] = keyPem;
    if (paired == true) {
        object["atvPaired"] = true;
        object.erase(kPairingForgotten);
    } else if (paired == false) {
        object.erase("atvPaired");
    }
    storePairObject(item, object);
}

std::optional<QString> RemotePairStore::readTransport(const DeviceItem &item)
{
    const auto text = pairText(item, "transport");
    return text && isTransport(*text) ? text : std::nullopt;
}

void RemotePairStore::writeTransport(DeviceItem &item, const QString &transport)
{
    Json object = pairObject(item);
    if (isTransport(transport)) {
        object["transport"] = transport;
        object.erase(kPairingForgotten);
    } else {
        object.erase("transport");
    }
    storePairObject(item, object);
}

bool RemotePairStore::hasTclSession(const DeviceItem &item)
{
    return readTransport(item).has_value();
}

std::optional<QString> RemotePairStore::readTclPhoneId(const DeviceItem &item)
{
    return pairText(item, "tclPhoneId");
}

void RemotePairStore::writeTclPhoneId(DeviceItem &item, const QString &phoneId)
{
    Json object = pairObject(item);
    if (phoneId.isEmpty())
        object.erase("tclPhoneId");
    else
        object["tclPhoneId"] = phoneId;
    storePairObject(item, object);
}

std::optional<QString> RemotePairStore::readTvHwId(const DeviceItem &item)
{
    return pairText(item, "tvHwId");
}

void RemotePairStore::writeTvHwId(DeviceItem &item, const QString &hwId)
{
    if (hwId.isEmpty())
        return;
    const auto stored = readTvHwId(item);
    if (stored && DeviceIdentity::hwIdRank(*stored) >= DeviceIdentity::hwIdRank(hwId))
        return;
    Json object = pairObject(item);
    object["tvHwId"] = hwId;
    storePairObject(item, object);
}

std::optional<QString> RemotePairStore::readMacAddress(const DeviceItem &item)
{
    if (auto mac = pairText(item, "macAddress"))
        return mac;
    const auto hwId = readTvHwId(item);
    if (hwId && hwId->startsWith(QLatin1String("mac:")))
        return hwId->mid(4);
    return std::nullopt;
}

void RemotePairStore::writeMacAddress(DeviceItem &item, const std::optional<QString> &mac)
{
    Json object = pairObject(item);
    if (!mac || mac->trimmed().isEmpty())
        object.erase("macAddress");
    else
        object["macAddress"] = mac->trimmed().toLower();
    storePairObject(item, object);
}

bool RemotePairStore::readWolEnabled(const DeviceItem &item)
{
    const Json object = pairObject(item);
    const auto it = object.find("wolEnabled");
    return it == object.end() || !it->is_boolean() || it->get<bool>();
}

void RemotePairStore::writeWolEnabled(DeviceItem &item, bool enabled)
{
    Json object = pairObject(item);
    object["wolEnabled"] = enabled;
    storePairObject(item, object);
}

std::optional<QMap<QString, QString>> RemotePairStore::readAdbKey(const DeviceItem &item)
{
    const Json object = pairObject(item);
    const auto it = object.find("adbKey");
    if (it == object.end() || !it->is_object())
        return std::nullopt;
    QMap<QString, QString> key;
    for (auto member = it->begin(); member != it->end(); ++member) {
        const auto text = pairValueText(member.value());
        if (!text || text->isEmpty())
            return std::nullopt;
        key.insert(QString::fromStdString(member.key()), *text);
    }
    for (const char *part : {"n", "e", "d", "p", "q"})
        if (!key.contains(QLatin1String(part)))
            return std::nullopt;
    return key;
}

void RemotePairStore::writeAdbKey(DeviceItem &item, const QMap<QString, QString> &key)
{
    Json object = pairObject(item);
    if (key.isEmpty()) {
        object.erase("adbKey");
        object.erase("adbKeyApproved");
        storePairObject(item, object);
        return;
    }
    bool sameModulus = false;
    const auto previous = object.find("adbKey");
    if (previous != object.end() && previous->is_object() && previous->contains("n")) {
        const auto n = pairValueText(previous->at("n"));
        sameModulus = n && *n == key.value(QStringLiteral("n"));
    }
    Json stored = Json::object();
    for (auto it = key.begin(); it != key.end(); ++it)
        stored[it.key().toStdString()] = it.value();
    object["adbKey"] = stored;
    if (!sameModulus)
        object.erase("adbKeyApproved");
    storePairObject(item, object);
}

bool RemotePairStore::readAdbKeyApproved(const DeviceItem &item)
{
    return pairTrue(item, "adbKeyApproved");
}

void RemotePairStore::writeAdbKeyApproved(DeviceItem &item)
{
    Json object = pairObject(item);
    object["adbKeyApproved"] = true;
    object.erase(kPairingForgotten);
    storePairObject(item, object);
}

std::optional<bool> RemotePairStore::readSamsungPowerOn(const DeviceItem &item)
{
    return readPower(item, "samsungPower");
}

void RemotePairStore::writeSamsungPowerOn(DeviceItem &item, std::optional<bool> on)
{
    writePower(item, "samsungPower", on);
}

std::optional<bool> RemotePairStore::readTclPowerOn(const DeviceItem &item)
{
    return readPower(item, "tclPower");
}

void RemotePairStore::writeTclPowerOn(DeviceItem &item, std::optional<bool> on)
{
    writePower(item, "tclPower", on);
}

void RemotePairStore::clearPairing(DeviceItem &item)
{
    Json object = pairObject(item);
    for (const char *key : {"pairToken", "clientKey", "transport", "adbKey", "adbKeyApproved", "tclPhoneId", "tclPower",
                            "samsungPower", "atvPaired", "appleTvCredentials", kPairingForgotten})
        object.erase(key);
    storePairObject(item, object, true);
}

} // namespace kelzo
