#pragma once

// The catalog's own orders and the new record a chosen model starts from.
#include "core/data/device_item.h"
#include "core/data/product_item.h"

#include <QList>
#include <QString>

namespace kelzo {

// A kvId read as an integer; `fallback` for one that is not an integer.
qint64 kvIdNumber(const QString &kvId, qint64 fallback = 0);
// Ascending by kvId number, a kvId that is not an integer counting as 0.
void sortProductsByKvIdNumber(QList<ProductItem> &products);
// Ascending by kvId number, a kvId that is not an integer counting as -1.
void sortDemoDevices(QList<DeviceItem> &records);

// The partner decoder model is chosen on the page of the other decoder kind
// and has no catalog entry of its own.
bool isUnlistedDecoderKind(const QString &kvId);
// The models of one category, without the unlisted kind, in kvId number order.
QList<ProductItem> categoryProducts(const QList<ProductItem> &catalog, const QString &category);

// True for a maker's model, whose kvId reads as an integer of 0 or more: it
// has a "KV-" label and a shipped manual.
bool isMakerModel(const QString &kvId);

// A new, not yet stored record of the model.
DeviceItem newRecordFor(const ProductItem &product);

} // namespace kelzo
