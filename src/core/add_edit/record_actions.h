#pragma once

// The store steps of the add and edit pages: storing a new or edited record
// and clearing a stored record's app data.
#include "core/data/device_item.h"

#include <QCoro/QCoroTask>

namespace kelzo {

class ServiceProvider;
class DeviceData;

enum class EditMode { add, edit };

// "edit" opens a stored record; any other text adds one.
EditMode editModeOf(const QString &mode);

// Updates the stored record (edit) or inserts it (add, giving it its id).
// False when the store refused or failed.
QCoro::Task<bool> storeRecord(DeviceData &store, DeviceItem &record, EditMode mode);

// Empties the record's mode, port and settings lists, its data (the user lock
// and all per-kind settings) and its layout, and stores it. Lines are logged
// with the page's prefix ("Reset App Data" or "Reset App Data (NoIP)"). The
// context's store hooks hear of a layout before it is dropped (the layout
// store forgets its pending saves and cached images of that record).
QCoro::Task<bool> resetAppData(ServiceProvider &context, DeviceItem &record, QString logPrefix);

} // namespace kelzo
