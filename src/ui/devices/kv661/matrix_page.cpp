/*
 * Shows one page of inputs against all the view's outputs in a crosspoint grid and turns presses
 * into routing changes. A press does not touch the grid itself: it goes through
 * startRoutingChange(), the device announces a change, and redraw() then reads the ports afresh.
 * Paging changes m_currentPage and redraws through the same path. The device is held by a
 * QPointer, so the methods that use it do nothing once it is gone.
 */
#include "ui/devices/kv661/matrix_page.h"

#include "core/devices/kv661/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv661/crosspoint_grid.h"
#include "ui/devices/kv661/routing_change.h"
#include "ui/devices/kv661/view_ports.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv661 {

MatrixPage::MatrixPage(Device *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("kv661MatrixPage"));
    // The port numbers are taken once, for the life of the view. Later redraws look up names and
    // routes for these numbers but do not change the set or its order.
    m_outputs = shownPortNumbers(device->outputPorts());
    m_inputs = shownPortNumbers(device->inputPorts());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Matrix Routing"), this);
    setTextRole(title, TextRole::titleLarge);
    column->addWidget(title);

    auto *box = new QFrame(this);
    setOutlined(box);
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(4, 4, 4, 4);
    m_grid = new CrosspointGrid(box);
    inside->addWidget(m_grid);
    column->addWidget(box, 1);

    auto *pager = new QHBoxLayout;
    pager->addStretch();
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("matrixPageBack"));
    m_back->setIcon(materialIcon(QStringLiteral("arrow_back")));
    m_back->setToolTip(QStringLiteral("Previous inputs"));
    m_back->setAutoRaise(true);
    m_pager = new QLabel(this);
    m_pager->setObjectName(QStringLiteral("matrixPager"));
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("matrixPageForward"));
    m_forward->setIcon(materialIcon(QStringLiteral("arrow_forward")));
    m_forward->setToolTip(QStringLiteral("Next inputs"));
    m_forward->setAutoRaise(true);
    pager->addWidget(m_back);
    pager->addWidget(m_pager);
    pager->addWidget(m_forward);
    pager->addStretch();
    column->addLayout(pager);

    connect(m_back, &QToolButton::clicked, this, &MatrixPage::previousPage);
    connect(m_forward, &QToolButton::clicked, this, &MatrixPage::nextPage);
    connect(m_grid, &CrosspointGrid::crosspointPressed, this, &MatrixPage::press);
    // Every announcement leads to a full redraw, whatever kind of change it carries.
    connect(device, &DeviceObject::changed, this, &MatrixPage::redraw);
    redraw();
}

int MatrixPage::totalPages() const
{
    // Rounds up: 10 inputs give (10 + 9) / 10 = 1 page, 11 give 2, and none give 0.
    return int((m_inputs.size() + kMaxInputsPerPage - 1) / kMaxInputsPerPage);
}

QString MatrixPage::pagerText() const
{
    return QStringLiteral("Page %1 of %2").arg(m_currentPage + 1).arg(totalPages());
}

QList<int> MatrixPage::paginatedInputs() const
{
    // The last page may be short: with 16 inputs, page index 1 asks for ten from position 10 and
    // gets the remaining six.
    return m_inputs.mid(qsizetype(m_currentPage) * kMaxInputsPerPage, kMaxInputsPerPage);
}

void MatrixPage::previousPage()
{
    if (m_currentPage < 1)
        return;
    --m_currentPage;
    redraw();
}

void MatrixPage::nextPage()
{
    // Also returns when there are no inputs, as 0 >= -1 holds.
    if (m_currentPage >= totalPages() - 1)
        return;
    ++m_currentPage;
    if (m_device)
        m_device->announce(DeviceChange::selection);
    redraw();
}

// The lit flag decides the direction, not a fresh look at the device. An unlit press on output 2
// and input 3 sends route(2, 3); a lit one sends unroute(2) and uses the input number for nothing.
void MatrixPage::press(int output, int input, bool lit)
{
    if (!m_device)
        return;
    if (lit)
        startRoutingChange(this, m_device, QStringLiteral("Taking output %1 off its input").arg(output),
                           [output](Device *device) { return device->unroute(output); });
    else
        startRoutingChange(this, m_device, QStringLiteral("Routing input %1 to output %2").arg(input).arg(output),
                           [output, input](Device *device) { return device->route(output, input); });
}

void MatrixPage::redraw()
{
    if (!m_device)
        return;
    const PortList &inputs = m_device->inputPorts();
    const PortList &outputs = m_device->outputPorts();
    QList<CrosspointGrid::Column> columns;
    for (const int number : paginatedInputs()) {
        const MatrixPort *port = portNumbered(inputs, number);
        // A number the device no longer has a port for keeps its column, labelled with the number
        // itself.
        columns.append({number, port ? port->name : QString::number(number)});
    }
    QList<CrosspointGrid::Row> rows;
    rows.reserve(m_outputs.size());
    for (const int number : std::as_const(m_outputs)) {
        const MatrixPort *port = portNumbered(outputs, number);
        // Without a port the row gets a feed of -1, which matches no port number.
        rows.append({number, port ? port->name : QString::number(number), port ? port->feed : -1});
    }
    m_grid->setCrosspoints(std::move(columns), std::move(rows));
    m_pager->setText(pagerText());
    // The same limits as in previousPage() and nextPage(). With 25 inputs there are three pages,
    // so the forward button goes off at index 2.
    m_back->setEnabled(m_currentPage >= 1);
    m_forward->setEnabled(m_currentPage < totalPages() - 1);
}

} // namespace kelzo::kv661
