#pragma once

// The input ports or the output ports of a matrix as flowing rows of chips.
// `showPorts` brings the chips in line with a port list in place: a port
// still listed keeps its chip (and its preview), only what changed on it is
// redrawn, new ports get a chip and gone ones lose theirs. Families derive
// and say how a chip is made and what a port shows on it.
#include "core/matrix/port_list.h"

#include <QPointer>
#include <QWidget>

namespace kelzo {

class FlowLayout;
class RoutingChip;

class ChipMatrix : public QWidget
{
    Q_OBJECT
public:
    // In their order.
    QList<RoutingChip *> chips() const;
    // The chip of a port, else nullptr.
    RoutingChip *chipOf(const MatrixPort &port) const;

protected:
    explicit ChipMatrix(QWidget *parent);
    void showPorts(const PortList &ports);
    virtual RoutingChip *createChip(const MatrixPort &port) = 0;
    // Brings an existing chip in line with its port.
    virtual void updateChip(RoutingChip *chip, const MatrixPort &port) = 0;
    FlowLayout *flow() const { return m_flow; }
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Shown
    {
        MatrixPort port;
        QPointer<RoutingChip> chip;
    };
    FlowLayout *m_flow;
    QList<Shown> m_shown;
};

} // namespace kelzo
