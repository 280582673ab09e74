/*
 * Converts between three forms of the same data: the "&"-separated reply text, the flat status map
 * and the nested port map, and builds the request paths. The reply counts inputs from 0, the maps
 * and paths from 1. In the status, "i3" is the input that feeds output 3, while "i3name" is the
 * name of input 3. Device stores the parsed status and uses the two write functions to keep it and
 * the port map in step.
 */
#include "core/devices/kv634/parser.h"

#include <QStringList>
#include <QUrl>

namespace kelzo::kv634 {

namespace {

// This is the order of the first six reply fields; parseStatusReply and statusReplyText both rely
// on it.
const char *const kNetworkKeys[] = {"mac", "ipaddr", "netmask", "gateway", "name", "dhcp"};

std::string key(const char *stem, int n, const char *tail = "")
{
    return stem + std::to_string(n) + tail;
}

// A status map with every key in the order the matrix reports them.
Json emptyStatus()
{
    Json status = Json::object();
    for (const char *k : kNetworkKeys)
        status[k] = "";
    for (int n = 1; n <= kPorts; ++n)
        status[key("o", n)] = "";
    for (int n = 1; n <= kPorts; ++n)
        status[key("i", n)] = "";
    for (int n = 1; n <= kPorts; ++n)
        status[key("o", n, "name")] = "";
    for (int n = 1; n <= kPorts; ++n)
        status[key("i", n, "name")] = "";
    return status;
}

QString textOf(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString();
}

// Replaces a side or port that is missing or of another type with an empty object, so callers can
// assign fields at once. The reference points into ports.
Json &entry(Json &ports, const char *side, int n)
{
    Json &map = ports[side];
    if (!map.is_object())
        map = Json::object();
    Json &e = map[std::to_string(n)];
    if (!e.is_object())
        e = Json::object();
    return e;
}

} // namespace

// The shift comes first, then each UTF-16 unit as a decimal number: its code plus the shift minus
// its index, which starts again at 0 for the password. User "ab", password "c" and shift 3 give
// 97+3-0, 98+3-1 and 99+3-0, so the text is "3100100,102".
QString credentialText(const QString &user, const QString &password, int shift)
{
    QString text = QString::number(shift);
    const auto shifted = [&text, shift](const QString &value) {
        for (int i = 0; i < value.size(); ++i)
            text += QString::number(int(value.at(i).unicode()) + shift - i);
    };
    shifted(user);
    text += QLatin1Char(',');
    shifted(password);
    return text;
}

// Fields 0 to 5 are the network values, 6 to 13 "o1" to "o8", 14 to 21 the routing, 22 the input
// names and 23 the output names. Further fields are ignored; a missing one, a short name list or a
// routing field that is no number refuses the whole reply.
std::optional<Json> parseStatusReply(const QString &body)
{
    const QStringList fields = body.trimmed().split(QLatin1Char('&'));
    if (fields.size() < 24)
        return std::nullopt;
    const QStringList inputNames = fields.at(22).split(QLatin1Char('.'));
    const QStringList outputNames = fields.at(23).split(QLatin1Char('.'));
    if (inputNames.size() < kPorts || outputNames.size() < kPorts)
        return std::nullopt;
    Json status = emptyStatus();
    for (int f = 0; f < 6; ++f)
        status[kNetworkKeys[f]] = fields.at(f);
    for (int n = 1; n <= kPorts; ++n) {
        status[key("o", n)] = fields.at(5 + n);
        bool number = false;
        const int input = fields.at(13 + n).trimmed().toInt(&number);
        if (!number)
            return std::nullopt;
        // Field "4" becomes input "5". The sum is made in 64 bits, so the largest int does not
        // overflow. The range is not limited here; derive shows an input above 8 as -1.
        status[key("i", n)] = QString::number(qint64(input) + 1);
        status[key("o", n, "name")] = outputNames.at(n - 1);
        status[key("i", n, "name")] = inputNames.at(n - 1);
    }
    return status;
}

// Mirrors parseStatusReply, so its field order and the step from input "5" back to "4" must change
// together with it.
QString statusReplyText(const Json &status)
{
    QStringList fields;
    for (const char *k : kNetworkKeys)
        fields << textOf(status.value(k, Json()));
    for (int n = 1; n <= kPorts; ++n)
        fields << textOf(status.value(key("o", n), Json()));
    for (int n = 1; n <= kPorts; ++n)
        fields << QString::number(textOf(status.value(key("i", n), Json())).toInt() - 1);
    QStringList inputs, outputs;
    for (int n = 1; n <= kPorts; ++n) {
        inputs << textOf(status.value(key("i", n, "name"), Json()));
        outputs << textOf(status.value(key("o", n, "name"), Json()));
    }
    fields << inputs.join(QLatin1Char('.')) << outputs.join(QLatin1Char('.'));
    return fields.join(QLatin1Char('&'));
}

Json sampleStatus()
{
    Json status = emptyStatus();
    status["mac"] = "ID=00:1C:91:00:06:34";
    status["ipaddr"] = "999.999.999.999";
    status["netmask"] = "255.255.255.0";
    status["gateway"] = "192.168.1.1";
    status["name"] = "8*8HDMI2.0Matrix";
    status["dhcp"] = "0";
    for (int n = 1; n <= kPorts; ++n) {
        status[key("o", n)] = "3010001";
        status[key("i", n)] = std::to_string(n);
        status[key("o", n, "name")] = "Out" + std::to_string(n);
        status[key("i", n, "name")] = "In" + std::to_string(n);
    }
    return status;
}

Json defaultPorts()
{
    Json ports = {{"outputs", Json::object()}, {"inputs", Json::object()}};
    for (int n = 1; n <= kPorts; ++n) {
        const std::string number = std::to_string(n);
        ports["outputs"][number] = {{"position", number}, {"name", "Output" + number}, {"in", number}};
        ports["inputs"][number] = {{"position", number}, {"name", "Input" + number}, {"out", Json::array({number})}};
    }
    return ports;
}

// Updates the entries in place, so other keys in them stay. The outputs must be complete before
// the second loop, which collects each input's "out" list from their "in" values: with outputs 1
// and 4 on input 2, input 2 gets ["1", "4"].
void writeStatusIntoPorts(const Json &status, Json &ports)
{
    if (!ports.is_object())
        ports = Json::object();
    for (int n = 1; n <= kPorts; ++n) {
        Json &output = entry(ports, "outputs", n);
        output["position"] = std::to_string(n);
        output["name"] = textOf(status.value(key("o", n, "name"), Json()));
        output["in"] = textOf(status.value(key("i", n), Json()));
        Json &input = entry(ports, "inputs", n);
        input["position"] = std::to_string(n);
        input["name"] = textOf(status.value(key("i", n, "name"), Json()));
    }
    for (int j = 1; j <= kPorts; ++j) {
        Json out = Json::array();
        for (int n = 1; n <= kPorts; ++n)
            if (textOf(ports["outputs"][std::to_string(n)].value("in", Json())) == QString::number(j))
                out.push_back(std::to_string(n));
        entry(ports, "inputs", j)["out"] = out;
    }
}

// An output without an input falls back to the input of its own number. A port without a "name"
// key leaves the name already in the status, so callers pass a filled status.
void writePortsIntoStatus(const Json &ports, Json &status)
{
    const Json outputs = ports.value("outputs", Json::object());
    const Json inputs = ports.value("inputs", Json::object());
    for (int n = 1; n <= kPorts; ++n) {
        const Json output = outputs.value(std::to_string(n), Json::object());
        const QString in = output.is_object() ? textOf(output.value("in", Json())) : QString();
        status[key("i", n)] = in.isEmpty() ? QString::number(n) : in;
        if (output.is_object() && output.contains("name"))
            status[key("o", n, "name")] = textOf(output["name"]);
        const Json input = inputs.value(std::to_string(n), Json::object());
        if (input.is_object() && input.contains("name"))
            status[key("i", n, "name")] = textOf(input["name"]);
    }
}

// Asks for what routing and naming need: eight numeric inputs and all sixteen name keys. Network
// fields and "o1" to "o8" may be missing, and the range of the inputs is not tested.
bool isStatusMap(const Json &status)
{
    if (!status.is_object())
        return false;
    for (int n = 1; n <= kPorts; ++n) {
        bool number = false;
        textOf(status.value(key("i", n), Json())).toInt(&number);
        if (!number || !status.contains(key("o", n, "name")) || !status.contains(key("i", n, "name")))
            return false;
    }
    return true;
}

// Output 3 on input 5 gives "/@PORT3=5.0".
QString routePath(int output, int input)
{
    return QStringLiteral("/@PORT%1=%2.0").arg(output).arg(input);
}

QString routeAllPath(int input)
{
    return QStringLiteral("/@PORTAll=%1.0").arg(input);
}

// The name is encoded so that characters with a meaning in a URL arrive as text: slot 9 and "A/B"
// give "/MdyBtn?9=A%2FB". It is appended after arg has run, so its percent signs are not taken for
// place markers.
QString namePath(int slot, const QString &name)
{
    return QStringLiteral("/MdyBtn?%1=").arg(slot) + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace kelzo::kv634
