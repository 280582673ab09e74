#pragma once

// State of the device store shared by its source files; not for other users.
#include "core/data/device_item.h"
#include "core/data/kv_store.h"
#include "core/data/shared_load.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace kelzo::device_store {

// The addresses (as hostAddressKey gives them, each with the kinds of the
// records at it) and tags the devices box held after `writes` writes
// through the box `box`; taken again once either moved on.
struct StoredIdentities {
    std::weak_ptr<KvBox> box;
    std::optional<quint64> writes;
    QHash<QString, QSet<QString>> addresses;
    QSet<QString> tags;
};

struct State {
    std::shared_ptr<KvBox> devices;
    std::shared_ptr<KvBox> settings;
    bool opened = false;
    // The last opening failed for want of the devices key, not a bad file.
    bool keyUnavailable = false;
    // Why, in the words the user is shown.
    QString keyProblem;
    QByteArray devicesKey;
    bool densifiedKnown = false;
    std::shared_ptr<SharedRun<bool>> load;
    // The count of writes when the running load read the box; none before it reads.
    std::optional<quint64> loadReadAt;
    // How many values the last load read: a load reads on the pool when that
    // was many, or before any load ran (the one at start).
    std::optional<qsizetype> lastLoadSize;
    std::shared_ptr<SharedRun<bool>> lastManualOrder;
    // The records read from a devices file that could not be read to its
    // end, once it was moved aside: the list until the next start.
    std::optional<QList<DeviceItem>> readBeforeDamage;
    // Whether a load since the box opened looked for a damaged list to take
    // up (only the first load of an empty list does).
    bool lookedForDamagedList = false;
    // Why a box did not open for damage, at the last opening.
    std::optional<QString> devicesDamage;
    std::optional<QString> settingsDamage;
    // The stored notice of the damaged list: read, held, kept.
    std::optional<Json> damageNotice;
    // Writes to the devices box made through the store in this run.
    quint64 writes = 0;
    // The write after which each key last held another device (a new one,
    // a replaced one, none): a record read before it is not written there.
    QHash<qint64, quint64> identityChanged;
    StoredIdentities storedAddresses;
};

} // namespace kelzo::device_store
