#pragma once

// The channels of the IP694 bench: the ones the latest scan saw, as chips
// (a decoder channel with a TV icon), and the operator's manual queue.
#include <QWidget>

namespace kelzo::provisioning {

class Ip694BenchStepController;

class Ip694ChannelPanel : public QWidget
{
    Q_OBJECT
public:
    explicit Ip694ChannelPanel(const Ip694BenchStepController &bench, QWidget *parent = nullptr);
};

} // namespace kelzo::provisioning
