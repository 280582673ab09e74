#include "core/home/home_list.h"

#include "core/data/device_store_hooks.h"
#include "core/remotes/hub/remote_membership.h"

#include <QSet>
#include <algorithm>

namespace kelzo {

namespace {

QString text(const RequiredField<QString> &field)
{
    return field.isSet() ? field.get() : QString();
}

} // namespace

QList<DeviceItem> homeVisibleDevices(const QList<DeviceItem> &records, DeviceStoreHooks &hooks)
{
    const QSet<qint64> claimed = hooks.claimedRemoteIds(records);
    if (claimed.isEmpty())
        return records;
    QList<DeviceItem> shown;
    shown.reserve(records.size());
    for (const DeviceItem &record : records)
        if (!claimed.contains(record.id.get()))
            shown.append(record);
    return shown;
}

QList<DeviceItem> dedupeDevicesById(const QList<DeviceItem> &records)
{
    QSet<qint64> seen;
    seen.reserve(records.size());
    QList<DeviceItem> unique;
    unique.reserve(records.size());
    for (const DeviceItem &record : records)
        if (!seen.contains(record.id.get())) {
            seen.insert(record.id.get());
            unique.append(record);
        }
    return unique;
}

bool mayShowOnlineMark(const DeviceItem &record)
{
    if (text(record.ipaddr).isEmpty())
        return false;
    bool number = false;
    const qlonglong kind = text(record.kvId).toLongLong(&number);
    if (!number || kind >= 0)
        return true;
    static const QSet<qlonglong> answering{-10, -11, -12, -14, -16, -17, -18, -21};
    return answering.contains(kind);
}

// Built by appending, with no formatting per record: the home page compares
// it at every change of the store, however long the list.
QString homeListSignature(const QList<DeviceItem> &records)
{
    QString signature;
    signature.reserve(records.size() * 40);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const DeviceItem &r = records.at(i);
        if (i > 0)
            signature += QLatin1Char(',');
        signature += QString::number(r.id.isSet() ? r.id.get() : -1);
        signature += QLatin1Char('|');
        signature += text(r.tag);
        signature += QLatin1Char('|');
        signature += text(r.displayName);
        signature += QLatin1Char('|');
        signature += QString::number(r.listorder.isSet() ? r.listorder.get() : 0);
    }
    return signature;
}

void sortProductsByKvIdText(QList<ProductItem> &products)
{
    std::sort(products.begin(), products.end(),
              [](const ProductItem &a, const ProductItem &b) { return a.kvId < b.kvId; });
}

std::optional<ProductItem> singleProductForKvId(const QList<ProductItem> &products, const QString &kvId)
{
    std::optional<ProductItem> found;
    for (const ProductItem &p : products) {
        if (p.kvId != kvId)
            continue;
        if (found)
            return std::nullopt;
        found = p;
    }
    return found;
}

QList<DeviceItem> moveRow(QList<DeviceItem> rows, int from, int to)
{
    if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size() || from == to)
        return rows;
    DeviceItem moved = rows.takeAt(from);
    rows.insert(to, std::move(moved));
    return rows;
}

} // namespace kelzo
