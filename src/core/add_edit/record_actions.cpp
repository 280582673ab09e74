#include "core/add_edit/record_actions.h"

#include "core/services/service_provider.h"
#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/data/device_store_hooks.h"
#include "core/layout/document/layout_documents.h"

#include <QDebug>

namespace kelzo {

EditMode editModeOf(const QString &mode)
{
    return mode == QLatin1String("edit") ? EditMode::edit : EditMode::add;
}

QCoro::Task<bool> storeRecord(DeviceData &store, DeviceItem &record, EditMode mode)
{
    try {
        // The edit page's copy of a layout device may be older than the layout
        // its open page saved since: the store keeps the layout it holds.
        if (mode == EditMode::edit)
            co_return co_await store.updateDeviceKeepingLayout(record);
        co_return co_await store.insertDevice(record);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Saving the device failed: ") + errorText(e);
        co_return false;
    }
}

QCoro::Task<bool> resetAppData(ServiceProvider &context, DeviceItem &record, QString logPrefix)
{
    const qint64 id = record.id.get();
    const QString layout = record.layoutData.get();
    if (!layout.isEmpty()) {
        co_await context.storeHooks().beforeLayoutDataReset(id, layout);
        co_await context.layoutDocuments().forgetDeviceLayout(id, layout);
    }
    // The four fields are emptied as stored, keys other writers stored since
    // the page read the record included; the layout is emptied by its own
    // writer, so an open layout hears of it.
    const DeviceData::DeviceEdit empty = [](DeviceItem &stored) {
        stored.modenamelist = QString();
        stored.portnamelist = QString();
        stored.savemodelist = QString();
        stored.data = QString();
    };
    bool ok = false;
    try {
        ok = co_await context.devices().editDevice(record, empty);
        if (ok && !layout.isEmpty()) {
            qInfo().noquote() << QStringLiteral("%1: Clearing layoutData for device %2, current length=%3")
                                     .arg(logPrefix)
                                     .arg(id)
                                     .arg(layout.size());
            ok = co_await context.layoutDocuments().writeFromOutside(id, QString(),
                                                                     layout::UnreadableStoredLayout::replace);
            if (ok) {
                record.layoutData = QString();
                qInfo().noquote() << logPrefix + QStringLiteral(": layoutData cleared, new length=0");
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << logPrefix + QStringLiteral(": update failed: ") + errorText(e);
    }
    if (ok) {
        const QList<DeviceItem> &all = context.devices().allDevices;
        const auto stored =
            std::find_if(all.cbegin(), all.cend(), [id](const DeviceItem &d) { return d.id.get() == id; });
        const DeviceItem &after = stored != all.cend() ? *stored : record;
        qInfo().noquote() << QStringLiteral("%1: After update, DeviceData.allDevices[%2].layoutData.length=%3")
                                 .arg(logPrefix)
                                 .arg(id)
                                 .arg(after.layoutData.get().size());
    }
    co_return ok;
}

} // namespace kelzo
