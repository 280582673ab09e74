/*
 * Reads and writes the "show" flag of matrix ports, whether a side is a map keyed from "1" or a
 * list. The filter class builds its entries through portLength and portData, and the key it hands
 * out for a port is the index that setPortShown later turns back into the same entry. It keeps no
 * copy of the ports, only a reference to the device, which must outlive it.
 */
#include "core/matrix/port_filter.h"

#include "core/common/error_text.h"
#include "core/matrix/port_text.h"

#include <QDebug>

namespace kelzo {

namespace {

void log(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace

void addOrUpdateShowProperty(Json &portMap)
{
    // contains() is asked before [], because [] on a changeable map adds a missing key with a null
    // value. A missing or null side leaves both sides untouched.
    if (!portMap.is_object() || !portMap.contains("inputs") || !portMap.contains("outputs") || portMap["inputs"].is_null()
        || portMap["outputs"].is_null()) {
        log(QStringLiteral("addOrUpdateShowProperty: ports map is null."));
        return;
    }
    for (const char *kind : {"inputs", "outputs"}) {
        for (Json &entry : portMap[kind]) {
            // An explicit false is kept, so running this again does not bring hidden ports back.
            if (entry.is_object() && (!entry.contains("show") || entry["show"].is_null())) {
                entry["show"] = true;
                log(QStringLiteral("addOrUpdateShowProperty: Updated ports with show property."));
            }
        }
    }
}

int portLength(const Json &ports, const QString &kind)
{
    try {
        const std::string key = kind.toStdString();
        if (!ports.is_object() || !ports.contains(key))
            return 0;
        const Json &side = ports[key];
        if (side.is_object() || side.is_array())
            return int(side.size());
        return 0;
    } catch (const std::exception &e) {
        log(QStringLiteral("Error accessing widget.device.ports['%1'].length: %2").arg(kind, errorText(e)));
        return 0;
    }
}

// The pointer leads into the map itself, so a write through it changes the device's data. It must
// not be kept once the map is replaced or its entries change.
Json *portData(Json &ports, const QString &kind, int index)
{
    try {
        const std::string key = kind.toStdString();
        if (!ports.is_object() || !ports.contains(key) || index < 0)
            return nullptr;
        Json &side = ports[key];
        if (side.is_object()) {
            // Indexes count from 0 and map keys from 1: index 0 is found under "1" in a map, but
            // as element 0 in a list.
            const std::string name = std::to_string(index + 1);
            if (!side.contains(name) || !side[name].is_object())
                return nullptr;
            return &side[name];
        }
        if (side.is_array() && index < int(side.size()) && side[size_t(index)].is_object())
            return &side[size_t(index)];
        return nullptr;
    } catch (const std::exception &e) {
        log(QStringLiteral("Error accessing widget.device.ports['%1']['%2']: %3").arg(kind).arg(index + 1).arg(errorText(e)));
        return nullptr;
    }
}

namespace {

QString sideName(PortSide side)
{
    return side == PortSide::inputs ? QStringLiteral("inputs") : QStringLiteral("outputs");
}

} // namespace

MatrixPortFilter::MatrixPortFilter(DeviceObject &device, QString inputNameField, QString outputNameField)
    : m_device(device), m_inputNameField(std::move(inputNameField)), m_outputNameField(std::move(outputNameField))
{
}

QList<PortEntry> MatrixPortFilter::filterablePorts(PortSide side) const
{
    const QString kind = sideName(side);
    const bool inputs = side == PortSide::inputs;
    const std::string nameField = (inputs ? m_inputNameField : m_outputNameField).toStdString();
    QList<PortEntry> entries;
    const int length = portLength(m_device.ports, kind);
    for (int i = 0; i < length; ++i) {
        // An index without a usable entry is skipped, so later ports keep their own index as key.
        const Json *entry = portData(m_device.ports, kind, i);
        if (!entry)
            continue;
        PortEntry port;
        port.key = QString::number(i);
        port.name = entry->contains(nameField) ? portText((*entry)[nameField]) : QString();
        // Covers a missing, null or empty name alike; index 2 of the inputs becomes "Input 3".
        if (port.name.isEmpty())
            port.name = (inputs ? QStringLiteral("Input ") : QStringLiteral("Output ")) + QString::number(i + 1);
        // Only a boolean false hides the port; a missing flag, null or any other type counts as
        // shown.
        port.shown = !(entry->contains("show") && (*entry)["show"].is_boolean() && !(*entry)["show"].get<bool>());
        entries.append(port);
    }
    return entries;
}

void MatrixPortFilter::setPortShown(PortSide side, const QString &key, bool shown)
{
    bool ok = false;
    const int index = key.toInt(&ok);
    // A key that is not a number is ignored; an index without an entry is ignored below.
    if (!ok)
        return;
    if (Json *entry = portData(m_device.ports, sideName(side), index))
        (*entry)["show"] = shown;
}

} // namespace kelzo
