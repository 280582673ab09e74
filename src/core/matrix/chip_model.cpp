/*
 * Reads and updates the routing held in a device's JSON ports, where an input lists its outputs
 * under "out" and an output names its input under "in". portText reduces keys to text, so the
 * number 2 and the string "2" compare equal. parseConnectedPorts reads one entry for display, and
 * cleanupChips applies the selected chips while keeping both directions of the routing in step.
 */
#include "core/matrix/chip_model.h"

#include "core/common/error_text.h"

#include <QDebug>

namespace kelzo {

QString portText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

QStringList parseConnectedPorts(const Json &entry, const DeviceObject &device)
{
    QStringList list;
    if (!entry.is_object())
        return list;
    if (entry.contains("in")) {
        if (!entry["in"].is_null())
            list.append(portText(entry["in"]));
        return list;
    }
    // With "out" holding 1 and 9 and only output 1 present, named "TV", the list is just "TV".
    if (!entry.contains("out") || !entry["out"].is_array())
        return list;
    const Json &outputs = device.ports.is_object() && device.ports.contains("outputs") ? device.ports["outputs"]
                                                                                       : Json::object();
    for (const Json &key : entry["out"]) {
        const std::string name = portText(key).toStdString();
        // A key that names no output has nothing to show.
        if (outputs.is_object() && outputs.contains(name) && outputs[name].is_object())
            list.append(portText(outputs[name].value("name", Json(std::string()))));
    }
    return list;
}

bool cleanupChips(DeviceObject &device)
{
    try {
        for (const QString &output : std::as_const(device.choiceChipListOutput)) {
            // Checked per output, so an empty output list succeeds even without an input.
            if (device.choiceChipListInput.isEmpty())
                throw KelzoException(QStringLiteral("no input is selected"));
            const QString selected = device.choiceChipListInput.first();
            const std::string s = selected.toStdString();
            const std::string o = output.toStdString();
            Json &inputs = device.ports.at("inputs");
            Json &feed = device.ports.at("outputs").at(o);
            if (!feed.is_object())
                throw KelzoException(QStringLiteral("output %1 is not a port entry").arg(output));
            // Already routed as wanted; going on would list the output twice.
            if (feed.contains("in") && portText(feed["in"]) == selected)
                continue;
            Json &source = inputs.at(s);
            if (!source.is_object() || !source.at("out").is_array())
                throw KelzoException(QStringLiteral("input %1 has no output list").arg(selected));
            source["out"].push_back(o);
            feed["in"] = s;
            // Moving output 5 from input 1 to input 2 must also take 5 out of input 1's list.
            // Inputs are expected under the keys 1 to their count; a gap makes at() throw and the
            // result false.
            for (qsizetype j = 1; j <= qsizetype(inputs.size()); ++j) {
                const std::string key = std::to_string(j);
                if (key == s)
                    continue;
                Json &out = inputs.at(key).at("out");
                for (auto it = out.begin(); it != out.end(); ++it) {
                    if (portText(*it) == output) {
                        out.erase(it);
                        // Erasing invalidates the iterator, so the loop must end here.
                        break;
                    }
                }
            }
        }
        return true;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("cleanupChips: ") + errorText(e);
        return false;
    }
}

} // namespace kelzo
