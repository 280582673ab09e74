#include "core/add_edit/user_lock_editor.h"

#include "core/add_edit/lock_map.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/crypto/password_hash.h"

#include <QDebug>

namespace kelzo {

namespace {

bool isLocked(const Json &entry)
{
    return entry.is_object() && entry.contains("enabled") && entry["enabled"] == Json(true);
}

Json decodeOrDefault(const QString &data)
{
    if (data.isEmpty())
        return defaultUserLockMap();
    try {
        Json decoded = jsonDecode(protectUserLockPassword(data));
        if (decoded.is_object())
            return decoded;
    } catch (const std::exception &) {
        // Unreadable data is edited as if the record had none.
    }
    return defaultUserLockMap();
}

} // namespace

UserLockEditor::UserLockEditor(AppContext &context, const DeviceItem &record)
    : m_copy(decodeOrDefault(record.data.isSet() ? record.data.get() : QString())),
      m_lockable(fetchDeviceSpecificUserLockableMap(context, record))
{
    mergeLockable();
    qInfo().noquote() << QStringLiteral("specificUserLockableList: ") + toJsonText(m_lockable);
}

QString UserLockEditor::data() const
{
    return jsonEncode(m_copy);
}

FormLock UserLockEditor::formLock() const
{
    return formLockOf(m_copy);
}

Json &UserLockEditor::locked()
{
    Json &installer = m_copy["installer"];
    if (!installer.is_object())
        installer = Json::object();
    Json &functions = installer["lockedFunctions"];
    if (!functions.is_object())
        functions = Json::object();
    return functions;
}

void UserLockEditor::mergeLockable()
{
    for (auto group = m_lockable.begin(); group != m_lockable.end(); ++group) {
        Json &stored = locked()[group.key()];
        if (!stored.is_object()) {
            stored = group.value();
            continue;
        }
        for (auto function = group.value().begin(); function != group.value().end(); ++function) {
            Json &entry = stored[function.key()];
            if (!entry.is_object()) {
                entry = function.value();
                continue;
            }
            for (const char *field : {"name", "parent"})
                if (function.value().contains(field))
                    entry[field] = function.value()[field];
        }
    }
}

QList<std::pair<QString, Json *>> UserLockEditor::entries()
{
    QList<std::pair<QString, Json *>> all;
    if (!m_copy.contains("installer") || !m_copy["installer"].is_object())
        return all;
    for (auto group = locked().begin(); group != locked().end(); ++group) {
        if (!group.value().is_object())
            continue;
        for (auto entry = group.value().begin(); entry != group.value().end(); ++entry)
            if (entry.value().is_object())
                all.append({QString::fromStdString(entry.key()), &entry.value()});
    }
    return all;
}

QList<std::pair<QString, const Json *>> UserLockEditor::entries() const
{
    QList<std::pair<QString, const Json *>> all;
    for (const auto &[key, entry] : const_cast<UserLockEditor *>(this)->entries())
        all.append({key, entry});
    return all;
}

bool UserLockEditor::lockOn() const
{
    return m_copy.contains("installer") && m_copy["installer"].is_object()
           && m_copy["installer"].value("userLock", Json()) == Json(true);
}

void UserLockEditor::setLockOn(bool on)
{
    Json &installer = m_copy["installer"];
    if (!installer.is_object())
        installer = Json::object();
    installer["userLock"] = on;
}

bool UserLockEditor::hasPassword() const
{
    return m_copy.contains("installer") && !jsonText(m_copy["installer"], "userLockPassword").isEmpty();
}

QStringList UserLockEditor::groupKeys() const
{
    QStringList listed;
    QStringList others;
    if (!m_copy.contains("installer") || !m_copy["installer"].is_object())
        return listed;
    const Json functions = m_copy["installer"].value("lockedFunctions", Json::object());
    if (!functions.is_object())
        return listed;
    for (auto group = functions.begin(); group != functions.end(); ++group) {
        if (!group.value().is_object())
            continue;
        (m_lockable.contains(group.key()) ? listed : others).append(QString::fromStdString(group.key()));
    }
    return listed + others;
}

QList<UserLockEditor::Function> UserLockEditor::functions(const QString &groupKey) const
{
    QList<Function> shown;
    const Json &group = m_copy["installer"]["lockedFunctions"][groupKey.toStdString()];
    for (auto entry = group.begin(); entry != group.end(); ++entry) {
        if (!entry.value().is_object() || !entry.value().contains("parent"))
            continue;
        shown.append({QString::fromStdString(entry.key()), jsonText(entry.value(), "name"), isLocked(entry.value())});
    }
    return shown;
}

bool UserLockEditor::groupAllLocked(const QString &groupKey) const
{
    const Json &group = m_copy["installer"]["lockedFunctions"][groupKey.toStdString()];
    bool any = false;
    for (const Json &entry : group) {
        if (!entry.is_object())
            continue;
        any = true;
        if (!isLocked(entry))
            return false;
    }
    return any;
}

void UserLockEditor::toggleGroup(const QString &groupKey)
{
    Json &group = locked()[groupKey.toStdString()];
    if (!group.is_object())
        return;
    const bool lock = !groupAllLocked(groupKey);
    for (Json &entry : group)
        if (entry.is_object() && entry.contains("enabled"))
            entry["enabled"] = lock;
}

void UserLockEditor::toggleFunction(const QString &groupKey, const QString &functionKey)
{
    Json &group = locked()[groupKey.toStdString()];
    if (!group.is_object() || !group.contains(functionKey.toStdString()))
        return;
    Json &entry = group[functionKey.toStdString()];
    if (entry.is_object())
        entry["enabled"] = !isLocked(entry);
}

bool UserLockEditor::isAllSelected() const
{
    const auto all = entries();
    return std::all_of(all.cbegin(), all.cend(), [](const auto &e) { return isLocked(*e.second); });
}

bool UserLockEditor::isCommonSelected() const
{
    QStringList lockedKeys;
    const auto all = entries();
    for (const auto &[key, entry] : all)
        if (isLocked(*entry))
            lockedKeys.append(key);
    if (lockedKeys.size() != 3 || lockedKeys.size() == all.size())
        return false;
    return std::all_of(commonSelectedList().cbegin(), commonSelectedList().cend(),
                       [&lockedKeys](const QString &key) { return lockedKeys.contains(key); });
}

void UserLockEditor::toggleAllSelected()
{
    auto all = entries();
    const bool lock = !isAllSelected();
    for (auto &[key, entry] : all)
        (*entry)["enabled"] = lock;
}

void UserLockEditor::toggleCommonSelected()
{
    auto all = entries();
    bool anyCommon = false;
    bool commonAllLocked = true;
    for (const auto &[key, entry] : all) {
        if (commonSelectedList().contains(key)) {
            anyCommon = true;
            commonAllLocked = commonAllLocked && isLocked(*entry);
        }
    }
    const bool unlockCommon = anyCommon && commonAllLocked;
    for (auto &[key, entry] : all) {
        const bool common = commonSelectedList().contains(key);
        if (unlockCommon) {
            if (common)
                (*entry)["enabled"] = false;
        } else {
            (*entry)["enabled"] = common;
        }
    }
}

UserLockEditor::SaveResult UserLockEditor::save(const QString &typedPassword)
{
    if (passwordMissing(typedPassword))
        return SaveResult::passwordMissing;
    commit(typedPassword.isEmpty() ? QString() : crypto::hashPassword(typedPassword));
    return SaveResult::saved;
}

bool UserLockEditor::passwordMissing(const QString &typedPassword) const
{
    return lockOn() && typedPassword.isEmpty() && !hasPassword();
}

void UserLockEditor::commit(const QString &verifier)
{
    Json &installer = m_copy["installer"];
    if (!installer.is_object())
        installer = Json::object();
    if (!installer.contains("userLock") || !installer["userLock"].is_boolean())
        installer["userLock"] = installer.value("userLock", Json()) == Json(true);
    if (!verifier.isEmpty())
        installer["userLockPassword"] = verifier;
}

void UserLockEditor::reset()
{
    Json fresh = Json::object();
    for (auto item = m_copy.begin(); item != m_copy.end(); ++item)
        if (item.key() != "installer")
            fresh[item.key()] = item.value();
    fresh["installer"] = defaultUserLockMap()["installer"];
    m_copy = std::move(fresh);
    mergeLockable();
    for (auto &[key, entry] : entries())
        if (entry->contains("enabled"))
            (*entry)["enabled"] = false;
    m_copy["installer"]["userLock"] = false;
    m_copy["installer"]["userLockPassword"] = "";
}

} // namespace kelzo
