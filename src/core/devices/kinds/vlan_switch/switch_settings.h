#pragma once

// The settings map a matrix built from managed switches keeps in its record:
// per switch id the pages read from that switch, and "options" with the
// switch list, the port filter and the view flags; and the port map built
// from it, numbered across the switches. What every such family does with
// them in the same way; the pages and their keys stay the family's.
#include "core/common/json.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/kinds/vlan_switch/switch_entry.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace kelzo::vlanswitch {

// Marks a demo device, or a switch without an address (the demo's switches answer at it).
inline const QString kTestAddress = QStringLiteral("999.999.999.999");

// Where a global port lives.
struct SwitchPortInfo
{
    int switchId = 1;
    QString switchIp;
    int localPort = 0;
};

// The functions of the pages a user can be locked out of.
Json switchMatrixLockables();

// A port's settings entry before the switch named it, and the accounts page
// of a switch never read, as the switches of these matrices show them.
Json defaultPortSettings();
Json defaultSwitchAccounts();
// A page's port list given an entry (`filler`) for every local number up to `highest`.
void padPagePorts(Json &list, int highest, const Json &filler);

// "options" a map and its "switches" a list, whatever the settings held.
void ensureSwitchOptions(Json &settings);

// Takes the record's stored state into `settings` ("No portnamelist" logged
// when there is none). False, logged, when it cannot be taken as it is (not
// JSON, not a map, a switch list that is not a list, a switch without a
// number, or the pages of a listed switch that are not a map); the settings
// are then as they were.
bool takeStoredSwitchState(Json &settings, const QString &stored);

// A list without a switch gets one at the record's address; a list without
// "switchCount" gets its size.
void settleSwitchList(Json &options, const QString &address, const QString &model, int portCount);

// The pages of one switch, made a map when they are not one; the settings
// themselves for no switch.
Json &switchSettingsOf(Json &settings, std::optional<int> switchId);

// A switch's list of ports on one of its pages, made a list (and logged)
// when it is not one.
Json &ensurePagePorts(Json &switchSettings, const std::string &page);

// A port's entry on one page of its switch (the settings themselves for no
// switch), the page's list made one and padded with `filler` up to it;
// nullptr for a port before its switch's first.
Json *pagePortEntry(Json &settings, std::optional<int> switchId, int port, const std::string &page, const Json &filler,
                    int defaultPortCount);

// The global number of the first port of `switchId`: the ports of every
// switch listed before it (all of them when none has the id); an entry
// without "portCount" counts `defaultPortCount`.
int switchOffset(const Json &switches, int switchId, int defaultPortCount);

// The first listed entry with the id; nullptr for none.
const Json *switchEntryOf(const Json &switches, int switchId);

// Where a global port lives: the switch its entry names, its number on the
// first listed switch with that id and the switch's address as
// `usableAddress` gives it (nothing: not one to send to). Without a usable
// address it keeps `recordAddress`; a port naming no switch is switch 1, and
// one naming no listed switch keeps its global number.
SwitchPortInfo locatePort(const Json &ports, const Json &switches, int port, int defaultPortCount,
                          const QString &recordAddress,
                          const std::function<std::optional<QString>(const Json &entry)> &usableAddress);

// A listed switch whose pages the settings hold, and where its ports lie in
// the port map.
struct SwitchSpan
{
    int switchId = 0;
    std::string key;
    int offset = 0;
    int count = 0;
};
// The listed switches of `source` whose pages it holds (as a map when
// `pagesAreMaps`), in list order, each with `countOf(entry, pages)` ports (at
// most kMostSwitchPorts) after the ports of those before it; each count is
// written back as "portCount" into the entry at the same place of
// `settings`' list.
QList<SwitchSpan> switchSpans(const Json &source, Json &settings,
                              const std::function<int(const Json &entry, const Json &pages)> &countOf, bool pagesAreMaps);

// The input an output of switch `switchId` (whose ports start at `offset`)
// shows, as the switch's pages are written: the VLAN it keeps (its "vlanId",
// else what `storedVlan` reads at its local number when it is on the same
// switch, else 1), taken into the input's entry; whether it is on that
// switch, and its local number there.
struct RoutedInput
{
    int vlan = 1;
    bool onSwitch = false;
    int local = 0;
};
RoutedInput routedInputOf(Json &ports, int input, int switchId, int offset,
                          const std::function<std::optional<int>(int local)> &storedVlan);

