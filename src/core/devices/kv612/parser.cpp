#include "core/devices/kv612/parser.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::kv612 {

namespace {

const QString kInputRole = QStringLiteral("lang('hdmi','txtHdmiInput')");
const QString kOutputRole = QStringLiteral("lang('hdmi','txtHdmiOutput')");
const QString kMgmtRole = QStringLiteral("lang('hdmi','txtHdmiMgmt')");

using json::at;

const Json &list(const Json &from, std::initializer_list<std::string> keys)
{
    return json::arrayAt(from, keys);
}

qint64 number(const Json &value)
{
    return json::toInt(value);
}

// A port number as a page states it. One past any switch's ports reads as 0,
// so the numbers shown and sent from it stay in range.
int portNumber(const Json &value)
{
    constexpr qint64 limit = 1 << 16;
    return int(json::toIntIn(value, -limit, limit, 0));
}

QString text(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

PortRole roleOf(const Json &entry)
{
    const QString type = text(at(entry, {"modetype"}));
    return type == kInputRole ? PortRole::input : type == kOutputRole ? PortRole::output : PortRole::management;
}

QString roleText(PortRole role)
{
    return role == PortRole::input ? kInputRole : role == PortRole::output ? kOutputRole : kMgmtRole;
}

QString display(int port, const QString &name)
{
    return name.isEmpty() ? QStringLiteral("P%1").arg(port + 1) : name;
}

void sortBy(Json &entries, const char *key)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [key](const Json &a, const Json &b) { return number(at(a, {key})) < number(at(b, {key})); });
}

std::string k(const QString &path)
{
    return path.toStdString();
}

// The entries whose `key` is not `value`.
Json without(const Json &entries, const char *key, const Json &value)
{
    Json kept = Json::array();
    for (const Json &entry : entries) {
        if (at(entry, {key}) != value)
            kept.push_back(entry);
    }
    return kept;
}

// The member `key` of `parent` as an object or a list, made one (`parent`
// an object too) where a reply left something else: a page is written
// whatever shape the switch sent it in.
Json &objectMember(Json &parent, const char *key)
{
    if (!parent.is_object())
        parent = Json::object();
    Json &member = parent[key];
    if (!member.is_object())
        member = Json::object();
    return member;
}

Json &listMember(Json &parent, const char *key)
{
    if (!parent.is_object())
        parent = Json::object();
    Json &member = parent[key];
    if (!member.is_array())
        member = Json::array();
    return member;
}

// Lists `port` among a VLAN page's inputs or outputs as its role says (in
// neither for another role), keeping both lists in port order.
void listPortByRole(Json &data, Json inputs, Json outputs, int port, const Json &name, PortRole role)
{
    if (role == PortRole::input)
        inputs.push_back({{"inPort", port}, {"descp", name}, {"outmap", 0}, {"outmap2", 0}});
    else if (role == PortRole::output)
        outputs.push_back({{"outPort", port}, {"descp", name}, {"input", nullptr}});
    sortBy(inputs, "inPort");
    sortBy(outputs, "outPort");
    data["inputs"] = std::move(inputs);
    data["outputs"] = std::move(outputs);
}

} // namespace

QString modePath(int mode)
{
    return kVlanPath + QStringLiteral("&mode=%1").arg(mode);
}

const QStringList &pollPaths()
{
    static const QStringList paths{kAccountPath, kPanelPath, kPortPath, kVlanPath,
                                   modePath(1), modePath(2), modePath(3), modePath(4)};
    return paths;
}

QString roleWord(PortRole role)
{
    return role == PortRole::input ? QStringLiteral("Input")
                                   : role == PortRole::output ? QStringLiteral("Output") : QStringLiteral("Mgmt");
}

std::optional<PortRole> roleFromWord(const QString &word)
{
    for (const PortRole role : {PortRole::input, PortRole::output, PortRole::management}) {
        if (word == roleWord(role))
            return role;
    }
    return std::nullopt;
}

