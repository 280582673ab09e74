#pragma once

// The maker's equipment that bulk provisioning knows: switch models, endpoint
// models, endpoint product lines, roles and the two job modes.
#include "core/tools/provisioning/provisioning_names.h"

#include <QList>
#include <QString>

namespace kelzo::provisioning {

enum class SwitchModel { kv612, kv613, kv652, kv653, kv735, kv736 };
enum class EndpointModel { kv604, kv605, kv627, kv628, kv713, kv714, kv702, kv703, kv731, kv732, kv763 };
enum class DeviceRole { encoder, decoder };
enum class EndpointProductLine { kv687, kv681, kv691, kv697, kv726, kv763tr };
enum class RoutingMode { perEncoderIsolation, switchBasedRouting };
enum class PortIsolationMode { switchAutomated, manualPhysical };

template <>
struct EnumNames<SwitchModel> {
    static constexpr std::array<const char *, 6> names{"kv612", "kv613", "kv652", "kv653", "kv735", "kv736"};
};
template <>
struct EnumNames<EndpointModel> {
    static constexpr std::array<const char *, 11> names{"kv604", "kv605", "kv627", "kv628", "kv713", "kv714",
                                                        "kv702", "kv703", "kv731", "kv732", "kv763"};
};
template <>
struct EnumNames<DeviceRole> {
    static constexpr std::array<const char *, 2> names{"encoder", "decoder"};
};
template <>
struct EnumNames<EndpointProductLine> {
    static constexpr std::array<const char *, 6> names{"kv687", "kv681", "kv691", "kv697", "kv726", "kv763tr"};
};
template <>
struct EnumNames<RoutingMode> {
    static constexpr std::array<const char *, 2> names{"perEncoderIsolation", "switchBasedRouting"};
};
template <>
struct EnumNames<PortIsolationMode> {
    static constexpr std::array<const char *, 2> names{"switchAutomated", "manualPhysical"};
};

class SwitchModelExt
{
public:
    static QString modelName(SwitchModel model);
    // "KV-NQV24 (612)".
    static QString dropdownLabel(SwitchModel model);
    // "KV-612": the name the product catalogue and the device list give the model.
    static QString catalogName(SwitchModel model);
    static int kvIdNumeric(SwitchModel model);
    // Ports of the fabric, uplinks included.
    static int fabricPortCount(SwitchModel model);
    // The port count of a stored job that has none.
    static int storedJobPortCount(SwitchModel model);
};

class EndpointModelExt
{
public:
    static QString modelName(EndpointModel model);
    static QString dropdownLabel(EndpointModel model);
    static int number(EndpointModel model);
    // The line a model belongs to.
    static EndpointProductLine lineOf(EndpointModel model);
};

class EndpointProductLineExt
{
public:
    static EndpointModel modelFor(EndpointProductLine line, DeviceRole role);
    static QString label(EndpointProductLine line);
    static QString description(EndpointProductLine line);
    static bool usesDistinctFactoryIpsPerRole(EndpointProductLine line);
    static bool requiresEncodersFirstProvisioning(EndpointProductLine line);
    static bool supportsProvisioning(EndpointProductLine line);
    static PortIsolationMode defaultPortIsolationMode(EndpointProductLine line);
    // The line's default pools: encoder start and end, decoder start and end.
    static std::array<QString, 4> defaultPools(EndpointProductLine line);
};

class ProvisioningModels
{
public:
    // [47, 48] from 48 ports, [23, 24] from 24 to 47, [n] below 24.
    static QList<int> defaultCriticalPortsForPortCount(int n);
    static QList<SwitchModel> switchModelsSortedByKvId();
    // Lines that can be provisioned first, each group by label.
    static QList<EndpointProductLine> endpointProductLinesSorted();
    // The label, with " — Coming soon" for a line that cannot be provisioned.
    static QString endpointWizardLabel(EndpointProductLine line);
};

} // namespace kelzo::provisioning
