#pragma once

// What the presentation system's pages show of a unit: the presenters it
// knows (wireless buttons and sharing apps) with the pane each shares on, and
// the display's volume.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace kelzo::kv708 {

struct Presenter
{
    // Dotted address; empty for a pane no presenter shares on.
    QString ip;
    QString name;
    QString mac;
    // The unit's "reserved" field as text; "-1" marks a sharing app rather than a button.
    QString reserved;
    // The hardware type the unit reported (a hwTypes() key), when it reported a number.
    std::optional<int> type;
    // The unit's record has a type field, readable or not.
    bool typeListed = false;
    bool connected = false;
    bool sharing = false;
    // The pane it shares on, from 1.
    std::optional<int> position;

    bool isEmptyPane() const { return ip.isEmpty(); }
    bool isApp() const { return reserved == QLatin1String("-1"); }
    // The type the input lists draw: the reported one, else the reserved number.
    std::optional<int> listedType() const
    {
        if (typeListed)
            return type;
        bool ok = false;
        const int number = reserved.toInt(&ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    }
    bool operator==(const Presenter &) const = default;
};

struct VolumeState
{
    // The unit answered the volume query.
    bool reported = false;
    // 0 to 100.
    int level = 100;
    bool muted = true;
};

} // namespace kelzo::kv708