Json Pages::defaults(int portCount)
{
    const int half = portCount / 2;
    Json inputs = Json::array(), outputs = Json::array(), names = Json::array(), panel = Json::array(),
         modes = Json::array();
    for (int p = 0; p < portCount; ++p) {
        const PortRole role = p < half - 1 ? PortRole::input : p < portCount - 2 ? PortRole::output : PortRole::management;
        names.push_back({{"descp", ""}, {"modetype", roleText(role)}});
        // No link state until the switch tells it.
        panel.push_back({{"autoNego", true}});
        const std::string name = "P" + std::to_string(p + 1);
        if (role == PortRole::input)
            inputs.push_back({{"inPort", p}, {"descp", name}, {"outmap", 0}, {"outmap2", 0}});
        else if (role == PortRole::output)
            outputs.push_back({{"outPort", p}, {"descp", name}, {"input", nullptr}});
    }
    for (int n = 1; n <= kModeCount; ++n)
        modes.push_back({{"val", n}, {"name", "mode" + std::to_string(n)}});
    const Json vlan = {{"data",
                        {{"mode", 1}, {"activemode", 1}, {"inputs", inputs}, {"outputs", outputs}, {"modes", modes}}}};
    Json settings = {{"options",
                      {{"showAll", false},
                       {"filterMode", "All"},
                       {"privilege", "user"},
                       {"modeNames", Json::array({"mode1", "mode2", "mode3", "mode4"})}}}};
    settings[k(kVlanPath)] = vlan;
    for (int n = 1; n <= kModeCount; ++n)
        settings[k(modePath(n))] = vlan;
    settings[k(kPortPath)] = {{"data", {{"ports", names}}}};
    settings[k(kPanelPath)] = {{"data", {{"ports", panel}}}};
    const Json users = Json::array({Json{{"user", "admin"}, {"priv", 15}}, Json{{"user", "user"}, {"priv", 1}}});
    settings[k(kAccountPath)] = {{"data", {{"users", users}}}};
    return settings;
}

Json Pages::fromRecord(const QString &stored, int portCount)
{
    Json read;
    try {
        if (!stored.isEmpty() && stored != QLatin1String("null"))
            read = jsonDecode(stored);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("The stored switch state is unreadable: ") + QString::fromUtf8(error.what());
    }
    const bool usable = read.is_object() && read.contains(k(kVlanPath)) && read.contains(k(kPortPath))
                        && read.contains("options");
    return usable ? read : defaults(portCount);
}

std::optional<QByteArray> Pages::pageText(const QString &path) const
{
    const auto found = m_s.find(k(path));
    if (found == m_s.end() || !found->is_object())
        return std::nullopt;
    return jsonEncode(*found).toUtf8();
}

Json Pages::decode(const QByteArray &body)
{
    const QByteArray trimmed = body.trimmed();
    Json decoded;
    try {
        decoded = parseJson(trimmed);
    } catch (const std::exception &) {
        // Some switches cut the last brace off a reply.
        QString repaired = QString::fromUtf8(trimmed);
        if (repaired.count(u'{') != repaired.count(u'}'))
            repaired += u'}';
        decoded = jsonDecode(repaired);
    }
    if (!decoded.is_object())
        throw KelzoException(QStringLiteral("The reply is not a JSON object"));
    return decoded;
}

Json &Pages::page(const QString &path) const
{
    return m_s[k(path)];
}

