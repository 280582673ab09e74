#pragma once

// One lane of bench auto on a box tinted by what the lane is doing: its
// icon, the role and the lane's status, addresses as links.
#include "core/tools/provisioning/wizard/bench_role_track_view.h"
#include "ui/tools/provisioning/bench/bench_tinted_box.h"

namespace kelzo::provisioning {

class BenchRoleTrackRow : public BenchTintedBox
{
    Q_OBJECT
public:
    BenchRoleTrackRow(const BenchRoleTrackView &view, BenchAutoPhase benchPhase, QWidget *parent = nullptr);

    // The status the row shows for the lane.
    static QString statusText(const BenchRoleTrackView &view, BenchAutoPhase benchPhase);
};

} // namespace kelzo::provisioning
