#pragma once

// The control card of bench auto: the loop's state and emphasis, the two
// role tracks (or the IP694 channels), the status line and stall hint, the
// paused error with its details, and Start/Resume and Stop/Dismiss. It keeps
// no state: it is built again from the controller on every change.
#include "ui/tools/provisioning/bench/bench_rebuild_host.h"

namespace kelzo::provisioning {

class Ip687BenchAutoCard : public BenchRebuildHost
{
    Q_OBJECT
public:
    explicit Ip687BenchAutoCard(AvBulkProvisionWizard &controller, QWidget *parent = nullptr);

protected:
    QWidget *buildBody(QWidget *parent) override;

private:
    void pressPrimary(bool paused);
    QWidget *buildStatus(QWidget *parent, bool paused, bool stuck);
    QWidget *buildPausedError(QWidget *parent);
};

} // namespace kelzo::provisioning