QString Pages::privilegeFor(const QString &user) const
{
    QString mode;
    const Json &users = list(m_s, {k(kAccountPath), "data", "users"});
    for (const Json &entry : users) {
        const QString name = text(at(entry, {"user"}));
        if (name == QLatin1String("adminSingleAccount") || name == QLatin1String("adminMultiAccount")
            || name == QLatin1String("userCustomAccount"))
            mode = name;
    }
    bool admin = false;
    if (mode == QLatin1String("adminSingleAccount")) {
        admin = user == QLatin1String("admin");
    } else if (mode == QLatin1String("adminMultiAccount")) {
        admin = user == QLatin1String("admin") || user.endsWith(QLatin1String("_admin"));
    } else {
        for (const Json &entry : users) {
            if (text(at(entry, {"user"})) == user) {
                admin = number(at(entry, {"priv"})) == 15;
                break;
            }
        }
    }
    return admin ? QStringLiteral("admin") : QStringLiteral("user");
}

QString Pages::privilege() const
{
    return text(at(m_s, {"options", "privilege"}));
}

void Pages::setPrivilege(const QString &privilege)
{
    m_s["options"]["privilege"] = privilege;
    // A plain user always works in the first mode.
    if (privilege == QLatin1String("user")) {
        QStringList names = aliases();
        names[0] = QStringLiteral("Custom");
        setAliases(names);
    }
}

MatrixViewOptions Pages::viewOptions() const
{
    MatrixViewOptions options;
    options.showAll = at(m_s, {"options", "showAll"}) == Json(true);
    const QString filter = text(at(m_s, {"options", "filterMode"}));
    if (filter == QLatin1String("Input"))
        options.statusFilter = PortRole::input;
    else if (filter == QLatin1String("Output"))
        options.statusFilter = PortRole::output;
    else if (filter == QLatin1String("Mgmt"))
        options.statusFilter = PortRole::management;
    return options;
}

void Pages::setViewOptions(const MatrixViewOptions &options)
{
    m_s["options"]["showAll"] = options.showAll;
    m_s["options"]["filterMode"] = options.statusFilter ? roleWord(*options.statusFilter) : QStringLiteral("All");
}

QStringList Pages::aliases() const
{
    QStringList names;
    const Json &stored = list(m_s, {"options", "modeNames"});
    for (int i = 0; i < kModeCount; ++i)
        names << (i < int(stored.size()) ? text(stored[size_t(i)]) : QStringLiteral("mode%1").arg(i + 1));
    return names;
}

void Pages::setAliases(const QStringList &aliases)
{
    m_s["options"]["modeNames"] = aliases;
}

QList<QPair<int, QString>> Pages::switchModes() const
{
    QList<QPair<int, QString>> modes;
    for (const Json &entry : list(m_s, {k(kVlanPath), "data", "modes"}))
        modes.append({int(number(at(entry, {"val"}))), text(at(entry, {"name"}))});
    return modes;
}

int Pages::activeMode() const
{
    return int(number(at(m_s, {k(kVlanPath), "data", "activemode"})));
}

Feeds Pages::feeds() const
{
    // The second mask (ports 32 and up) exists only on switches of more than 24 ports.
    const bool wide = list(m_s, {k(kPortPath), "data", "ports"}).size() > 24;
    Feeds feeds;
    for (const Json &input : list(m_s, {k(kVlanPath), "data", "inputs"})) {
        const int in = portNumber(at(input, {"inPort"}));
        const quint64 low = quint64(number(at(input, {"outmap"})));
        const quint64 high = wide ? quint64(number(at(input, {"outmap2"}))) : 0;
        for (int bit = 0; bit < 32; ++bit) {
            if (low & (quint64(1) << bit))
                feeds[bit] = in;
            if (high & (quint64(1) << bit))
                feeds[32 + bit] = in;
        }
    }
    return feeds;
}

QList<int> Pages::outputs() const
{
    QList<int> ports;
    for (const Json &output : list(m_s, {k(kVlanPath), "data", "outputs"}))
        ports << portNumber(at(output, {"outPort"}));
    std::sort(ports.begin(), ports.end());
    return ports;
}