// The port map's keys grouped by the switch each port names, switches in the
// order they first appear; a port naming none is left out.
QList<QPair<int, QList<std::string>>> portsBySwitch(const Json &ports);

// A port of the port map on its switch: its key, its global number and its
// number on the switch from 0.
struct PortOnSwitch
{
    std::string key;
    int global = 0;
    int local = 0;
};
// The ports of `keys` whose "portIndex" is a whole number from `offset` on.
QList<PortOnSwitch> portsOnSwitch(const Json &ports, const QList<std::string> &keys, int offset);
// The highest local number among them; -1 for none.
int highestLocal(const QList<PortOnSwitch> &onSwitch);

// Routes (output, input) grouped by the switch their output names, switches
// in the order they first appear; a route whose output names none is left out.
QList<QPair<int, QList<QPair<int, int>>>> routesBySwitch(const QList<QPair<int, int>> &routes, const Json &ports);

// Takes the outputs off their inputs in the port map; the numbers of those
// that are outputs, in the order given.
QList<int> takeOutputsOff(Json &ports, const QList<int> &outputs);

// After a route write of `output` that its switch did not take: when the port
// map still draws the output on `input` (none: a disconnect, which leaves
// nothing to forget) it no longer does, so the next reading of the switch
// draws what the switch has. True when the port map changed.
bool forgetRoute(Json &ports, int output, std::optional<int> input);

// The key of every membership write of one output: a later write replaces a
// waiting one, whether it routes or disconnects.
QString routeWriteKey(int switchId, int output);

// A port as the lists keep it: its key as "portIndex" unless it names its own.
Json portListEntry(const std::string &key, const Json &port);

// Writes the changes over the port's entry; one that is not a map becomes them.
void patchPortEntry(Json &ports, const std::string &key, const Json &changes);

// "P<n>" (its number on its switch) or the port's name, behind "S<id>|"
// when switch ids are shown.
QString portLabel(const Json &port, const Json &switches, int defaultPortCount, bool showIds);

// Sets an input's or an output's shown flag in the port map; false when the
// key names no port of that side (or the side is neither).
bool setPortShownIn(Json &ports, PortSide side, const QString &key, bool shown);

// The user's choices of the port map ("show", "streamUrl") copied into the
// options' "portConfig", kept over a rebuild from the switches.
void keepPortChoices(Json &options, const Json &ports);

// Puts a new switch list in place; what was read from a switch no longer
// listed (or renumbered) goes with it.
void replaceSwitchList(Json &settings, const QList<SwitchEntry> &entries);

// The port mode codes of a family's switches.
struct PortModeCodes
{
    int input = 0;
    int output = 0;
    int switchPort = 0;
};
// "Input", "Output", "Switch" or "Mgmt".
bool isPortRoleText(const QString &role);
// The port's entry takes its name, switch and role with its mode code (a
// role other than Input or Output makes a switch port); a new output shows
// nothing.
void storePortRole(Json &ports, int port, const QString &name, int switchId, const QString &role, PortModeCodes modes);

// The keys of the port map that the port editor shows, by port number: a
// decimal key below `total` written without spaces, whose port names no
// switch or one of `configured`.
QMap<int, std::string> editablePortKeys(const Json &ports, const QSet<int> &configured, int total);

// What repairing the input VLANs sends: the VLANs to create, per address in
// the order the addresses first come, and the address of each input's
// membership write (none for an input without one).
struct InputVlanRepair
{
    QList<QPair<QString, QList<int>>> creations;
    QHash<int, QString> addressByPort;
    std::optional<QString> addressOf(int port) const;
};
// (port, VLAN) pairs; `addressOf` gives where an input's VLAN lives, nothing
// for an input it cannot place.
InputVlanRepair planInputVlanRepair(const QList<QPair<int, int>> &inputs,
                                    const std::function<std::optional<QString>(int port)> &addressOf);

} // namespace kelzo::vlanswitch
