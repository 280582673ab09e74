#pragma once

// Adds a provisioned installation to the device list as exactly one record:
// the job's managed switch, seeded with its port roles, VLANs and names in
// the format its family's page reads, or, for an IP681 job routed by encoder
// isolation, one AV-over-IP system record listing every verified unit.
// Endpoints never become records of their own.
#include "core/common/json.h"
#include "core/data/device_item.h"
#include "core/data/product_item.h"
#include "core/tools/provisioning/provision_job.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::provisioning {

struct ProvisionDeviceListImportResult {
    int imported = 0;
    int failed = 0;
    QStringList messages;
    QStringList addedTags;
};

class ProvisionJobDeviceListExporter
{
public:
    static bool exportsIp681Matrix(const ProvisionJob &job);
    static QList<DeviceRegistryEntry> exportableRegistry(const ProvisionJob &job);
    static QString suggestTag(const ProvisionJob &job);
    // Every refusal and failure comes back in the result; nothing is written
    // before the final insert. The job's switch password goes into the
    // record's own password field only.
    static QCoro::Task<ProvisionDeviceListImportResult> importToDeviceList(ServiceProvider &services, ProvisionJob job,
                                                                           QString tag);

    static DeviceItem buildSwitchDevice(const ProvisionJob &job, qint64 listOrder, const std::optional<Json> &ports,
                                        const std::optional<Json> &vlans, const ProductItem &product, const QString &tag);
    static DeviceItem buildIp681MatrixDevice(const ProvisionJob &job, qint64 listOrder, const ProductItem &product,
                                             const QString &tag);

    // The seeds, each a map before encoding.
    struct Kv735Seed {
        Json saveModeList;
        Json portNameList;
        Json modeNameList;
    };
    struct Kv652RoutingSeed {
        Json modeNameList;
        Json portNameList;
    };
    static Kv735Seed _buildKv735Seed(const ProvisionJob &job, const std::optional<Json> &ports,
                                     const std::optional<Json> &vlans);
    static Kv652RoutingSeed _buildKv652RoutingSeed(const ProvisionJob &job);
    static Json _buildIp681SaveModeList(const ProvisionJob &job);

private:
    static Json _plannedKv735PortRow(const ProvisionJob &job, int port, const PortPlanEntry *entry);
    static QList<Json> _plannedKv735Vlans(const QList<Json> &rows);
    static Json _kv735PortnamelistFromRows(const QList<Json> &rows, const QMap<int, PortPlanEntry> &plan);
    static Json _txRxUnit(int groupId, int id, const QString &ip, const QString &name, const QString &type);
    static QString _ipForEntry(const ProvisionJob &job, const DeviceRegistryEntry &entry);
    static const DeviceRegistryEntry *_registryForPort(const ProvisionJob &job, int port);
    static std::optional<QString> _installerLabel(const PortPlanEntry *entry);
};

} // namespace kelzo::provisioning
