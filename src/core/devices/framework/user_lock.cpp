#include "core/devices/framework/user_lock.h"

#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_families.h"
#include "core/common/error_text.h"
#include "core/common/value_helpers.h"
#include "core/crypto/password_hash.h"
#include "core/services/service_provider.h"

#include <initializer_list>
#include <utility>

namespace kelzo {

namespace {

void notice(UserLockNotices &notices, const QString &line)
{
    if (notices.logged >= UserLockNotices::kLimit)
        return;
    ++notices.logged;
    qInfo().noquote() << line;
}

QString dataOf(const DeviceItem &record)
{
    return record.data.isSet() ? record.data.get() : QString();
}

Json decodeData(const QString &data)
{
    Json decoded = data.isEmpty() ? defaultUserLockMap() : jsonDecode(data);
    if (!decoded.is_object())
        throw KelzoException(QStringLiteral("the lock data is not a JSON object"));
    return decoded;
}

} // namespace

const Json &defaultUserLockMap()
{
    static const Json map = {
        {"installer",
         {{"userLockPassword", ""},
          {"userLock", false},
          {"lockedFunctions",
           {{"deviceProperties",
             {{"tag", {{"name", "Tag"}, {"enabled", false}, {"parent", "deviceProperties"}}},
              {"ipaddr", {{"name", "IP Address"}, {"enabled", false}, {"parent", "deviceProperties"}}},
              {"loginDetails", {{"name", "Login Details"}, {"enabled", false}, {"parent", "deviceProperties"}}}}}}}}}};
    return map;
}

const QStringList &commonSelectedList()
{
    static const QStringList list = {"tag", "ipaddr", "loginDetails"};
    return list;
}

Json lockableMapWithoutFamily(const QString &kvId)
{
    const FamilyDescriptor *family = familyOf(kvId);
    return family && family->lockableWithoutObject ? family->lockableWithoutObject() : Json::object();
}

Json fetchDeviceSpecificUserLockableMap(ServiceProvider &services, const DeviceItem &record)
{
    const QString kvId = record.kvId.isSet() ? record.kvId.get() : QString();
    if (!services.families().offers(kvId, FamilyOffer::lockEditor))
        return Json::object();
    const DeviceFactory factory = services.families().familyFactory(kvId);
    if (!factory)
        return lockableMapWithoutFamily(kvId);
    try {
        const DeviceObjectPtr device = factory(familyServices(services, kvId));
        const UserLockable *lockable = capability<UserLockable>(device.get());
        if (!lockable)
            return Json::object();
        Json map = lockable->userLockableMap();
        return map.is_object() ? map : Json::object();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("fetchDeviceSpecificUserLockableMap error: ") + errorText(e);
        return Json::object();
    }
}

bool checkUserLock(ServiceProvider &services, const DeviceItem &record, const QString &functionKey)
{
    try {
        Json lock = decodeData(dataOf(record));
        // Lock data that is there but cannot be read keeps the function
        // locked: a damaged record must not open what the installer closed.
        if (const auto found = lock.find("installer"); found != lock.end()) {
            if (!found->is_object())
                throw KelzoException(QStringLiteral("the installer section is not a JSON object"));
            const auto locked = found->find("lockedFunctions");
            if (found->value("userLock", Json()) == Json(true) && locked != found->end() && !locked->is_object())
                throw KelzoException(QStringLiteral("the locked functions are not a JSON object"));
        }
        const Json lockable = fetchDeviceSpecificUserLockableMap(services, record);
        if (!lockable.empty()) {
            Json &installer = lock["installer"];
            if (!installer.is_object())
                installer = Json::object();
            Json &locked = installer["lockedFunctions"];
            if (!locked.is_object())
                locked = Json::object();
            for (auto group = lockable.begin(); group != lockable.end(); ++group) {
                if (!group.value().is_object())
                    continue;
                Json &target = locked[group.key()];
                if (!target.is_object())
                    target = Json::object();
                for (auto entry = group.value().begin(); entry != group.value().end(); ++entry)
                    if (!target.contains(entry.key()))
                        target[entry.key()] = entry.value();
            }
        }
        if (lock.empty() || !lock.contains("installer") || !lock["installer"].is_object()) {
            notice(services.userLockNotices(), QStringLiteral("checkUserLock: data is empty or missing installer section"));
            return true;
        }
        const Json &installer = lock["installer"];
        const std::string key = functionKey.toStdString();
        std::string parent;
        bool found = false;
        if (installer.contains("lockedFunctions") && installer["lockedFunctions"].is_object()) {
            const Json &locked = installer["lockedFunctions"];
            for (auto group = locked.begin(); group != locked.end(); ++group) {
                if (group.value().is_object() && group.value().contains(key)) {
                    parent = group.key();
                    found = true;
                }
            }
        }
        if (!found) {
            notice(services.userLockNotices(), QStringLiteral("checkUserLock: parentString is null"));
            return true;
        }
        const Json &entry = installer["lockedFunctions"][parent][key];
        const bool lockOn = installer.contains("userLock") && installer["userLock"] == Json(true);
        const bool functionLocked = entry.is_object() && entry.contains("enabled") && entry["enabled"] == Json(true);
        if (lockOn && functionLocked) {
            notice(services.userLockNotices(), QStringLiteral("checkUserLock: ") + functionKey + QStringLiteral(" is locked"));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("checkUserLock error: ") + errorText(e)
                                 + QStringLiteral("; the lock data cannot be read, so \"") + functionKey
                                 + QStringLiteral("\" stays locked until the device's lock is set again");
        return false;
    }
}

bool isUserLockSupported(const DeviceItem &record)
{
    return record.kvId.isSet() && userLockKvIds().contains(record.kvId.get());
}

namespace {

// The weakest stored verifier still accepted, and the most work a stored
// verifier may ask of a check.
constexpr int kMinVerifierIterations = 100000;
constexpr int kMaxVerifierIterations = 10000000;
constexpr int kMinSaltBytes = 16;
constexpr int kDigestBytes = 32;

// The work factor of a verifier that meets the minimum strength, else 0.
int verifierIterations(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return 0;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < kMinVerifierIterations || iterations > kMaxVerifierIterations)
        return 0;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto digest = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !digest || salt.decoded.size() < kMinSaltBytes || digest.decoded.size() != kDigestBytes)
        return 0;
    return iterations;
}

} // namespace

