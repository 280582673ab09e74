#include "core/add_edit/record_actions.h"

#include "core/common/error_text.h"
#include "core/data/device_data.h"

#include <QDebug>

namespace kelzo {

EditMode editModeOf(const QString &mode)
{
    return mode == QLatin1String("edit") ? EditMode::edit : EditMode::add;
}

QCoro::Task<bool> storeRecord(DeviceItem &record, EditMode mode)
{
    try {
        if (mode == EditMode::edit)
            co_return co_await DeviceData::updateDevice(record.id.get(), record);
        co_return co_await DeviceData::insertDevice(record);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Saving the device failed: ") + errorText(e);
        co_return false;
    }
}

QCoro::Task<bool> resetAppData(DeviceItem &record, QString logPrefix)
{
    const qint64 id = record.id.get();
    record.modenamelist = QString();
    record.portnamelist = QString();
    record.savemodelist = QString();
    record.data = QString();
    const QString layout = record.layoutData.get();
    if (!layout.isEmpty()) {
        if (beforeLayoutDataReset)
            co_await beforeLayoutDataReset(id, layout);
        qInfo().noquote() << QStringLiteral("%1: Clearing layoutData for device %2, current length=%3")
                                 .arg(logPrefix)
                                 .arg(id)
                                 .arg(layout.size());
        record.layoutData = QString();
        qInfo().noquote() << logPrefix + QStringLiteral(": layoutData cleared, new length=0");
    }
    bool ok = false;
    try {
        ok = co_await DeviceData::updateDevice(id, record);
    } catch (const std::exception &e) {
        qWarning().noquote() << logPrefix + QStringLiteral(": update failed: ") + errorText(e);
    }
    if (ok) {
        const auto stored = std::find_if(DeviceData::allDevices.cbegin(), DeviceData::allDevices.cend(),
                                         [id](const DeviceItem &d) { return d.id.get() == id; });
        const DeviceItem &after = stored != DeviceData::allDevices.cend() ? *stored : record;
        qInfo().noquote() << QStringLiteral("%1: After update, DeviceData.allDevices[%2].layoutData.length=%3")
                                 .arg(logPrefix)
                                 .arg(id)
                                 .arg(after.layoutData.get().size());
    }
    co_return ok;
}

} // namespace kelzo
