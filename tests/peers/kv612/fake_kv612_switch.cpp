/*
 * Answers the switch's page and edit requests from state held in memory: a role and a name per
 * port, and four route maps of which one is in force. page() turns that state into JSON and never
 * changes it, while set() checks a form and then replaces routes or port data, so the next page
 * shows the edit. Ports count from 0 in the state, the pages and the routing form, but from 1 in
 * the port list of a port edit.
 */
#include "peers/kv612/fake_kv612_switch.h"

#include <QRegularExpression>

namespace kelzo::test {

namespace {

// The port page carries a role as a script expression, not as the plain word. Any word other than
// Input or Output gives the management text.
QString roleText(const QString &word)
{
    return word == QLatin1String("Input") ? QStringLiteral("lang('hdmi','txtHdmiInput')")
           : word == QLatin1String("Output") ? QStringLiteral("lang('hdmi','txtHdmiOutput')")
                                             : QStringLiteral("lang('hdmi','txtHdmiMgmt')");
}

} // namespace

FakeKv612Switch::FakeKv612Switch(int portCount, QObject *parent) : FakeCgiSwitch(parent), m_portCount(portCount)
{
    const int half = portCount / 2;
    for (int p = 0; p < portCount; ++p) {
        // With 24 ports half is 12: ports 0 to 10 are inputs, 11 to 21 outputs, 22 and 23
        // management. With 48 it is 0 to 22, 23 to 45, and 46 and 47.
        m_roles << (p < half - 1 ? QStringLiteral("Input") : p < portCount - 2 ? QStringLiteral("Output") : QStringLiteral("Mgmt"));
        m_names << QString();
        links << (p % 3 != 0);
    }
    // All four modes exist from the start, even without routes, because page() and set() refuse a
    // mode that is not a key here.
    for (int n = 1; n <= 4; ++n)
        m_modes.insert(n, {});
}

FakeKv612Switch::Routes FakeKv612Switch::routes(int mode) const
{
    return m_modes.value(mode ? mode : m_activeMode);
}

void FakeKv612Switch::setRoutes(const Routes &routes, int mode)
{
    // Mode 0 stands for the one in force. Keep other values within 1 to 4: the index operator
    // would add a new key, which page() and set() would then accept.
    m_modes[mode ? mode : m_activeMode] = routes;
}

QString FakeKv612Switch::portName(int port) const
{
    return m_names.value(port);
}

QString FakeKv612Switch::portRole(int port) const
{
    return m_roles.value(port);
}

void FakeKv612Switch::setPortName(int port, const QString &name)
{
    // The port must exist here, whereas portName() and portRole() return an empty string for an
    // index out of range.
    m_names[port] = name;
}

Json FakeKv612Switch::vlanPage(int mode) const
{
    const Routes routes = m_modes.value(mode);
    Json inputs = Json::array(), outputs = Json::array(), modes = Json::array();
    for (int p = 0; p < m_portCount; ++p) {
        if (m_roles.at(p) == QLatin1String("Input")) {
            // The outputs of an input are a bit mask split in two words of 32: output 12 sets bit
            // 12 of outmap (4096), output 35 sets bit 3 of outmap2 (8). Management ports appear in
            // neither list.
            quint64 low = 0, high = 0;
            for (const int out : routes.value(p))
                (out < 32 ? low : high) |= quint64(1) << (out % 32);
            inputs.push_back({{"inPort", p}, {"descp", m_names.at(p)}, {"outmap", low}, {"outmap2", high}});
        } else if (m_roles.at(p) == QLatin1String("Output")) {
            outputs.push_back({{"outPort", p}, {"descp", m_names.at(p)}});
        }
    }
    for (int n = 1; n <= 4; ++n)
        modes.push_back({{"val", n}, {"name", "Mode" + std::to_string(n)}});
    // "mode" is the mode being shown and "activemode" the one in force; they differ when another
    // mode is read, as reading doesn't switch.
    return {{"data", {{"mode", mode}, {"activemode", m_activeMode}, {"inputs", inputs}, {"outputs", outputs}, {"modes", modes}}}};
}

FakeCgiSwitch::Reply FakeKv612Switch::page(const QString &cmd, const QUrlQuery &query)
{
    if (cmd == QLatin1String("port_hdmiportVlan")) {
        // Without a mode the page shows the one in force. Text that is no number becomes 0, which
        // is no stored mode, and gets 404.
        const int mode = query.hasQueryItem(QStringLiteral("mode")) ? query.queryItemValue(QStringLiteral("mode")).toInt()
                                                                    : m_activeMode;
        return m_modes.contains(mode) ? Reply{200, json(vlanPage(mode))} : Reply{404, {}};
    }
    if (cmd == QLatin1String("port_hdmiport")) {
        Json ports = Json::array();
        for (int p = 0; p < m_portCount; ++p)
            ports.push_back({{"descp", m_names.at(p)}, {"modetype", roleText(m_roles.at(p))}});
        return {200, json({{"data", {{"ports", ports}}}})};
    }
    return {404, {}};
}

FakeCgiSwitch::Reply FakeKv612Switch::set(const QString &cmd, const QMap<QString, QString> &form)
{
    const QByteArray ok = json(Json::object());
    if (cmd == QLatin1String("port_hdmiportVlanEdit")) {
        const int mode = form.value(QStringLiteral("mode")).toInt();
        if (!m_modes.contains(mode))
            return {400, {}};
        // The key holds input and output: outport3_14 set to "on" routes input 3 to output 14.
        // Fields with other values are ignored.
        static const QRegularExpression pair(QStringLiteral("^outport(\\d+)_(\\d+)$"));
        Routes routes;
        for (auto it = form.begin(); it != form.end(); ++it) {
            const auto match = pair.match(it.key());
            if (match.hasMatch() && it.value() == QLatin1String("on"))
                routes[match.captured(1).toInt()].append(match.captured(2).toInt());
        }
        // The form replaces the mode's whole map, so an input without an "on" field loses its
        // routes. Saving a mode also puts it in force.
        m_modes[mode] = routes;
        m_activeMode = mode;
        return {200, ok};
    }
    if (cmd == QLatin1String("port_hdmiportEdit")) {
        // Takes one port or a range: "P7" edits port 7 alone, "P3-P5" edits indexes 2 to 4.
        static const QRegularExpression list(QStringLiteral("^P(\\d+)(?:-P(\\d+))?$"));
        const auto match = list.match(form.value(QStringLiteral("portList")));
        const QString word = form.value(QStringLiteral("modetype"));
        if (!match.hasMatch() || !QStringList{"Input", "Output", "Mgmt"}.contains(word))
            return {400, {}};
        const int first = match.captured(1).toInt();
        const int last = match.captured(2).isEmpty() ? first : match.captured(2).toInt();
        // Checked before anything changes, so a refused edit leaves all ports as they were. A
        // number too large for int reads as 0 and is refused here too.
        if (first < 1 || last > m_portCount || first > last)
            return {400, {}};
        for (int p = first - 1; p < last; ++p) {
            m_roles[p] = word;
            // Every port of the range gets the same name; a form without "descp" clears it.
            m_names[p] = form.value(QStringLiteral("descp"));
        }
        return {200, ok};
    }
    return {404, {}};
}

} // namespace kelzo::test