UserLockPasswordCheck verifyUserLockPassword(const QString &entry, const QString &data)
{
    UserLockPasswordCheck check;
    try {
        if (data.isEmpty())
            return check;
        Json lock = jsonDecode(data);
        if (!lock.is_object() || !lock.contains("installer") || !lock["installer"].is_object())
            return check;
        const QString stored = jsonText(lock["installer"], "userLockPassword");
        if (stored.isEmpty())
            return check;
        const int iterations = verifierIterations(stored);
        if (iterations == 0) {
            qInfo().noquote() << QStringLiteral("verifyUserLockPassword - the stored lock password is no verifier of the required strength");
            return check;
        }
        check.verified = crypto::verifyPassword(entry, stored);
        if (check.verified && iterations < crypto::kPasswordHashIterations) {
            lock["installer"]["userLockPassword"] = crypto::hashPassword(entry);
            check.rehashedData = jsonEncode(lock);
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("verifyUserLockPassword error: ") + errorText(e);
        check = {};
    }
    return check;
}

QString setUserLockPassword(const QString &data, const QString &password)
{
    Json lock = decodeData(data);
    Json &installer = lock["installer"];
    if (!installer.is_object())
        installer = Json::object();
    installer["userLockPassword"] = password.isEmpty() ? QString() : crypto::hashPassword(password);
    return jsonEncode(lock);
}

QString withUserLockOf(const QString &data, const QString &lockData)
{
    Json merged = decodeData(data);
    const Json lock = decodeData(lockData);
    if (lock.contains("installer"))
        merged["installer"] = lock["installer"];
    else
        merged.erase("installer");
    return jsonEncode(merged);
}

QString protectUserLockPassword(const QString &data)
{
    if (data.isEmpty())
        return data;
    try {
        Json lock = jsonDecode(data);
        if (!lock.is_object() || !lock.contains("installer") || !lock["installer"].is_object())
            return data;
        const QString stored = jsonText(lock["installer"], "userLockPassword");
        if (stored.isEmpty() || crypto::isPasswordHash(stored))
            return data;
        lock["installer"]["userLockPassword"] = crypto::hashPassword(stored);
        return jsonEncode(lock);
    } catch (const std::exception &) {
        return data;
    }
}

} // namespace kelzo
