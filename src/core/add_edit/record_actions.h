#pragma once

// The store steps of the add and edit pages: storing a new or edited record
// and clearing a stored record's app data.
#include "core/data/device_item.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace kelzo {

enum class EditMode { add, edit };

// "edit" opens a stored record; any other text adds one.
EditMode editModeOf(const QString &mode);

// Updates the stored record (edit) or inserts it (add, giving it its id).
// False when the store refused or failed.
QCoro::Task<bool> storeRecord(DeviceItem &record, EditMode mode);

// Empties the record's mode, port and settings lists, its data (the user lock
// and all per-kind settings) and its layout, and stores it. Lines are logged
// with the page's prefix ("Reset App Data" or "Reset App Data (NoIP)").
QCoro::Task<bool> resetAppData(DeviceItem &record, QString logPrefix);

// Awaited before a record's layout is dropped by a reset: the layout store
// forgets its pending saves and cached images of that record.
inline std::function<QCoro::Task<void>(qint64 id, QString layoutData)> beforeLayoutDataReset;

} // namespace kelzo
