#include "core/tools/provisioning/provisioning_models.h"

#include "core/tools/provisioning/default_identities.h"

#include <algorithm>

namespace kelzo::provisioning {

namespace {

struct SwitchRow {
    const char *name;
    int number;
    int fabricPorts;
    int storedPorts;
};
constexpr std::array<SwitchRow, 6> kSwitches{{{"KV-NQV24", 612, 24, 24},
                                              {"KV-NQV48", 613, 48, 48},
                                              {"KV-NQVP24", 652, 24, 24},
                                              {"KV-NQVP48", 653, 48, 48},
                                              {"KV-NQVR48P", 735, 52, 48},
                                              {"KV-NQVR24P", 736, 28, 24}}};

struct EndpointRow {
    const char *name;
    int number;
    EndpointProductLine line;
};
constexpr std::array<EndpointRow, 11> kEndpoints{{{"KV-IP687E", 604, EndpointProductLine::kv687},
                                                  {"KV-IP687D", 605, EndpointProductLine::kv687},
                                                  {"KV-IP681E", 627, EndpointProductLine::kv681},
                                                  {"KV-IP681D", 628, EndpointProductLine::kv681},
                                                  {"KV-IP691E", 713, EndpointProductLine::kv691},
                                                  {"KV-IP691D", 714, EndpointProductLine::kv691},
                                                  {"KV-IP697E", 702, EndpointProductLine::kv697},
                                                  {"KV-IP697D", 703, EndpointProductLine::kv697},
                                                  {"KV-IP726E", 731, EndpointProductLine::kv726},
                                                  {"KV-IP726D", 732, EndpointProductLine::kv726},
                                                  {"KV-IP694TR", 751, EndpointProductLine::kv763tr}}};

struct LineRow {
    const char *label;
    EndpointModel encoder;
    EndpointModel decoder;
    const char *pools[4];
};
constexpr std::array<LineRow, 6> kLines{{
    {"KV-IP687 (E + D)", EndpointModel::kv604, EndpointModel::kv605,
     {"192.168.168.57", "192.168.168.126", "192.168.168.127", "192.168.168.253"}},
    {"KV-IP681 (E + D)", EndpointModel::kv627, EndpointModel::kv628,
     {"192.168.1.13", "192.168.1.126", "192.168.1.127", "192.168.1.253"}},
    {"KV-IP691 (E + D)", EndpointModel::kv713, EndpointModel::kv714,
     {"192.168.80.10", "192.168.80.200", "192.168.81.10", "192.168.81.200"}},
    {"KV-IP697 (E + D)", EndpointModel::kv702, EndpointModel::kv703,
     {"192.168.80.10", "192.168.80.200", "192.168.81.10", "192.168.81.200"}},
    {"KV-IP726 (E + D)", EndpointModel::kv731, EndpointModel::kv732,
     {"192.168.80.10", "192.168.80.200", "192.168.81.10", "192.168.81.200"}},
    {"KV-IP694TR", EndpointModel::kv763, EndpointModel::kv763,
     {"169.254.8.10", "169.254.8.100", "169.254.20.1", "169.254.20.100"}},
}};

const SwitchRow &rowOf(SwitchModel model) { return kSwitches[size_t(model)]; }
const EndpointRow &rowOf(EndpointModel model) { return kEndpoints[size_t(model)]; }
const LineRow &rowOf(EndpointProductLine line) { return kLines[size_t(line)]; }

} // namespace

QString SwitchModelExt::modelName(SwitchModel model) { return QString::fromLatin1(rowOf(model).name); }

QString SwitchModelExt::dropdownLabel(SwitchModel model)
{
    return modelName(model) + QStringLiteral(" (%1)").arg(rowOf(model).number);
}

QString SwitchModelExt::catalogName(SwitchModel model)
{
    return QStringLiteral("KV-%1").arg(rowOf(model).number);
}

int SwitchModelExt::kvIdNumeric(SwitchModel model) { return rowOf(model).number; }
int SwitchModelExt::fabricPortCount(SwitchModel model) { return rowOf(model).fabricPorts; }
int SwitchModelExt::storedJobPortCount(SwitchModel model) { return rowOf(model).storedPorts; }

QString EndpointModelExt::modelName(EndpointModel model) { return QString::fromLatin1(rowOf(model).name); }

QString EndpointModelExt::dropdownLabel(EndpointModel model)
{
    return modelName(model) + QStringLiteral(" (%1)").arg(rowOf(model).number);
}

int EndpointModelExt::number(EndpointModel model) { return rowOf(model).number; }
EndpointProductLine EndpointModelExt::lineOf(EndpointModel model) { return rowOf(model).line; }

EndpointModel EndpointProductLineExt::modelFor(EndpointProductLine line, DeviceRole role)
{
    return role == DeviceRole::encoder ? rowOf(line).encoder : rowOf(line).decoder;
}

QString EndpointProductLineExt::label(EndpointProductLine line) { return QString::fromUtf8(rowOf(line).label); }

QString EndpointProductLineExt::description(EndpointProductLine line)
{
    switch (line) {
    case EndpointProductLine::kv687:
        return QStringLiteral("KV-IP687E encoders and KV-IP687D decoders.");
    case EndpointProductLine::kv681:
        return QStringLiteral("KV-IP681E encoders and KV-IP681D decoders.");
    case EndpointProductLine::kv763tr:
        return QStringLiteral("KV-IP694TR transceiver (decoder-mode IP assign via zuZe).");
    default:
        return label(line).remove(QStringLiteral(" (E + D)")) + QStringLiteral(" — coming soon.");
    }
}

bool EndpointProductLineExt::usesDistinctFactoryIpsPerRole(EndpointProductLine line)
{
    return line == EndpointProductLine::kv687 || line == EndpointProductLine::kv681;
}

bool EndpointProductLineExt::requiresEncodersFirstProvisioning(EndpointProductLine line)
{
    return !usesDistinctFactoryIpsPerRole(line);
}

bool EndpointProductLineExt::supportsProvisioning(EndpointProductLine line)
{
    return DefaultIdentities::supportsProvisioning(modelFor(line, DeviceRole::encoder)) &&
           DefaultIdentities::supportsProvisioning(modelFor(line, DeviceRole::decoder));
}

PortIsolationMode EndpointProductLineExt::defaultPortIsolationMode(EndpointProductLine line)
{
    return supportsProvisioning(line) ? PortIsolationMode::manualPhysical : PortIsolationMode::switchAutomated;
}

std::array<QString, 4> EndpointProductLineExt::defaultPools(EndpointProductLine line)
{
    const LineRow &row = rowOf(line);
    return {QString::fromLatin1(row.pools[0]), QString::fromLatin1(row.pools[1]), QString::fromLatin1(row.pools[2]),
            QString::fromLatin1(row.pools[3])};
}

QList<int> ProvisioningModels::defaultCriticalPortsForPortCount(int n)
{
    if (n >= 48)
        return {47, 48};
    if (n >= 24)
        return {23, 24};
    return {n};
}

QList<SwitchModel> ProvisioningModels::switchModelsSortedByKvId()
{
    QList<SwitchModel> all{SwitchModel::kv612, SwitchModel::kv613, SwitchModel::kv652,
                           SwitchModel::kv653, SwitchModel::kv735, SwitchModel::kv736};
    std::stable_sort(all.begin(), all.end(), [](SwitchModel a, SwitchModel b) {
        return SwitchModelExt::kvIdNumeric(a) < SwitchModelExt::kvIdNumeric(b);
    });
    return all;
}

QList<EndpointProductLine> ProvisioningModels::endpointProductLinesSorted()
{
    QList<EndpointProductLine> all{EndpointProductLine::kv687, EndpointProductLine::kv681, EndpointProductLine::kv691,
                                   EndpointProductLine::kv697, EndpointProductLine::kv726, EndpointProductLine::kv763tr};
    std::stable_sort(all.begin(), all.end(), [](EndpointProductLine a, EndpointProductLine b) {
        const int ka = EndpointProductLineExt::supportsProvisioning(a) ? 0 : 1;
        const int kb = EndpointProductLineExt::supportsProvisioning(b) ? 0 : 1;
        if (ka != kb)
            return ka < kb;
        return EndpointProductLineExt::label(a) < EndpointProductLineExt::label(b);
    });
    return all;
}

QString ProvisioningModels::endpointWizardLabel(EndpointProductLine line)
{
    const QString label = EndpointProductLineExt::label(line);
    return EndpointProductLineExt::supportsProvisioning(line) ? label : label + QStringLiteral(" — Coming soon");
}

} // namespace kelzo::provisioning
