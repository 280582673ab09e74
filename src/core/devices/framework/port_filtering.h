#pragma once

// The ports a family lets the user leave out of its routing pages, as the
// port filter lists them: one entry per port with its shown flag.
#include <QList>
#include <QString>

namespace kelzo {

// Matrices filter inputs and outputs; AV-over-IP controllers also their
// scenes, groups and video walls.
enum class PortSide { inputs, outputs, scenes, groups, videoWalls };

struct PortEntry
{
    // Names the port to setPortShown; stable while the filter is open.
    QString key;
    QString name;
    bool shown = true;
};

class PortFiltering
{
public:
    virtual ~PortFiltering() = default;
    // The ports of one side, in the order the filter lists them.
    virtual QList<PortEntry> filterablePorts(PortSide side) const = 0;
    // Shows or hides a port at once; a port that is gone is left alone.
    virtual void setPortShown(PortSide side, const QString &key, bool shown) = 0;
    // The user confirmed the filter: keep the flags where the family keeps
    // them. The flags themselves were set as they changed.
    virtual void keepPortFilter() {}
};

} // namespace kelzo
