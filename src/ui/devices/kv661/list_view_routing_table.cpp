/*
 * Supplies the two hooks through which RoutingTable::build() makes its layout and then one entry
 * per output, here as rows in a column. The base creates each drop-down and name label, and the
 * row takes both over as children. Filling them with names and routes stays with the base's
 * redraw().
 */
#include "ui/devices/kv661/list_view_routing_table.h"

#include "ui/base/theme.h"
#include "ui/devices/kv661/output_source_box.h"
#include "ui/devices/kv661/routing_name_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::kv661 {

namespace {

constexpr int kMarkSide = 22;

} // namespace

ListViewRoutingTable::ListViewRoutingTable(QList<int> inputs, QList<int> outputs, Device *device, QWidget *parent)
    : RoutingTable(std::move(inputs), std::move(outputs), device, parent)
{
    setObjectName(QStringLiteral("listViewRoutingTable"));
    // Must run from this constructor: build() calls the virtual makeLayout() and makeEntry(), and
    // during the base constructor these overrides are not yet in force.
    build();
}

QLayout *ListViewRoutingTable::makeLayout(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    // Keeps a few rows packed at the top instead of spread over the whole height.
    column->setAlignment(Qt::AlignTop);
    return column;
}

QWidget *ListViewRoutingTable::makeEntry(int output, OutputSourceBox *box, RoutingNameLabel *name, QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("outputRow_%1").arg(output));
    setCard(row);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(8);
    auto *mark = new QLabel(QString::number(output), row);
    mark->setFixedSize(kMarkSide, kMarkSide);
    mark->setAlignment(Qt::AlignCenter);
    // A filled square in the text colour with the number cut out of it.
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    const ColorScheme scheme = colorScheme();
    palette.setColor(QPalette::Window, scheme.onSurface);
    palette.setColor(QPalette::WindowText, scheme.surface);
    mark->setPalette(palette);
    line->addWidget(mark);
    name->setParent(row);
    // The stretch hands all spare width to the name, so the drop-down stays at the right edge.
    line->addWidget(name, 1);
    box->setParent(row);
    line->addWidget(box);
    return row;
}

} // namespace kelzo::kv661
