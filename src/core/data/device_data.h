#pragma once

// The device store: the user's device records in the encrypted box "devices",
// the settings box "app_prefs" beside it (read through AppData), the in-memory
// list the screens read, and what the store publishes about its own state.
// Static members only; everything runs on the application's event loop.
#include "core/data/device_item.h"
#include "core/data/notifying_value.h"
#include "core/data/product_item.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelzo {

class KvBox;

class DeviceData
{
public:
    static inline const QString kDevicesBox = QStringLiteral("devices");
    static inline const QString kSettingsBox = QStringLiteral("app_prefs");
    // Name of the devices box key in the OS secret store.
    static inline const QString kDevicesKeyName = QStringLiteral("devices_box_key");

    // The device list as last loaded; replaced (not edited) by every load.
    static inline QList<DeviceItem> allDevices;
    static inline QList<DeviceItem> allDemoDevices;
    // Grows after every load and every list-changing write.
    static inline NotifyingInt deviceListVersion{0};
    // True while the store runs without persistence because opening failed.
    static inline NotifyingBool storageFallbackMode{false};
    // While in that mode: why the saved list could not be opened and what the
    // user can do, when it is known; set before the mode is.
    static inline QString storageFallbackReason;
    // Records kept although the catalog check could not vouch for them: their
    // model is not in this catalog, or the check's repair failed. id -> reason.
    static inline QHash<qint64, QString> catalogMismatches;

    // Waits before each of the four opening attempts.
    static inline std::array<int, 4> openRetryDelaysMs{0, 250, 1000, 3000};

    // --- opening, health, quarantine ---
    // Opens both boxes with retries; at worst quarantines unreadable files and
    // runs in the in-memory fallback. Never fails.
    static QCoro::Task<void> initDatabase();
    static QCoro::Task<void> _openStoreBoxes();
    static bool _verifyDatabaseHealth();
    static bool _quarantineStoreFiles();
    static std::shared_ptr<KvBox> devicesBox();
    static std::shared_ptr<KvBox> settingsBox();
    static bool hasDevicesBox();

    // --- records ---
    // True when the list was read from the box; callers during a load share it.
    static QCoro::Task<bool> getAllDevice();
    // Stores the record (giving id -1 a new id, written back into item).
    static QCoro::Task<bool> insertDevice(DeviceItem &item);
    // One batch write and one load; answers the records with their ids and orders.
    static QCoro::Task<QList<DeviceItem>> insertDevices(QList<DeviceItem> items);
    static QCoro::Task<bool> updateDevice(qint64 id, DeviceItem &item, bool refreshDeviceList = true);
    static QCoro::Task<bool> updateDeviceFromMap(qint64 id, Json map);
    static QCoro::Task<bool> deleteDevice(qint64 id);
    static QCoro::Task<void> checkDbEntries(QList<DeviceItem> devices, QList<ProductItem> products);
    static QCoro::Task<QList<DeviceItem>> getAllDemoDevice(QList<ProductItem> products);
    // Awaited before a record is deleted; the remote hub installs it.
    static inline std::function<QCoro::Task<void>(DeviceItem)> beforeDeviceDeleted;
    // Remote ids that hubs claim as members; the remote hub may replace it.
    static inline std::function<QSet<qint64>(const QList<DeviceItem> &)> claimedRemoteIds;

    // --- list order ---
    static void sortAllDevicesByListOrder();
    static QCoro::Task<void> ensureListOrderDensified();
    // Throws KelzoException without an open devices box (unless list is empty).
    static void updateListOrder(const QList<DeviceItem> &list);
    static void _preserveListOrderOnCollision(qint64 id, DeviceItem &item);
    // Chained: each call runs after the previous one ended. Never fails.
    static QCoro::Task<void> applyManualHomeOrder(QList<DeviceItem> rows);
    static bool _getListOrderDensifiedFlag();
    static void _setListOrderDensifiedFlag();

    // --- identity matching ---
    static std::optional<std::pair<Json, QString>> matchLocalIdentityMapDetailed(const Json &incoming,
                                                                                 const QList<Json> &locals);
    static std::optional<std::pair<DeviceItem, QString>> findLocalMatchingIdentityDetailed(const Json &incoming);

    // Closes the boxes and forgets all state, as at the start of a run.
    static void resetForTesting();

private:
    static qint64 newId();
    static QCoro::Task<bool> runLoad();
};

} // namespace kelzo