void Pages::setRoutes(const Feeds &feeds, int mode, int portCount)
{
    Json &data = objectMember(page(kVlanPath), "data");
    for (Json &input : listMember(data, "inputs")) {
        if (!input.is_object())
            continue;
        const int in = portNumber(at(input, {"inPort"}));
        qint64 low = 0, high = 0;
        for (auto it = feeds.begin(); it != feeds.end(); ++it) {
            if (it.value() != in)
                continue;
            if (it.key() < 32)
                low |= qint64(1) << it.key();
            else if (portCount > 24 && it.key() < 64)
                high |= qint64(1) << (it.key() - 32);
        }
        input["outmap"] = low;
        input["outmap2"] = high;
    }
    for (Json &output : listMember(data, "outputs")) {
        if (!output.is_object())
            continue;
        const int out = portNumber(at(output, {"outPort"}));
        output["input"] = feeds.contains(out) ? Json(feeds.value(out)) : Json(nullptr);
    }
    data["activemode"] = mode;
    page(modePath(mode)) = page(kVlanPath);
}

bool Pages::recall(int mode)
{
    const Json stored = page(modePath(mode));
    if (!at(stored, {"data"}).is_object())
        return false;
    page(kVlanPath) = stored;
    page(kVlanPath)["data"]["activemode"] = mode;
    return true;
}

bool Pages::setRole(int port, PortRole role, const QString &name)
{
    if (port < 0 || port >= int(list(m_s, {k(kPortPath), "data", "ports"}).size()))
        return false;
    listMember(objectMember(page(kPortPath), "data"), "ports")[size_t(port)] = {{"descp", name},
                                                                               {"modetype", roleText(role)}};
    Json &data = objectMember(page(kVlanPath), "data");
    listPortByRole(data, without(list(data, {"inputs"}), "inPort", port), without(list(data, {"outputs"}), "outPort", port),
                   port, name, role);
    return true;
}

void Pages::resetRoles(int portCount)
{
    const Json fresh = defaults(portCount);
    const Json &data = fresh.at(k(kVlanPath)).at("data");
    for (const QString &path : {kVlanPath, modePath(1), modePath(2), modePath(3), modePath(4)}) {
        objectMember(page(path), "data")["inputs"] = data.at("inputs");
        objectMember(page(path), "data")["outputs"] = data.at("outputs");
    }
    page(kPortPath) = fresh.at(k(kPortPath));
}

void Pages::setRoles(int first, int last, PortRole role)
{
    Json &names = listMember(objectMember(page(kPortPath), "data"), "ports");
    for (const QString &path : {kVlanPath, modePath(1), modePath(2), modePath(3), modePath(4)}) {
        Json &data = objectMember(page(path), "data");
        for (int port = first; port <= last && port < int(names.size()); ++port)
            listPortByRole(data, without(list(data, {"inputs"}), "inPort", port),
                           without(list(data, {"outputs"}), "outPort", port), port, "P" + std::to_string(port + 1), role);
    }
    for (int port = std::max(first, 0); port <= last && port < int(names.size()); ++port)
        names[size_t(port)] = {{"descp", ""}, {"modetype", roleText(role)}};
}

QList<DeviceAccount> Pages::accounts() const
{
    QList<DeviceAccount> accounts;
    for (const Json &entry : list(m_s, {k(kAccountPath), "data", "users"}))
        accounts.append({text(at(entry, {"user"})), int(number(at(entry, {"priv"})))});
    return accounts;
}

void Pages::addAccount(const QString &name, int privilege)
{
    listMember(objectMember(page(kAccountPath), "data"), "users").push_back({{"user", name}, {"priv", privilege}});
}

void Pages::removeAccount(const QString &name)
{
    const Json kept = without(list(m_s, {k(kAccountPath), "data", "users"}), "user", name);
    objectMember(page(kAccountPath), "data")["users"] = kept;
}

void Pages::setAccountPrivilege(const QString &name, int privilege)
{
    for (Json &entry : listMember(objectMember(page(kAccountPath), "data"), "users")) {
        if (text(at(entry, {"user"})) == name)
            entry["priv"] = privilege;
    }
}

