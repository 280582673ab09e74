#pragma once

// One managed switch of a matrix built from switches, as Switch Management
// lists it, and the stored form of the list that the records of every such
// family share.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::vlanswitch {

// The most ports a switch of these matrices has (24 or 48 and their
// uplinks); a larger count that a record or a switch names is taken for none.
inline constexpr int kMostSwitchPorts = 64;

// A stored entry's "portCount" when it is a whole number from 1 to
// kMostSwitchPorts, else `defaultPortCount`.
int storedPortCount(const Json &entry, int defaultPortCount);

struct SwitchEntry
{
    // Nothing for an entry stored without one.
    std::optional<int> switchId;
    QString alias;
    QString address;
    // Empty for an entry stored without one: the family's model.
    QString model;
    int portCount = 0;
    // The entry as the record keeps it, so that what else it carries goes
    // back unchanged and in its place. Only the record codec reads it.
    Json stored;
};

// The global number of the first port of `switchId`: the ports of every
// switch listed before it (all of them when none has the id).
int switchOffset(const QList<SwitchEntry> &switches, int switchId);

// A stored entry ("switchId", "alias", "ipaddr", "model", "portCount");
// `portCount` when it names none.
SwitchEntry switchEntryFromJson(const Json &stored, int portCount);
// The entry with its fields written over what it carried: stored keys keep
// their place, missing ones are added after them.
Json switchEntryToJson(const SwitchEntry &entry);
QList<SwitchEntry> switchEntriesFromJson(const Json &list, int portCount);

// "Switch 2 · Lobby · 10.0.0.2": the first entry with the id, its alias and
// address when set; `ownAddress` stands in for a switch 0 listed nowhere.
QString switchTitle(const QList<SwitchEntry> &switches, int switchId, const QString &ownAddress);

// The id as a card shows it; empty for none.
QString switchIdText(const SwitchEntry &entry);

// What a switch card takes as typed. An address: isIpv4 (core/common/ipv4_text.h).
// An id: digits only, from `lowest` up to what 32 bits hold; nothing else.
std::optional<int> switchIdOf(const QString &text, int lowest);
Json switchEntriesToJson(const QList<SwitchEntry> &entries);

} // namespace kelzo::vlanswitch
