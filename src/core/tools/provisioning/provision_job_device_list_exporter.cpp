/*
 * Turns a provisioned job into one record for the device list. importToDeviceList checks the tag,
 * the registry and the catalog, then picks one of two shapes: an AV-system record listing the
 * verified transmitters and receivers, or a switch record seeded with its ports, VLANs and names.
 * The build functions only compute JSON from the job and an optional live snapshot; reading the
 * switch and writing the list are left to importToDeviceList. Port roles and labels come from the
 * plan, VLANs and addresses mainly from the registry.
 */
#include "core/tools/provisioning/provision_job_device_list_exporter.h"

#include "core/data/device_data.h"
#include "core/data/device_list_order.h"
#include "core/data/product_data.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/kv627/family.h"
#include "core/services/service_provider.h"
#include "core/tools/network_scanner/device_list_importer.h"
#include "core/tools/network_scanner/scanned_host.h"
#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/switch/kv735_switch_client.h"
#include "platform/kelzo_exception.h"

#include <QMap>

namespace kelzo::provisioning {

namespace exporter {

ProvisionDeviceListImportResult added(const QString &tag)
{
    return ProvisionDeviceListImportResult{1, 0, {}, {tag}};
}

// Every early exit of the import goes through here: nothing imported, one failure and the reason
// as the only message.
ProvisionDeviceListImportResult stopped(const QString &message)
{
    return ProvisionDeviceListImportResult{0, 1, {message}, {}};
}

// Accepts whole numbers and text that holds one, so 12 and " 12 " both give 12. Fractions,
// booleans, null and other text give no value.
std::optional<int> intOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_string()) {
        bool ok = false;
        const int v = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

std::optional<int> portNumberOf(const Json &row)
{
    return row.contains("portNumber") ? intOf(row["portNumber"]) : std::nullopt;
}

// A missing or unreadable VLAN counts as VLAN 1, the same value used for ports that have no
// registry entry.
int pvidOf(const Json &row)
{
    return row.contains("pvid") ? intOf(row["pvid"]).value_or(1) : 1;
}

bool isKv735Family(SwitchModel model)
{
    return model == SwitchModel::kv735 || model == SwitchModel::kv736;
}

bool isKv652Family(SwitchModel model)
{
    return model == SwitchModel::kv652 || model == SwitchModel::kv653;
}

QString kvIdOf(SwitchModel model)
{
    return QString::number(SwitchModelExt::kvIdNumeric(model));
}

// Returns the first entry for the port, as a pointer into job.portPlan that holds while the job is
// unchanged. _buildKv735Seed instead fills a map in which the last entry for a port wins.
const PortPlanEntry *firstPlanEntry(const ProvisionJob &job, int port)
{
    for (const PortPlanEntry &e : job.portPlan)
        if (e.port == port)
            return &e;
    return nullptr;
}

// Returns a copy, so the result does not depend on the catalog list staying in place across later
// waits.
std::optional<ProductItem> productOf(const ProductData &catalog, const QString &kvId)
{
    for (const ProductItem &p : catalog.allProducts)
        if (p.kvId == kvId)
            return p;
    return std::nullopt;
}

} // namespace exporter

// Chooses between the two record shapes. The line alone is not enough: a kv681 job with another
// routing mode is exported as a switch.
bool ProvisionJobDeviceListExporter::exportsIp681Matrix(const ProvisionJob &job)
{
    return job.endpointProductLine == EndpointProductLine::kv681 && job.routingMode == RoutingMode::perEncoderIsolation;
}

// Only verified devices count. importToDeviceList refuses a job for which this is empty, whichever
// record it would build.
QList<DeviceRegistryEntry> ProvisionJobDeviceListExporter::exportableRegistry(const ProvisionJob &job)
{
    QList<DeviceRegistryEntry> out;
    for (const DeviceRegistryEntry &e : job.registry)
        if (e.status == ProvisioningStatus::verified)
            out.append(e);
    return out;
}

// Names the record after the switch address when there is one, and after its kind otherwise. The
// choice follows exportsIp681Matrix, so the suggestion matches the record that the import would
// build.
QString ProvisionJobDeviceListExporter::suggestTag(const ProvisionJob &job)
{
    const QString ip = job.switchIp.trimmed();
    if (exportsIp681Matrix(job))
        return ip.isEmpty() ? QStringLiteral("IP681 AV system") : QStringLiteral("IP681 ") + ip;
    return ip.isEmpty() ? QStringLiteral("AV switch") : QStringLiteral("Switch ") + ip;
}

// Walks the whole list without stopping, so the last entry for a port wins. Null means the port
// was never registered; the pointer leads into job.registry.
const DeviceRegistryEntry *ProvisionJobDeviceListExporter::_registryForPort(const ProvisionJob &job, int port)
{
    const DeviceRegistryEntry *found = nullptr;
    for (const DeviceRegistryEntry &e : job.registry)
        if (e.port == port)
            found = &e;
    return found;
}

// A label made only of spaces counts as none, so that callers fall back to their default name and
// do not show a blank one.
std::optional<QString> ProvisionJobDeviceListExporter::_installerLabel(const PortPlanEntry *entry)
{
    if (!entry || !entry->installerLabel)
        return std::nullopt;
    const QString label = entry->installerLabel->trimmed();
    return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
}

// The address recorded for the device wins; without one, the address planned for its port is used.
// The result is empty when the script has no step for that port.
QString ProvisionJobDeviceListExporter::_ipForEntry(const ProvisionJob &job, const DeviceRegistryEntry &entry)
{
    const QString assigned = entry.assignedIp.value_or(QString()).trimmed();
    if (!assigned.isEmpty())
        return assigned;
    // The script gets its own copy, because the job is const here and has to stay as it is.
    ProvisionJob copy = job;
    const auto step = PortProvisionScript(copy).stepForPort(entry.port);
    return step ? step->plannedIp : QString();
}

// Describes a port from the plan when the switch could not be read. A decoder port becomes hybrid,
// the others access; a skipped port is put in VLAN 1 whatever the registry says. An encoder port
// with vlanAfter 11 thus gives access with pvid 11.
Json ProvisionJobDeviceListExporter::_plannedKv735PortRow(const ProvisionJob &job, int port, const PortPlanEntry *entry)
{
    const PortPlanRole role = entry ? entry->role : PortPlanRole::skip;
    const DeviceRegistryEntry *registered = _registryForPort(job, port);
    const int vlan = registered ? registered->vlanAfter : 1;
    Json row = Json::object();
    row["portNumber"] = port;
    row["portAlias"] = entry && entry->installerLabel ? entry->installerLabel->trimmed() : QString();
    row["mode"] = role == PortPlanRole::decoder ? "hybrid" : "access";
    row["jumboFrameSize"] = 9600;
    row["pvid"] = role == PortPlanRole::skip ? 1 : vlan;
    row["taggedVlanIds"] = Json::array();
    return row;
}

// Groups the ports by their VLAN. Rows for port 1 in VLAN 11, port 2 in VLAN 1 and port 3 in VLAN
// 11 give VLAN 1 with [2] and VLAN 11 with [1, 3]. Rows without a readable port number are left
// out.
QList<Json> ProvisionJobDeviceListExporter::_plannedKv735Vlans(const QList<Json> &rows)
{
    // Keeps the order in which VLANs first appear, which the map cannot do because it sorts by
    // key. VLAN 1 is entered beforehand, so it comes first and is listed even without members.
    QList<int> order{1};
    QMap<int, Json> members;
    members[1] = Json::array();
    for (const Json &row : rows) {
        const auto port = exporter::portNumberOf(row);
        if (!port)
            continue;
        const int pvid = exporter::pvidOf(row);
        if (!members.contains(pvid)) {
            order.append(pvid);
            members[pvid] = Json::array();
        }
        members[pvid].push_back(*port);
    }
    QList<Json> out;
    for (int id : order) {
        Json vlan = Json::object();
        vlan["vlanId"] = id;
        vlan["vlanAlias"] = QStringLiteral("vlan%1").arg(id);
        vlan["untaggedVlanMembers"] = members[id];
        vlan["taggedVlanMembers"] = Json::array();
        out.append(vlan);
    }
    return out;
}

// Numbers inputs and outputs separately from 0, in row order, and passes over skipped or unplanned
// ports. With an encoder on port 1, port 2 skipped, a decoder on port 3 and an encoder on port 4,
// the inputs get keys 0 and 1 and the output gets key 0.
Json ProvisionJobDeviceListExporter::_kv735PortnamelistFromRows(const QList<Json> &rows, const QMap<int, PortPlanEntry> &plan)
{
    Json inputs = Json::object();
    Json outputs = Json::object();
    int inputIndex = 0;
    int outputIndex = 0;
    for (const Json &row : rows) {
        const auto port = exporter::portNumberOf(row);
        if (!port || !plan.contains(*port) || plan[*port].role == PortPlanRole::skip)
            continue;
        const int pvid = exporter::pvidOf(row);
        // Text is taken as it is, another non-null value as its JSON text, so 7 becomes "7". A
        // missing or null alias is empty.
        const QString alias = row.contains("portAlias") && row["portAlias"].is_string() ? jsonText(row, "portAlias")
                              : row.contains("portAlias") && !row["portAlias"].is_null()
                                  ? QString::fromStdString(row["portAlias"].dump())
                                  : QString();
        Json item = Json::object();
        item["switchId"] = 1;
        item["portNumber"] = *port;
        if (plan[*port].role == PortPlanRole::encoder) {
            item["inputIndex"] = inputIndex;
            item["pvid"] = pvid;
            item["portAlias"] = alias;
            item["show"] = true;
            inputs[std::to_string(inputIndex++)] = item;
        } else {
            item["outputIndex"] = outputIndex;
            item["pvid"] = pvid;
            // The input of an output is given as a VLAN id, not as an index into inputs. It equals
            // the pvid of the encoder port that shares the VLAN.
            item["input"] = pvid;
            item["portAlias"] = alias;
            item["show"] = true;
            outputs[std::to_string(outputIndex++)] = item;
        }
    }
    Json out = Json::object();
    out["inputs"] = inputs;
    out["outputs"] = outputs;
    return out;
}

// Works in layers: rows come from the switch if it was read, otherwise from the plan, and then
// labels and verified VLANs are laid over them. The VLAN table and the name list are made last,
// from the finished rows.
ProvisionJobDeviceListExporter::Kv735Seed ProvisionJobDeviceListExporter::_buildKv735Seed(const ProvisionJob &job,
                                                                                          const std::optional<Json> &ports,
                                                                                          const std::optional<Json> &vlans)
{
    const SwitchModel model = job.switchModel.value_or(SwitchModel::kv735);
    const int n = SwitchModelExt::fabricPortCount(model);
    QMap<int, PortPlanEntry> plan;
    for (const PortPlanEntry &e : job.portPlan)
        plan[e.port] = e;
    QList<Json> rows;
    if (ports) {
        // The rows of a live read decide which ports appear; planned ports that the switch does
        // not report are not added.
        rows = Kv735SwitchClient::portsList(*ports);
    } else {
        for (int port = 1; port <= n; ++port)
            rows.append(_plannedKv735PortRow(job, port, plan.contains(port) ? &plan[port] : nullptr));
    }
    for (Json &row : rows) {
        const auto port = exporter::portNumberOf(row);
        if (!port)
            continue;
        const PortPlanEntry *entry = plan.contains(*port) ? &plan[*port] : nullptr;
        // The installer's label replaces the alias read from the switch. Without a label that
        // alias stays.
        if (const auto label = _installerLabel(entry))
            row["portAlias"] = *label;
        const DeviceRegistryEntry *registered = _registryForPort(job, *port);
        // VLANs 3801 to 3852, both included, are treated as isolation VLANs and not as routing. A
        // port whose entry holds 3810 keeps the pvid of its row, while 11 or 3853 would be written
        // to it.
        const bool isolationVlan = registered && registered->vlanAfter >= 3801 && registered->vlanAfter <= 3852;
        // Only a verified device overrides the row. The mode is set along with the VLAN so that
        // the pair fits the planned role; a port planned as skip, or not planned, keeps its mode.
        if (registered && !isolationVlan && registered->status == ProvisioningStatus::verified) {
            row["pvid"] = registered->vlanAfter;
            if (entry && entry->role == PortPlanRole::encoder)
                row["mode"] = "access";
            else if (entry && entry->role == PortPlanRole::decoder)
                row["mode"] = "hybrid";
        }
    }
    // Must follow the loop above, because the planned table is grouped by the final pvids. If only
    // the ports could be read from the switch, the table is built from those rows.
    const QList<Json> vlanRows = vlans ? Kv735SwitchClient::vlansList(*vlans) : _plannedKv735Vlans(rows);

    Json switchRow = Json::object();
    switchRow["switchId"] = 1;
    switchRow["ipaddr"] = job.switchIp.trimmed();
    switchRow["alias"] = "Switch1";
    switchRow["model"] = SwitchModelExt::modelName(model);
    switchRow["kvId"] = exporter::kvIdOf(model);
    switchRow["portCount"] = n;
    Json options = Json::object();
    options["switchCount"] = 1;
    options["switches"] = Json::array({switchRow});
    Json portsObject = Json::object();
    portsObject["ports"] = Json::array();
    // Each row is pushed singly, since a list of Json values has to become a JSON array.
    for (const Json &row : std::as_const(rows))
        portsObject["ports"].push_back(row);
    Json vlanObject = Json::object();
    vlanObject["vlans"] = Json::array();
    for (const Json &v : vlanRows)
        vlanObject["vlans"].push_back(v);
    Json first = Json::object();
    first[fabric::kPortsPath.toStdString()] = portsObject;
    first[fabric::kVlanPath.toStdString()] = vlanObject;
    // The key "1" is the id of the single switch listed in options. Under it, ports and VLANs are
    // stored by the path constants of the fabric code, so both sides use the same keys.
    Json save = Json::object();
    save["options"] = options;
    save["1"] = first;
    return Kv735Seed{save, _kv735PortnamelistFromRows(rows, plan), Json::object()};
}

// Builds two related documents for this switch family: the mode list with routing, PoE and switch
// settings, and the name list with one item for each port. Nothing is read from the switch, so the
// PoE part holds fixed starting values.
ProvisionJobDeviceListExporter::Kv652RoutingSeed ProvisionJobDeviceListExporter::_buildKv652RoutingSeed(const ProvisionJob &job)
{
    const int c = job.portCount;
    // The VLAN comes from the registry whatever the status of the entry, with 1 for a port that
    // has none.
    auto vlanOf = [&job](int port) {
        const DeviceRegistryEntry *e = _registryForPort(job, port);
        return e ? e->vlanAfter : 1;
    };
    Json inputs = Json::array();
    Json outputs = Json::array();
    for (const PortPlanEntry &e : PortPlan::activePortPlanEntries(job.portPlan)) {
        const bool encoder = e.role == PortPlanRole::encoder;
        Json item = Json::object();
        item["portNumber"] = e.port;
        // The size before the item is added serves as its position, so inputs and outputs are each
        // counted from 0.
        item["position"] = encoder ? inputs.size() : outputs.size();
        item["vid"] = vlanOf(e.port);
        item["switchId"] = "1";
        item["type"] = encoder ? "Tx" : "Rx";
        item["inputs"] = Json::array();
        item["outputs"] = Json::array();
        if (const auto label = _installerLabel(&e))
            item["name"] = *label;
        (encoder ? inputs : outputs).push_back(item);
    }
    Json settings = Json::object();
    settings["lastViewed"] = "poe";
    settings["routingEnabled"] = true;
    settings["switchCount"] = 1;
    // The counts and arrays are copied at this point, so the loop over the plan has to be finished
    // before the settings are filled.
    settings["inputCount"] = inputs.size();
    settings["outputCount"] = outputs.size();
    settings["linkPortCount"] = 0;
    settings["inputs"] = inputs;
    settings["outputs"] = outputs;
    settings["linkPorts"] = Json::array();

    // The PoE lists hold one value for each port, so their length must equal the port count that
    // is also stored as MaxPortNo.
    auto repeated = [c](const Json &value) {
        Json list = Json::array();
        for (int i = 0; i < c; ++i)
            list.push_back(value);
        return list;
    };
    Json poe = Json::object();
    poe["port_poe_state"] = repeated(1);
    poe["port_poe_legacy_en"] = repeated(0);
    poe["port_poe_priority"] = repeated(0);
    poe["port_poe_mode"] = repeated(0);
    poe["port_poe_power_info"] = repeated(true);
    poe["port_poe_power_draw"] = repeated(false);
    poe["device_power_info"] = Json::array({0, 600000, 20000, 580000});
    poe["MaxPortNo"] = c;
    poe["SoftwareVersion"] = "01.00.07";
    poe["BoardType"] = "1";
    poe["SoftwareUpdateStatus"] = 0;
    // The record carries the switch login in its own fields; this map is
    // sent whole by the raw export and by sync, so it holds no password.
    Json switchSettings = Json::object();
    switchSettings["switchId"] = "1";
    switchSettings["switchPortCount"] = c;
    switchSettings["switchIp"] = job.switchIp.trimmed();
    switchSettings["username"] = job.switchUsername;
    switchSettings["password"] = "";
    switchSettings["inputCount"] = inputs.size();
    switchSettings["outputCount"] = outputs.size();
    switchSettings["inputs"] = inputs;
    switchSettings["outputs"] = outputs;
    switchSettings["linkPorts"] = Json::array();
    Json first = Json::object();
    first["/en/poe_summary.htm"] = poe;
    first["settings"] = switchSettings;
    Json modes = Json::object();
    modes["settings"] = settings;
    modes["1"] = first;

    Json names = Json::object();
    int tx = 0;
    int rx = 0;
    // Covers every port from 1 to the port count, also the skipped ones, so that a lookup by port
    // number finds an item.
    for (int port = 1; port <= c; ++port) {
        const PortPlanEntry *entry = exporter::firstPlanEntry(job, port);
        const PortPlanRole role = entry ? entry->role : PortPlanRole::skip;
        Json item = Json::object();
        item["switchId"] = "1";
        item["portNumber"] = port;
        // Values for an unused port: no position, no type and the port number plus 100 as its
        // name, so port 7 is named "107". Used ports replace them below.
        item["position"] = nullptr;
        item["type"] = "";
        item["name"] = QString::number(port + 100);
        item["inputs"] = Json::array();
        item["outputs"] = Json::array();
        item["poeEnabled"] = false;
        item["powerDraw"] = false;
        item["isFavorite"] = false;
        // A skipped port gets a vid only if it is registered; otherwise the key is absent. Ports
        // in use always get one, with 1 as the fallback.
        if (_registryForPort(job, port))
            item["vid"] = vlanOf(port);
        if (role != PortPlanRole::skip) {
            const bool encoder = role == PortPlanRole::encoder;
            // A reference, so that counting up changes tx or rx itself. The position is taken
            // before the increment and the default name after it: the first encoder gets position
            // 0 and "Input 1".
            int &count = encoder ? tx : rx;
            item["type"] = encoder ? "Tx" : "Rx";
            item["position"] = count;
            ++count;
            // Labelled ports are counted as well. If the first encoder has a label and the second
            // has none, the second is still called "Input 2".
            item["name"] = _installerLabel(entry).value_or((encoder ? QStringLiteral("Input ") : QStringLiteral("Output ")) +
                                                          QString::number(count));
            item["vid"] = vlanOf(port);
        }
        names[std::to_string(port)] = item;
    }
    return Kv652RoutingSeed{modes, names};
}

// Builds one unit of the AV-system record with the values of a device not yet contacted: not
// connected, and its states at 0.
Json ProvisionJobDeviceListExporter::_txRxUnit(int groupId, int id, const QString &ip, const QString &name,
                                                const QString &type)
{
    Json unit = Json::object();
    unit["ip"] = ip;
    unit["name"] = name;
    unit["connected"] = false;
    unit["id"] = id;
    unit["type"] = type;
    unit["groupId"] = groupId;
    unit["port"] = 9001;
    unit["device_state"] = 0;
    unit["device_stream_type"] = 0;
    unit["device_streaming_mode"] = 0;
    // Receivers are placed in command group 0, the id of the one group that
    // _buildIp681SaveModeList creates. Transmitters belong to no command group.
    unit["commandGroup"] = type == QStringLiteral("rx") ? Json::array({0}) : Json::array();
    return unit;
}

// Lists the verified devices as transmitters and receivers, in registry order. A device with
// neither an assigned nor a planned address is left out, and the ids stay without gaps because
// they come from the array sizes.
Json ProvisionJobDeviceListExporter::_buildIp681SaveModeList(const ProvisionJob &job)
{
    Json rx = Json::array();
    Json tx = Json::array();
    for (const DeviceRegistryEntry &e : exportableRegistry(job)) {
        const QString ip = _ipForEntry(job, e);
        if (ip.isEmpty())
            continue;
        const bool encoder = e.role == DeviceRole::encoder;
        // Falls back to the role and the switch port, for example "TX port 5".
        const QString name = _installerLabel(exporter::firstPlanEntry(job, e.port))
                                 .value_or((encoder ? QStringLiteral("TX") : QStringLiteral("RX")) +
                                           QStringLiteral(" port ") + QString::number(e.port));
        if (encoder)
            tx.push_back(_txRxUnit(e.multicastGroup.value_or(e.encoderIndex.value_or(1)), int(tx.size()) + 1, ip, name,
                                   QStringLiteral("tx")));
        else
            rx.push_back(_txRxUnit(1, int(rx.size()) + 1, ip, name, QStringLiteral("rx")));
    }
    Json group = Json::object();
    group["id"] = 0;
    group["name"] = "Group 1";
    group["color"] = "Blue";
    group["icon"] = "TV";
    // Left empty although receivers exist; they refer to the group themselves through
    // commandGroup.
    group["receivers"] = Json::array();
    Json scan = Json::object();
    scan["listenDuration"] = 5;
    scan["multicastHops"] = 2;
    scan["discovery"] = 0;
    scan["polling"] = 0;
    scan["resumePolling"] = 0;
    Json out = Json::object();
    out["rx"] = rx;
    out["tx"] = tx;
    out["groups"] = Json::array({group});
    out["scanParams"] = scan;
    out["networkControlMode"] = "telnet";
    out["lastScreen"] = "devices";
    return out;
}

// The shared importer fills in the common fields and the login, then the seed for the switch
// family is added. ports and vlans are used only for the kv735 family; without a model, or for any
// other family, the record holds only connection details.
DeviceItem ProvisionJobDeviceListExporter::buildSwitchDevice(const ProvisionJob &job, qint64 listOrder,
                                                             const std::optional<Json> &ports,
                                                             const std::optional<Json> &vlans, const ProductItem &product,
                                                             const QString &tag)
{
    scanner::ScannedHost host(job.switchIp.trimmed());
    host.tag = tag;
    host.username = job.switchUsername;
    host.password = job.switchPassword;
    DeviceItem item = scanner::DeviceListImporter::buildDeviceItem(host, listOrder, product);
    if (!job.switchModel)
        return item;
    const SwitchModel model = *job.switchModel;
    if (exporter::isKv652Family(model)) {
        // This family keeps its data in modenamelist and portnamelist. The kv735 family below also
        // uses savemodelist, which holds its port and VLAN tables.
        const Kv652RoutingSeed seed = _buildKv652RoutingSeed(job);
        item.modenamelist = toJsonText(seed.modeNameList);
        item.portnamelist = toJsonText(seed.portNameList);
    } else if (exporter::isKv735Family(model)) {
        const Kv735Seed seed = _buildKv735Seed(job, ports, vlans);
        item.savemodelist = toJsonText(seed.saveModeList);
        item.portnamelist = toJsonText(seed.portNameList);
        item.modenamelist = toJsonText(seed.modeNameList);
    }
    return item;
}

// One record stands for the whole system, so it has no login of its own. The devices are found
// inside savemodelist, each with its own address.
DeviceItem ProvisionJobDeviceListExporter::buildIp681MatrixDevice(const ProvisionJob &job, qint64 listOrder,
                                                                  const ProductItem &product, const QString &tag)
{
    DeviceItem item;
    item.id = -1;
    item.modelid = product.id;
    item.kvId = product.kvId;
    item.kvIdAlt = product.kvIdAlt;
    item.displayName = product.displayName;
    item.tag = tag;
    // Not a host but the marker that addressProblem recognises. With another value here, the
    // record would be subject to the address check.
    item.ipaddr = kDemoAddress;
    item.username = QString();
    item.password = QString();
    item.modenamelist = QString();
    item.portnamelist = QString();
    item.layoutData = QString();
    item.savemodelist = toJsonText(_buildIp681SaveModeList(job));
    item.data = product.data;
    item.listorder = listOrder;
    return item;
}

namespace exporter {

// The AV-system record's address is the marker every such record carries,
// not a host: a second system must not be refused for it.
std::optional<QString> addressProblem(const DeviceItem &item, const QList<DeviceItem> &known)
{
    if (item.ipaddr.get() == kDemoAddress)
        return std::nullopt;
    return scanner::DeviceListImporter::validateIp(item.ipaddr.get(), known);
}

// Has three outcomes: ports and VLANs with live true, ports alone with live false, or neither.
// host is taken by value because the coroutine outlasts the call expression; http and live must
// exist until the task has finished.
QCoro::Task<std::pair<std::optional<Json>, std::optional<Json>>> liveSnapshot(HttpService &http, QString host, bool *live)
{
    std::optional<Json> ports;
    std::optional<Json> vlans;
    *live = false;
    try {
        Kv735SwitchClient client(http, host, QString(), QString());
        ports = co_await client.getPorts();
        // Has its own try so that a failed VLAN read does not throw away the ports already read.
        // live is set only after both reads succeeded.
        try {
            vlans = co_await client.getVlans();
            *live = true;
        } catch (const KelzoException &) {
        }
    } catch (const KelzoException &) {
        ports.reset();
    }
    const std::pair<std::optional<Json>, std::optional<Json>> snapshot(ports, vlans);
    co_return snapshot;
}

} // namespace exporter

// job and tag are taken by value, since they are used after several waits, when the caller's
// objects may be gone; services is a reference and has to outlive the task. Checks that need no
// data come first, so a missing tag or an empty registry ends the import before anything is
// loaded.
QCoro::Task<ProvisionDeviceListImportResult> ProvisionJobDeviceListExporter::importToDeviceList(ServiceProvider &services,
                                                                                                ProvisionJob job, QString tag)
{
    tag = tag.trimmed();
    if (tag.isEmpty())
        co_return exporter::stopped(QStringLiteral("Tag is required"));
    if (exportableRegistry(job).isEmpty())
        co_return exporter::stopped(QStringLiteral("No verified devices in the registry to export"));
    ProductData &catalog = services.catalog();
    co_await catalog.getAllProduct();
    if (catalog.allProducts.isEmpty())
        co_return exporter::stopped(QStringLiteral("Product catalog not loaded"));
    DeviceData &devices = services.devices();
    co_await devices.getAllDevice();
    // A copy, so that the tag check, the list order and the address check all see the same state,
    // even if the device list is reloaded during a wait.
    const QList<DeviceItem> known = devices.allDevices;
    if (const auto problem = scanner::DeviceListImporter::validateTag(tag, known))
        co_return exporter::stopped(*problem);
    const qint64 order = DeviceListOrder::nextListOrder(known);

    // This path ends before the switch checks, because an AV-system record needs neither a switch
    // model nor a switch address.
    if (exportsIp681Matrix(job)) {
        const auto product = exporter::productOf(catalog, QString(kv627::k627));
        if (!product)
            co_return exporter::stopped(QStringLiteral("KV-IP681 (kvid 627) not found in product catalog"));
        DeviceItem item = buildIp681MatrixDevice(job, order, *product, tag);
        if (const auto problem = exporter::addressProblem(item, known))
            co_return exporter::stopped(*problem);
        const bool saved = co_await devices.insertDevice(item);
        if (!saved)
            co_return exporter::stopped(QStringLiteral("Failed to save IP681 matrix device"));
        co_return exporter::added(tag);
    }

    // From here on the record describes the switch itself, so both its model and its address are
    // required.
    if (!job.switchModel)
        co_return exporter::stopped(QStringLiteral("Select a switch model to add the switch to the device list"));
    if (job.switchIp.trimmed().isEmpty())
        co_return exporter::stopped(QStringLiteral("Switch IP is required to add the switch to the device list"));
    const SwitchModel model = *job.switchModel;
    const QString kvId = exporter::kvIdOf(model);
    const auto product = exporter::productOf(catalog, kvId);
    if (!product)
        co_return exporter::stopped(QStringLiteral("Switch product kvid %1 not found in catalog").arg(kvId));
    std::optional<Json> ports;
    std::optional<Json> vlans;
    bool live = false;
    // Only this family is read live. A failed read does not stop the import; the record is then
    // seeded from the plan.
    if (exporter::isKv735Family(model)) {
        const auto snapshot = co_await exporter::liveSnapshot(services.http(), job.switchIp.trimmed(), &live);
        ports = snapshot.first;
        vlans = snapshot.second;
    }
    DeviceItem item = buildSwitchDevice(job, order, ports, vlans, *product, tag);
    // Refuses a known address before anything is written, with the precise reason. It works on the
    // list loaded at the start, which is why the write below checks again.
    if (const auto problem = exporter::addressProblem(item, known))
        co_return exporter::stopped(*problem);
    // The switch was read meanwhile: the address is checked again at the
    // write, where another export or import may have stored it since.
    bool saved = false;
    bool storedMeanwhile = false;
    // A batch of one is used because this insert leaves out addresses that are already stored and
    // reports them as skipped. An exception counts as not saved, so the caller gets a result and
    // not an error.
    try {
        QList<DeviceItem> batch;
        batch.append(item);
        const DeviceData::BatchInsert written = devices.insertDevicesSkippingStoredAddresses(std::move(batch));
        saved = !written.stored.isEmpty();
        storedMeanwhile = !written.skipped.isEmpty();
    } catch (const std::exception &) {
        saved = false;
    }
    // Reloaded whatever the outcome, so that allDevices shows the new record, or the one that took
    // the address in the meantime.
    co_await devices.getAllDevice();
    if (storedMeanwhile) {
        const auto problem = exporter::addressProblem(item, devices.allDevices);
        // The check against the fresh list normally supplies the reason. The fixed text covers the
        // case where that check no longer finds a conflict.
        co_return exporter::stopped(problem.value_or(QStringLiteral("IP %1 was added to your device list meanwhile")
                                                         .arg(item.ipaddr.get())));
    }
    // At most one record is written, so imported and failed are each 0 or 1 and exactly one of
    // them is 1.
    ProvisionDeviceListImportResult result;
    if (saved) {
        result.imported = 1;
        result.addedTags = {tag};
    } else {
        result.failed = 1;
        result.messages.append(QStringLiteral("Failed to save switch device"));
    }
    if (exporter::isKv652Family(model))
        result.messages.append(QStringLiteral("Switch port roles and VLANs were seeded — open the device to refresh live status."));
    else if (exporter::isKv735Family(model))
        result.messages.append(live ? QStringLiteral("Switch added with live port/VLAN snapshot from hardware.")
                                    : QStringLiteral("Switch seeded from port plan — open the device once to refresh from hardware."));
    else
        result.messages.append(
            QStringLiteral("Switch added with connection info — open the device once to load port layout from hardware."));
    co_return result;
}

} // namespace kelzo::provisioning
