/*
 * Keeps one chip per listed port, matched by samePort, and fills the flow layout again only when
 * the set or the order of the ports changed. m_shown is the shared record: showPorts replaces it,
 * chips and chipOf read it. Chips are held by QPointer, so an entry whose chip was destroyed
 * elsewhere reads as null, and its port, if still listed, gets a new chip at the next showPorts.
 */
#include "ui/widgets/matrix/chip_matrix.h"

#include "ui/base/empty_layout.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QResizeEvent>

namespace kelzo {

ChipMatrix::ChipMatrix(QWidget *parent) : QWidget(parent), m_flow(new FlowLayout(this))
{
    m_flow->setContentsMargins(0, 0, 0, 0);
}

QList<RoutingChip *> ChipMatrix::chips() const
{
    QList<RoutingChip *> list;
    for (const Shown &shown : m_shown)
        if (shown.chip)
            list.append(shown.chip);
    return list;
}

RoutingChip *ChipMatrix::chipOf(const MatrixPort &port) const
{
    for (const Shown &shown : m_shown)
        if (shown.port.samePort(port))
            return shown.chip;
    return nullptr;
}

void ChipMatrix::showPorts(const PortList &ports)
{
    QList<Shown> next;
    next.reserve(ports.size());
    bool reordered = ports.size() != m_shown.size();
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const MatrixPort &port = ports.at(i);
        qsizetype found = -1;
        for (qsizetype j = 0; j < m_shown.size(); ++j) {
            if (m_shown.at(j).chip && m_shown.at(j).port.samePort(port)) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            next.append({port, createChip(port)});
            reordered = true;
            continue;
        }
        Shown kept = m_shown.takeAt(found);
        // Matched entries leave m_shown, so a port still in order is found at 0. Going from A, B,
        // C to B, A, C finds B at 1 and forces a new layout.
        reordered = reordered || found != 0;
        kept.port = port;
        updateChip(kept.chip, port);
        next.append(kept);
    }
    for (const Shown &gone : std::as_const(m_shown)) {
        if (!gone.chip)
            continue;
        // A chip may be dropped from inside its own tap.
        gone.chip->hide();
        gone.chip->deleteLater();
    }
    m_shown = next;
    if (!reordered)
        return;
    emptyLayout(m_flow, TakenWidgets::kept);
    for (const Shown &shown : std::as_const(m_shown)) {
        m_flow->addWidget(shown.chip);
        // A chip made under a visible parent starts hidden, and the flow layout skips hidden
        // widgets.
        shown.chip->show();
    }
    updateGeometry();
}

void ChipMatrix::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize windowSize = window()->size();
    // A window of 1280 by 800 gives gaps of 12 and 8.
    m_flow->setSpacings(windowSize.width() / 100, windowSize.height() / 100);
}

} // namespace kelzo
