/*
 * Turns a requested change into the text the matrix takes, reading the port map without changing
 * it. With "tcp" a source switch sends the whole row that mixRow builds from the map, so the map
 * must already hold the new mix when generateCommand is called. With "rs232" one input is added or
 * removed, and only its level is looked up in the map. Indexes arrive counted from 0; map keys and
 * the short texts count from 1, while the elements stay at 0 and number the mix rows from 100.
 */
#include "core/devices/kv746/commands.h"

#include "platform/kelzo_exception.h"

#include <QDebug>
#include <algorithm>

namespace kelzo::kv746 {

namespace {

// A missing argument and a text that toInt refuses both leave ok false: " 7 " gives 7, while "7.5"
// or an empty text throws. The index must be 0 or more.
int wholeNumber(const QStringList &arguments, int index)
{
    bool ok = false;
    const int value = index < arguments.size() ? arguments.at(index).trimmed().toInt(&ok) : 0;
    if (!ok)
        throw KelzoException(QStringLiteral("FormatException: not a whole number: ")
                             + (index < arguments.size() ? arguments.at(index) : QStringLiteral("(missing)")));
    return value;
}

// The pointer leads into `ports` itself, so it holds only while that map lives and is not changed.
// Output index 0 is looked up under key "1".
const Json *outputEntry(const Json &ports, int outputIndex)
{
    if (!ports.is_object() || !ports.contains("outputs") || !ports["outputs"].is_object())
        return nullptr;
    const std::string key = std::to_string(outputIndex + 1);
    const Json &outputs = ports["outputs"];
    const auto found = outputs.find(key);
    return found != outputs.end() && found->is_object() ? &*found : nullptr;
}

// A missing entry, list or whole-number level gives 0, so an added input without a stored level is
// sent with "lvl 0".
int levelOf(const Json &ports, int outputIndex, int inputIndex)
{
    const Json *entry = outputEntry(ports, outputIndex);
    if (!entry || !entry->contains("routingVol") || !(*entry)["routingVol"].is_array())
        return 0;
    const Json &levels = (*entry)["routingVol"];
    if (inputIndex < 0 || size_t(inputIndex) >= levels.size() || !levels[size_t(inputIndex)].is_number_integer())
        return 0;
    return levels[size_t(inputIndex)].get<int>();
}

} // namespace

QString mixRow(const Json &ports, int outputIndex)
{
    QString row = QStringLiteral("<HMmx no=\"%1\">").arg(100 + outputIndex);
    const Json *entry = outputEntry(ports, outputIndex);
    if (entry && entry->contains("in") && (*entry)["in"].is_array() && entry->contains("routingVol")
        && (*entry)["routingVol"].is_array()) {
        // With "in" [2, 0] and "routingVol" [-5, 0, 3] the row carries input 0 at -5, then input 2
        // at 3.
        const Json &levels = (*entry)["routingVol"];
        QList<int> inputs;
        for (const Json &input : (*entry)["in"])
            if (input.is_number_integer())
                inputs << input.get<int>();
        std::sort(inputs.begin(), inputs.end());
        for (const int input : inputs) {
            if (input < 0 || size_t(input) >= levels.size() || !levels[size_t(input)].is_number_integer()) {
                qInfo().noquote() << QStringLiteral("Warning: Invalid input index %1 found in 'in' list for output %2")
                                         .arg(input)
                                         .arg(outputIndex + 1);
                continue;
            }
            row += QStringLiteral("<In no=\"%1\">%2</In>").arg(input).arg(levels[size_t(input)].get<int>());
        }
    }
    return row + QStringLiteral("</HMmx>");
}

QString generateCommand(const Json &ports, const QStringList &arguments, const QString &kind, const QString &cmdSet)
{
    if (cmdSet == QLatin1String("tcp")) {
        QString text;
        if (kind == QLatin1String("switch_source")) {
            text = mixRow(ports, wholeNumber(arguments, 1));
        } else if (kind == QLatin1String("set_volume")) {
            // The channel goes out exactly as given; nothing is added for an output here, so the
            // caller passes the element's own number.
            const int channel = wholeNumber(arguments, 1);
            const int value = wholeNumber(arguments, 2);
            text = QStringLiteral("<HLevCtrl no=\"%1\">%2</HLevCtrl>").arg(channel).arg(value);
        } else {
            return QString();
        }
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        return text;
    }
    if (cmdSet == QLatin1String("rs232")) {
        const bool adding = kind == QLatin1String("add_source");
        if (!adding && kind != QLatin1String("remove_source"))
            return QString();
        const int input = wholeNumber(arguments, 0);
        const int output = wholeNumber(arguments, 1);
        // Arguments "0" and "2" name input 0 and output 2: with a stored level of -10 the text is
        // "s out 3 hit in 1 lvl -10!".
        if (adding)
            return QStringLiteral("s out %1 hit in %2 lvl %3!").arg(output + 1).arg(input + 1).arg(levelOf(ports, output, input));
        return QStringLiteral("s out %1 remove in %2!").arg(output + 1).arg(input + 1);
    }
    return QString();
}

} // namespace kelzo::kv746
