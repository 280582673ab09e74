#pragma once

// The ports and presets of a matrix as plain values. A family's parser fills
// them once per poll pass from what the device answered; the routing chips,
// the presets row and the change tracking read them instead of the raw maps.
#include <QList>
#include <QString>
#include <QStringList>

namespace kelzo {

// A trunk carries the VLANs of several switches between them; it is neither
// routed nor offered as a plain switch port.
enum class PortRole { input, output, management, trunk };

// "Input", "Output", "Mgmt" or "Trunk", as every matrix screen names a port's role.
QString portRoleText(PortRole role);

// What a device reported of a port's link; Unknown until it answered.
enum class LinkState { unknown, up, down };

struct MatrixPort
{
    PortRole role = PortRole::input;
    // The port as the family numbers it in the list that holds it (the
    // KV-719: the switch-local number in its input and output lists, the
    // key in its port map in the list of every port).
    int port = 0;
    // The switch or unit the port belongs to; 0 for a matrix of one unit.
    int switchId = 0;
    QString name;
    // An output: the inputs feeding it; an input: the outputs it feeds.
    QStringList connected;
    // An output: the port number of the input feeding it; -1 for none.
    int feed = -1;
    // False when the port filter hides it.
    bool shown = true;
    LinkState link = LinkState::unknown;

    // What identifies the port across poll passes.
    bool samePort(const MatrixPort &other) const
    {
        return role == other.role && port == other.port && switchId == other.switchId;
    }
    bool operator==(const MatrixPort &) const = default;
};

using PortList = QList<MatrixPort>;

// The shown ports of a list, in its order.
PortList shownPorts(const PortList &ports);

struct MatrixPreset
{
    // From 1.
    int number = 0;
    QString name;
    bool operator==(const MatrixPreset &) const = default;
};

struct PresetList
{
    QList<MatrixPreset> presets;
    // The number of the preset in force; 0 when none is.
    int active = 0;
    bool operator==(const PresetList &) const = default;
};

} // namespace kelzo
