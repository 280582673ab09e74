/*
 * Answers the switch's CGI commands from JSON held in memory: page() serves the reads and set()
 * takes the posts, while the public setters change the same state without a request. Live routing
 * is held twice, as bit masks in m_inputs and as the feeding input in m_outputs, and setRoutes()
 * rewrites both together. Each preset is a full copy of those two lists from the moment it was
 * stored, so later port or route changes do not reach it.
 */
#include "peers/kv719/fake_kv719_switch.h"

namespace kelzo::test {

namespace {

// Served as a port's modetype and compared as a whole when a port is sorted into a list. A port
// post names the role with a plain word instead, which set() maps to one of these.
const QString kInput = QStringLiteral("lang('hdmi','txtHdmiInput')");
const QString kOutput = QStringLiteral("lang('hdmi','txtHdmiOutput')");
const QString kMgmt = QStringLiteral("lang('hdmi','txtHdmiMgmt')");

} // namespace

// With 24 ports half is 12, so ports 0 to 10 become inputs, 11 to 21 outputs, and 22 and 23
// management. Management ports appear in m_ports only; that array is indexed by port number, while
// the other two must be searched by inPort or outPort.
FakeKv719Switch::FakeKv719Switch(int portCount, QObject *parent) : FakeCgiSwitch(parent), m_portCount(portCount)
{
    const int half = portCount / 2;
    m_inputs = Json::array();
    m_outputs = Json::array();
    m_ports = Json::array();
    for (int i = 0; i < portCount; ++i) {
        const QString role = i < half - 1 ? kInput : (i < portCount - 2 ? kOutput : kMgmt);
        m_ports.push_back({{"descp", ""}, {"modetype", role}});
        if (role == kInput)
            m_inputs.push_back({{"inPort", i}, {"descp", ""}, {"outmap", 0}, {"outmap2", 0}});
        else if (role == kOutput)
            m_outputs.push_back({{"outPort", i}, {"descp", ""}, {"input", nullptr}});
        links.append(i % 3 != 0);
    }
    m_presetNames = Json::array();
    m_presets = Json::object();
    for (int n = 1; n <= 9; ++n) {
        m_presetNames.push_back(n == 9 ? QStringLiteral("Current") : QStringLiteral("Preset%1").arg(n));
        // Runs after the port loop because it copies the finished lists. Presets are keyed by
        // their number as text, whereas the name of preset n sits at index n - 1.
        m_presets[std::to_string(n)] = {{"inputs", m_inputs}, {"outputs", m_outputs}};
    }
}

Json FakeKv719Switch::vlanData() const
{
    Json presets = Json::array();
    for (int n = 1; n <= 9; ++n)
        presets.push_back({{"val", n}, {"name", m_presetNames.at(n - 1)}});
    return {{"activemode", m_activeMode}, {"inputs", m_inputs}, {"outputs", m_outputs}, {"presets", presets}};
}

FakeKv719Switch::Reply FakeKv719Switch::page(const QString &cmd, const QUrlQuery &query)
{
    if (cmd == QLatin1String("hdmi_hdmiportVlan"))
        return {200, json({{"data", vlanData()}})};
    if (cmd == QLatin1String("hdmi_hdmiport"))
        return {200, json({{"data", {{"ports", m_ports}}}})};
    if (cmd == QLatin1String("hdmi_hdmiPresets")) {
        const std::string n = query.queryItemValue(QStringLiteral("selPreset")).toStdString();
        // Tested before std::stoi, which throws on text that is no number; keys are written with
        // std::to_string, so one that is found converts.
        if (!m_presets.contains(n))
            return {404, {}};
        Json data = m_presets.at(n);
        data["activemode"] = std::stoi(n);
        return {200, json({{"data", data}})};
    }
    return {404, {}};
}

// A key reads "outport", input, "_", output: "outport3_14" with the value "on" routes input 3 to
// output 14. The form stands for the whole matrix, so a route it leaves out is dropped.
void FakeKv719Switch::applyRoutes(const QMap<QString, QString> &form)
{
    QMap<int, QList<int>> routes;
    for (auto it = form.begin(); it != form.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("outport")) || it.value() != QLatin1String("on"))
            continue;
        const QStringList numbers = it.key().mid(7).split(u'_');
        if (numbers.size() == 2)
            routes[numbers.at(0).toInt()].append(numbers.at(1).toInt());
    }
    setRoutes(routes);
    m_activeMode = form.value(QStringLiteral("mode")).toInt();
    // A missing or unreadable mode gives 0, which changes the live routes but stores no preset.
    // The copy has to follow setRoutes() to hold the new routes.
    if (m_activeMode >= 1 && m_activeMode <= 9)
        m_presets[std::to_string(m_activeMode)] = {{"inputs", m_inputs}, {"outputs", m_outputs}};
}

