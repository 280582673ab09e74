#pragma once

// The working copy behind the per-device user-lock editor: the record's whole
// `data` map completed with the kind's lockable functions. Nothing reaches the
// record until save() or reset() succeeds; the caller then takes data().
#include "core/add_edit/form_lock.h"
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kelzo {

class AppContext;

class UserLockEditor
{
public:
    struct Function {
        QString key;
        QString name;
        bool locked = false;
    };

    enum class SaveResult { saved, passwordMissing };

    UserLockEditor(AppContext &context, const DeviceItem &record);

    const Json &workingCopy() const { return m_copy; }
    const Json &lockableMap() const { return m_lockable; }
    // The working copy as `data` text.
    QString data() const;
    // The working copy as the form sees it.
    FormLock formLock() const;

    bool lockOn() const;
    void setLockOn(bool on);
    bool hasPassword() const;

    // Groups in the order shown: those the kind lists first, then the others.
    QStringList groupKeys() const;
    // The listed functions of a group (entries that name their parent).
    QList<Function> functions(const QString &groupKey) const;
    bool groupAllLocked(const QString &groupKey) const;
    void toggleGroup(const QString &groupKey);
    void toggleFunction(const QString &groupKey, const QString &functionKey);

    bool isAllSelected() const;
    bool isCommonSelected() const;
    void toggleAllSelected();
    void toggleCommonSelected();

    // Turns a typed password into the verifier (an empty one keeps the stored
    // verifier); refuses a lock that is on without any password.
    SaveResult save(const QString &typedPassword);
    // The two halves of save() for a caller that hashes off the loop: whether
    // the typed password is missing, then the commit with its verifier (empty
    // when nothing was typed).
    bool passwordMissing(const QString &typedPassword) const;
    void commit(const QString &verifier);
    // Back to an unlocked map without password; the kind's data stays.
    void reset();

private:
    Json &locked();
    void mergeLockable();
    // Every function entry of every group, with its group key.
    QList<std::pair<QString, Json *>> entries();
    QList<std::pair<QString, const Json *>> entries() const;

    Json m_copy;
    Json m_lockable;
};

} // namespace kelzo
