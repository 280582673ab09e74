/*
 * Holds the table of switch models and reads loosely typed switch entries against it. Names
 * resolve to a table row, with a fallback by position, so the table's order matters to more than
 * display. The widest row limits the port count accepted from an entry, and the entries' ids
 * decide which switch is primary.
 */
#include "core/devices/fabric/switch_models.h"

#include "core/common/json_read.h"
#include "core/devices/fabric/family.h"

#include <algorithm>

namespace kelzo::fabric {

const QList<FabricSwitchModel> &fabricSwitchModels()
{
    // Built once and kept for the program's run, so references to its rows stay valid.
    static const QList<FabricSwitchModel> models = {
        {QStringLiteral("KV-NQVR24P"), QString(k736), 28},
        {QStringLiteral("KV-NQVR48P"), QString(k735), 52},
    };
    return models;
}

QStringList switchModels()
{
    QStringList names;
    for (const FabricSwitchModel &model : fabricSwitchModels())
        names << model.model;
    return names;
}

const FabricSwitchModel &resolveFabricSwitchModel(const QString &name)
{
    const QString trimmed = name.trimmed();
    const QString upper = trimmed.toUpper();
    const QList<FabricSwitchModel> &models = fabricSwitchModels();
    if (!trimmed.isEmpty())
        for (const FabricSwitchModel &model : models)
            if (model.model.toUpper() == upper)
                return model;
    // The indexes rely on the table's order: 0 is the 28-port row, 1 the 52-port row. "nqv48-x"
    // matches no row but gives 1; an empty name gives 0.
    const bool wide = upper.contains(QLatin1String("NQVR48")) || upper.contains(QLatin1String("NQV48"));
    return models.at(wide ? 1 : 0);
}

QString defaultModelForKvId(const QString &kvId)
{
    return kvId == k735 ? QStringLiteral("KV-NQVR48P") : QStringLiteral("KV-NQVR24P");
}

std::optional<int> asInt(const Json &value)
{
    if (value.is_number_integer())
        return json::int32Of(value);
    if (!value.is_string())
        return std::nullopt;
    bool ok = false;
    // Text such as "12x", or a number beyond an int's range, clears ok and gives nothing.
    const int number = QString::fromStdString(value.get<std::string>()).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QString textOrNumber(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString();
}

int entryId(const Json &entry)
{
    return asInt(json::at(entry, {"switchId"})).value_or(0);
}

int maxSwitchPorts()
{
    int most = 0;
    for (const FabricSwitchModel &model : fabricSwitchModels())
        most = std::max(most, model.portCount);
    return most;
}

// A count of 52 is taken even for the 24-port model; 0 or 53 falls back to the model's own count,
// and without a readable model to 28.
int entryPortCount(const Json &entry)
{
    // A list from sync, an import or an agent may give any number; ports are made up and read up to it.
    if (const std::optional<int> count = asInt(json::at(entry, {"portCount"})); count && *count >= 1 && *count <= maxSwitchPorts())
        return *count;
    return resolveFabricSwitchModel(textOrNumber(json::at(entry, {"model"}))).portCount;
}

std::optional<qsizetype> primarySwitch(const Json &list)
{
    std::optional<qsizetype> kept;
    if (!list.is_array())
        return kept;
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        if (!list[size_t(i)].is_object())
            continue;
        // An entry without a readable id counts as 0 and so beats id 1; ids 3, 1, 1 give index 1.
        if (!kept || entryId(list[size_t(i)]) < entryId(list[size_t(*kept)]))
            kept = i;
    }
    return kept;
}

} // namespace kelzo::fabric
