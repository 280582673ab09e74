/*
 * Turns the lists of a JSON port model into filter rows and finds the entry behind a row again.
 * filterEntries gives each row its entry's place in the list as key, and filterEntry turns that
 * key back into a pointer for changing the entry. Both take the list's name from portListKey, so
 * they read the same list for a side. A key holds only while the list keeps its order.
 */
#include "core/devices/kinds/avip_controller/filter_labels.h"

#include <QDebug>

namespace kelzo::avip {

namespace {

QString textAt(const Json &entry, const char *key)
{
    // A const Json must not be indexed with a key it lacks, so the key is looked for first.
    if (!entry.is_object() || !entry.contains(key))
        return QString();
    const Json &value = entry[key];
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // A number is shown as its JSON text, 7 as "7"; null, booleans and nested values count as no
    // text.
    return value.is_number() ? QString::fromStdString(value.dump()) : QString();
}

} // namespace

const char *portListKey(PortSide side)
{
    switch (side) {
    case PortSide::inputs: return "inputs";
    case PortSide::outputs: return "outputs";
    case PortSide::scenes: return "scenes";
    case PortSide::groups: return "groups";
    case PortSide::videoWalls: return "videoWalls";
    }
    return "inputs";
}

QString portListTitle(PortSide side)
{
    const QString key = QLatin1String(portListKey(side));
    return key.left(1).toUpper() + key.mid(1);
}

QString filterLabel(PortSide side, const Json &entry, int index)
{
    QString label;
    switch (side) {
    case PortSide::inputs:
    case PortSide::outputs:
        label = textAt(entry, "aliasName").isEmpty() ? textAt(entry, "trueName") : textAt(entry, "aliasName");
        break;
    case PortSide::scenes:
    case PortSide::groups: label = textAt(entry, "name"); break;
    case PortSide::videoWalls:
        label = textAt(entry, "videoWallName");
        // Walls get their own wording here, so the general fallback below serves only the other
        // sides: the first unnamed output becomes "Outputs 1".
        if (label.isEmpty())
            label = QStringLiteral("Video Wall %1").arg(index + 1);
        break;
    }
    return label.isEmpty() ? QStringLiteral("%1 %2").arg(portListTitle(side)).arg(index + 1) : label;
}

QList<PortEntry> filterEntries(const Json &ports, PortSide side, const QString &logPrefix,
                               const std::function<bool(const Json &entry)> &shown,
                               const std::function<bool(const Json &entry)> &offered)
{
    const char *kind = portListKey(side);
    if (!ports.is_object() || !ports.contains(kind) || !ports[kind].is_array()) {
        qInfo().noquote() << logPrefix + QStringLiteral("no %1 list to filter").arg(QLatin1String(kind));
        return {};
    }
    QList<PortEntry> entries;
    const Json &list = ports[kind];
    for (size_t i = 0; i < list.size(); ++i) {
        const Json &entry = list[i];
        if (!entry.is_object()) {
            qInfo().noquote() << logPrefix + QStringLiteral("%1 entry %2 is not a record").arg(QLatin1String(kind)).arg(i);
            continue;
        }
        // The key is the place in the full list, not among the rows: with entry 1 left out, the
        // keys run "0", "2".
        if (!offered || offered(entry))
            entries.append({QString::number(i), filterLabel(side, entry, int(i)), shown(entry)});
    }
    return entries;
}

Json *filterEntry(Json &ports, PortSide side, const QString &key)
{
    const char *kind = portListKey(side);
    bool ok = false;
    const qsizetype index = key.toLongLong(&ok);
    // The order matters: indexing a mutable Json object with a missing key would insert it, so
    // contains() comes before ports[kind].
    if (!ok || index < 0 || !ports.is_object() || !ports.contains(kind) || !ports[kind].is_array()
        || size_t(index) >= ports[kind].size() || !ports[kind][size_t(index)].is_object())
        return nullptr;
    return &ports[kind][size_t(index)];
}

} // namespace kelzo::avip
