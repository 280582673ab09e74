#include "core/matrix/port_filter.h"

#include "core/common/error_text.h"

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
    if (!portMap.is_object() || !portMap.contains("inputs") || !portMap.contains("outputs") || portMap["inputs"].is_null()
        || portMap["outputs"].is_null()) {
        log(QStringLiteral("addOrUpdateShowProperty: ports map is null."));
        return;
    }
    for (const char *kind : {"inputs", "outputs"}) {
        for (Json &entry : portMap[kind]) {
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

Json *portData(Json &ports, const QString &kind, int index)
{
    try {
        const std::string key = kind.toStdString();
        if (!ports.is_object() || !ports.contains(key) || index < 0)
            return nullptr;
        Json &side = ports[key];
        if (side.is_object()) {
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

} // namespace kelzo
