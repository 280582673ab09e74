#pragma once

// What the audio matrix's pages show and change: its ports with their names,
// mixes and levels, the user's port groups and the page's options. The device
// object reads them from its port map and settings and writes them back.
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::kv746 {

enum class AudioSide { inputs, outputs };

struct AudioPort
{
    // From 1.
    int number = 0;
    // As the user named it; empty when never named.
    QString name;
    bool shown = true;
    // The port's volume lives at its own index (number - 1) of this list.
    QList<int> volumes;
    // An output: the inputs in its mix; an input: the outputs it is mixed into. Both counted from 0.
    QList<int> routes;
    // An output: the level of each input (from 0) in its mix.
    QList<int> mixLevels;

    // The port has a volume of its own in its list.
    bool hasOwnVolume() const { return number >= 1 && number - 1 < volumes.size(); }
    // An output: input `input` (from 1) is in its mix.
    bool mixes(int input) const { return routes.contains(input - 1); }
};

struct PortGroup
{
    // The group's number; none when its stored id is not one.
    std::optional<int> id;
    // The id as stored, shown to the user; empty when there is none.
    QString idText;
    // Kept as text in the settings (the first group's "0").
    bool textId = false;
    QString name;
    // Port numbers from 1; what the settings held that is not a number is left out.
    QList<int> inputs;
    QList<int> outputs;

    // The tab's label: the name, else "Group <id>".
    QString label() const
    {
        if (!name.isEmpty())
            return name;
        return QStringLiteral("Group ") + (idText.isEmpty() ? QStringLiteral("?") : idText);
    }
};

struct AudioOptions
{
    // "tcp" or "rs232".
    QString commandSet = QStringLiteral("tcp");
    bool autoRefresh = false;
    // The options hold an auto-refresh choice at all (a page from before it had none).
    bool autoRefreshListed = false;
    int lastViewedPage = 0;
    bool showMatrixDetails = false;
};

} // namespace kelzo::kv746