MatrixState Pages::state(int portCount, const MatrixViewOptions &options) const
{
    Q_UNUSED(portCount);
    const Json &names = list(m_s, {k(kPortPath), "data", "ports"});
    const Json &panel = list(m_s, {k(kPanelPath), "data", "ports"});
    const auto nameOf = [&names](int port) {
        return port >= 0 && port < int(names.size()) ? text(at(names[size_t(port)], {"descp"})) : QString();
    };
    const auto linkOf = [&panel](int port) {
        const Json up = port >= 0 && port < int(panel.size()) ? at(panel[size_t(port)], {"linkup"}) : Json();
        return up.is_boolean() ? (up.get<bool>() ? LinkState::up : LinkState::down) : LinkState::unknown;
    };
    const Feeds feeds = this->feeds();
    MatrixState state;

    Json inputs = list(m_s, {k(kVlanPath), "data", "inputs"});
    Json outputs = list(m_s, {k(kVlanPath), "data", "outputs"});
    sortBy(inputs, "inPort");
    sortBy(outputs, "outPort");
    QMap<int, QString> outputNames;
    for (const Json &entry : outputs) {
        const int port = portNumber(at(entry, {"outPort"}));
        outputNames.insert(port, display(port, text(at(entry, {"descp"}))));
    }
    for (const Json &entry : inputs) {
        MatrixPort port;
        port.role = PortRole::input;
        port.port = portNumber(at(entry, {"inPort"}));
        port.name = nameOf(port.port);
        for (auto it = outputNames.begin(); it != outputNames.end(); ++it) {
            if (feeds.value(it.key(), -1) == port.port)
                port.connected << it.value();
        }
        port.link = linkOf(port.port);
        port.shown = options.showAll || port.link == LinkState::up;
        state.inputs << port;
    }
    for (const Json &entry : outputs) {
        MatrixPort port;
        port.role = PortRole::output;
        port.port = portNumber(at(entry, {"outPort"}));
        port.name = text(at(entry, {"descp"}));
        port.feed = feeds.value(port.port, -1);
        if (port.feed >= 0)
            port.connected << display(port.feed, nameOf(port.feed));
        port.link = linkOf(port.port);
        port.shown = options.showAll || port.link == LinkState::up;
        state.outputs << port;
    }
    for (int p = 0; p < int(names.size()); ++p) {
        MatrixPort port;
        port.role = roleOf(names[size_t(p)]);
        port.port = p;
        port.name = nameOf(p);
        port.link = linkOf(p);
        const auto listed = [p](const PortList &ports) {
            return std::find_if(ports.begin(), ports.end(), [p](const MatrixPort &e) { return e.port == p; });
        };
        if (auto in = listed(state.inputs); in != state.inputs.end()) {
            port.connected = in->connected;
        } else if (auto out = listed(state.outputs); out != state.outputs.end()) {
            port.connected = out->connected;
            port.feed = out->feed;
        }
        port.shown = (options.showAll || port.link == LinkState::up)
                     && (!options.statusFilter || *options.statusFilter == port.role);
        state.ports << port;
    }

    const QStringList aliases = this->aliases();
    for (int n = 1; n <= kModeCount; ++n)
        state.presets.presets.append({n, aliases.at(n - 1)});
    state.presets.active = activeMode();
    state.admin = privilege() == QLatin1String("admin");
    return state;
}

QByteArray routingBody(int mode, const Feeds &feeds, const QList<int> &outputs)
{
    QByteArray body = "_ds=1&mode=" + QByteArray::number(mode);
    for (const int output : outputs) {
        if (feeds.contains(output))
            body += "&outport" + QByteArray::number(feeds.value(output)) + '_' + QByteArray::number(output) + "=on";
    }
    return body + "&_de=1";
}

} // namespace kelzo::kv612
