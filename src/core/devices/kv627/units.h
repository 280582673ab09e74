#pragma once

// What the KV-627 screens show and change of an installation: its units
// (encoders "tx", decoders "rx"), the groups of receivers and the scan
// options. The device object reads them from its settings and writes them back.
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::kv627 {

// A unit of "rx" or "tx", found again by its list and id whenever something
// is written to it, so a command never writes into a unit that was removed.
struct UnitRef
{
    QString type;
    int id = 0;
    QString ip;
    bool operator==(const UnitRef &other) const { return type == other.type && id == other.id; }
};

struct Unit
{
    // "rx" or "tx".
    QString type;
    int id = 0;
    QString ip;
    QString name;
    // -1: none.
    int groupId = -1;
    // Whether the unit answered lately; none when nothing was said yet.
    std::optional<bool> connected;
    QString subnet;
    QString gateway;
    // The groups (ids) a receiver is a member of.
    QList<int> commandGroups;

    UnitRef ref() const { return {type, id, ip}; }
};

struct UnitGroup
{
    int id = 0;
    QString name;
    // A groupColors() name.
    QString color;
    // A groupIcons() name.
    QString icon;
    // The ids of the receivers it holds, in its order.
    QList<int> receivers;
};

struct ScanOptions
{
    // The units are asked in turn for their state.
    bool polling = false;
    // Seconds; none when the settings hold no whole number.
    std::optional<int> pollingInterval;
    bool discovery = false;
    // Polling comes back when the page does.
    bool resumePolling = false;
};

} // namespace kelzo::kv627
