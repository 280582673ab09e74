#pragma once

// The rules of the home device list that need no screen: which stored records
// get a row, in which order, which rows probe for the online mark, and when a
// store change has to redraw the rows.
#include "core/data/device_item.h"
#include "core/data/product_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo {

class DeviceStoreHooks;

// The records that have a row: every record except the TV, streamer and
// decoder records that a remote hub lists as its members (as the hooks tell);
// order kept.
QList<DeviceItem> homeVisibleDevices(const QList<DeviceItem> &records, DeviceStoreHooks &hooks);
// The first record of each id, order kept.
QList<DeviceItem> dedupeDevicesById(const QList<DeviceItem> &records);

// Whether a record's row may show the online mark at all: it needs an
// address, and a kind outside the maker's catalog only when it is a TV,
// streamer or decoder that answers on its own address.
bool mayShowOnlineMark(const DeviceItem &record);

// What a redraw of the rows depends on: id, tag, display name and list order
// of every record.
QString homeListSignature(const QList<DeviceItem> &records);

// Sorts the catalog by kvId compared as text ("-10" before "-2", "25" before "3").
void sortProductsByKvIdText(QList<ProductItem> &products);

// The one product whose kvId equals the given one; nothing when there is none
// or more than one.
std::optional<ProductItem> singleProductForKvId(const QList<ProductItem> &products, const QString &kvId);

// The list with the row at `from` taken out and put back at `to`, counted in
// the list without it. Out-of-range positions give the list unchanged.
QList<DeviceItem> moveRow(QList<DeviceItem> rows, int from, int to);

} // namespace kelzo
