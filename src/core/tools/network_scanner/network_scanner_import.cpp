// Importing the marked hosts into the device list.
#include "core/tools/network_scanner/network_scanner_controller.h"

#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/tools/network_scanner/device_list_importer.h"

#include <QDebug>
#include <QPointer>
#include <exception>

namespace kelzo::scanner {

void NetworkScannerController::refreshDeviceTags()
{
    const QHash<QString, QString> tags = savedTags();
    for (const ScannedHostPtr &h : std::as_const(m_hosts)) {
        const auto tag = tags.constFind(h->ip);
        h->existingDeviceTag = tag == tags.cend() ? std::nullopt : std::optional<QString>(*tag);
        if (h->isInDeviceList())
            h->managed = false;
    }
}

QCoro::Task<std::optional<DeviceImportResult>> NetworkScannerController::importMarked()
{
    if (importableCount() == 0 || !m_services.devices) {
        m_errorMessage = QStringLiteral("Mark devices, choose a product and tag for each, then import.");
        notifyNow();
        co_return std::nullopt;
    }
    QPointer<NetworkScannerController> self(this);
    m_isImporting = true;
    m_errorMessage.reset();
    notifyNow();
    DeviceData &devices = *m_services.devices;
    const QList<DeviceImportDraft> drafts = importPreviews();
    std::optional<DeviceImportResult> result;
    std::optional<QString> failure;
    try {
        if (m_services.importDrafts) {
            result = co_await m_services.importDrafts(drafts);
        } else {
            DeviceListImporter importer(devices);
            result = co_await importer.importDrafts(drafts);
        }
        if (self)
            co_await devices.getAllDevice();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return result;
    if (failure) {
        qWarning().noquote() << "Scanner: import failed:" << *failure;
        m_isImporting = false;
        m_errorMessage = *failure;
        notifyNow();
        co_return std::nullopt;
    }
    refreshDeviceTags();
    m_isImporting = false;
    m_statusMessage = QStringLiteral("Imported %1, skipped %2, failed %3")
                          .arg(result->imported)
                          .arg(result->skipped)
                          .arg(result->failed);
    if (!result->storedMeanwhile.isEmpty())
        *m_statusMessage += QStringLiteral(" (%1 skipped as another import stored them meanwhile)")
                                .arg(result->storedMeanwhile.size());
    if (!result->errors.isEmpty())
        m_errorMessage = result->errors.mid(0, 3).join(QLatin1Char('\n'));
    notifyNow();
    co_return result;
}

} // namespace kelzo::scanner