// Inputs absent from the map get zero masks. Outputs are cleared first because the loop writes
// only the routed ones. If two inputs name the same output, both keep its bit, but the output
// reports the one that comes later in m_inputs.
void FakeKv719Switch::setRoutes(const QMap<int, QList<int>> &routes)
{
    for (Json &output : m_outputs)
        output["input"] = nullptr;
    for (Json &input : m_inputs) {
        const int inPort = input.at("inPort").get<int>();
        quint64 low = 0, high = 0;
        for (const int out : routes.value(inPort)) {
            // Output 14 sets bit 14 of outmap (16384); output 34 sets bit 2 of outmap2 (4).
            if (out < 32)
                low |= quint64(1) << out;
            else
                high |= quint64(1) << (out - 32);
            for (Json &output : m_outputs) {
                if (output.at("outPort").get<int>() == out)
                    output["input"] = inPort;
            }
        }
        input["outmap"] = low;
        input["outmap2"] = high;
    }
}

void FakeKv719Switch::storePreset(int preset, const QMap<int, QList<int>> &routes)
{
    // setRoutes() works on the live lists only, so they are set aside, rewritten, copied into the
    // preset and put back. The active mode stays as it was.
    const Json inputs = m_inputs, outputs = m_outputs;
    setRoutes(routes);
    m_presets[std::to_string(preset)] = {{"inputs", m_inputs}, {"outputs", m_outputs}};
    m_inputs = inputs;
    m_outputs = outputs;
}

// Reads the masks back in ascending order: bit 2 of outmap2 is output 34. A port that is not an
// input gives an empty list.
QList<int> FakeKv719Switch::outputsOf(int inPort) const
{
    QList<int> outs;
    for (const Json &input : m_inputs) {
        if (input.at("inPort").get<int>() != inPort)
            continue;
        const quint64 low = input.at("outmap").get<quint64>(), high = input.value("outmap2", quint64(0));
        for (int b = 0; b < 32; ++b) {
            if (low & (quint64(1) << b))
                outs << b;
        }
        for (int b = 0; b < 32; ++b) {
            if (high & (quint64(1) << b))
                outs << 32 + b;
        }
    }
    return outs;
}

QString FakeKv719Switch::portName(int port) const
{
    return QString::fromStdString(m_ports.at(port).at("descp").get<std::string>());
}

QString FakeKv719Switch::portRole(int port) const
{
    return QString::fromStdString(m_ports.at(port).at("modetype").get<std::string>());
}

QString FakeKv719Switch::presetName(int preset) const
{
    return QString::fromStdString(m_presetNames.at(preset - 1).get<std::string>());
}

void FakeKv719Switch::setPortName(int port, const QString &name)
{
    m_ports[port]["descp"] = name.toStdString();
    // A port is in at most one of these lists, and a management port in neither, so its name then
    // changes in m_ports alone.
    for (Json &e : m_inputs)
        if (e.at("inPort").get<int>() == port)
            e["descp"] = name.toStdString();
    for (Json &e : m_outputs)
        if (e.at("outPort").get<int>() == port)
            e["descp"] = name.toStdString();
}

FakeKv719Switch::Reply FakeKv719Switch::set(const QString &cmd, const QMap<QString, QString> &form)
{
    if (cmd == QLatin1String("hdmi_hdmiportVlanEdit")) {
        applyRoutes(form);
    } else if (cmd == QLatin1String("hdmi_hdmiportEdit")) {
        // Drops a two-character prefix and counts from 0, so "GE5" is port 4. Text without a
        // number ends as -1 and is refused.
        const int port = form.value(QStringLiteral("portList")).mid(2).toInt() - 1;
        if (port < 0 || port >= m_portCount)
            return {400, {}};
        const QString word = form.value(QStringLiteral("modetype"));
        const QString role = word == QLatin1String("Input") ? kInput : word == QLatin1String("Output") ? kOutput : kMgmt;
        const QString name = form.value(QStringLiteral("descp"));
        m_ports[port] = {{"descp", name}, {"modetype", role}};
        // The port leaves whichever list held it and joins the end of the one for its new role,
        // with no routes. List order therefore stops following port numbers.
        Json inputs = Json::array(), outputs = Json::array();
        for (const Json &e : m_inputs) {
            if (e.at("inPort").get<int>() != port)
                inputs.push_back(e);
        }
        for (const Json &e : m_outputs) {
            if (e.at("outPort").get<int>() != port)
                outputs.push_back(e);
        }
        if (role == kInput)
            inputs.push_back({{"inPort", port}, {"descp", name}, {"outmap", 0}, {"outmap2", 0}});
        else if (role == kOutput)
            outputs.push_back({{"outPort", port}, {"descp", name}, {"input", nullptr}});
        m_inputs = inputs;
        m_outputs = outputs;
    } else if (cmd == QLatin1String("hdmi_hdmiPresetRename")) {
        const int n = form.value(QStringLiteral("selPreset")).toInt();
        if (n < 1 || n > 9)
            return {400, {}};
        m_presetNames[n - 1] = form.value(QStringLiteral("presetRename"));
    } else {
        return {404, {}};
    }
    return {200, json(Json::object())};
}

} // namespace kelzo::test
