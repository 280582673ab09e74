/*
 * Builds one drop-down and one name label per output inside a scroll area and refreshes them from
 * the device. Subclasses decide the arrangement through makeLayout() and makeEntry(), and call
 * build() from their own constructors.
 */
#include "ui/devices/kv661/routing_table.h"

#include "core/devices/kv661/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv661/output_source_box.h"
#include "ui/devices/kv661/routing_name_label.h"
#include "ui/devices/kv661/view_ports.h"

#include <QLayout>

namespace kelzo::kv661 {

RoutingTable::RoutingTable(QList<int> inputs, QList<int> outputs, Device *device, QWidget *parent)
    : QScrollArea(parent), m_inputs(std::move(inputs)), m_outputs(std::move(outputs)), m_device(device)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(this);
}

void RoutingTable::build()
{
    auto *content = new QWidget(this);
    QLayout *layout = makeLayout(content);
    for (const int output : std::as_const(m_outputs)) {
        auto *box = new OutputSourceBox(output, content);
        auto *name = new RoutingNameLabel(content);
        // Passes the signal straight on, so the owner connects once to the table rather than to
        // each box.
        connect(box, &OutputSourceBox::sourceChosen, this, &RoutingTable::sourceChosen);
        layout->addWidget(makeEntry(output, box, name, content));
        // Both lists grow together: redraw() relies on the same index meaning the same output.
        m_boxes << box;
        m_names << name;
    }
    // The layout is already in place, as QScrollArea needs for the content to show.
    setWidget(content);
    redraw();
}

// Gives nullptr for an output this table does not list.
OutputSourceBox *RoutingTable::sourceBox(int output) const
{
    for (OutputSourceBox *box : m_boxes)
        if (box->output() == output)
            return box;
    return nullptr;
}

void RoutingTable::redraw()
{
    if (!m_device)
        return;
    const PortList &inputs = m_device->inputPorts();
    const PortList &outputs = m_device->outputPorts();
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        const MatrixPort *output = portNumbered(outputs, m_boxes.at(i)->output());
        m_boxes.at(i)->redraw(m_inputs, inputs, output);
        // A port the device does not have is shown by its number.
        m_names.at(i)->setFullText(output ? output->name : QString::number(m_boxes.at(i)->output()));
    }
}

} // namespace kelzo::kv661
