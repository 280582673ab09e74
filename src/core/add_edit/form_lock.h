#pragma once

// The add and edit forms' view of a record's user lock: whether it is on and
// which of the record's own fields it locks. Made from the record's lock data
// by the form rules and the user-lock editor.
#include <QSet>
#include <QString>

namespace kelzo {

struct FormLock {
    bool on = false;
    // The device-property functions ("tag", "ipaddr", ...) marked as locked.
    QSet<QString> lockedProperties;

    // True while the lock is on and the function is locked.
    bool locks(const QString &functionKey) const { return on && lockedProperties.contains(functionKey); }
    bool operator==(const FormLock &) const = default;
};

} // namespace kelzo
