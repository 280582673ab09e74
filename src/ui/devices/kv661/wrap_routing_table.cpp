/*
 * Shows the outputs as fixed-size cards in centred, wrapping rows. The constructor hands the port
 * lists to the base and then runs build(), which relies on makeLayout() for the container and
 * makeEntry() for the cards.
 */
#include "ui/devices/kv661/wrap_routing_table.h"

#include "ui/base/theme.h"
#include "ui/devices/kv661/output_source_box.h"
#include "ui/devices/kv661/routing_name_label.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>

namespace kelzo::kv661 {

WrapRoutingTable::WrapRoutingTable(QList<int> inputs, QList<int> outputs, Device *device, QWidget *parent)
    : RoutingTable(std::move(inputs), std::move(outputs), device, parent)
{
    setObjectName(QStringLiteral("wrapRoutingTable"));
    // Called here and not by the base constructor, during which makeEntry() and makeLayout() are
    // still pure virtual and would not reach this class.
    build();
}

QLayout *WrapRoutingTable::makeLayout(QWidget *content)
{
    auto *flow = new FlowLayout(content);
    flow->setContentsMargins(8, 8, 8, 8);
    flow->setSpacings(8, 8);
    flow->setCentredRows(true);
    return flow;
}

QWidget *WrapRoutingTable::makeEntry(int output, OutputSourceBox *box, RoutingNameLabel *name, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("outputCard_%1").arg(output));
    setCard(card);
    card->setFixedSize(kCardWidth, kCardHeight);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(8);
    // The label and the box come ready made; giving them the card as parent makes the card delete
    // them with itself.
    name->setParent(card);
    setTextRole(name, TextRole::strong);
    name->setAlignment(Qt::AlignCenter);
    line->addWidget(name, 1);
    box->setParent(card);
    line->addWidget(box);
    return card;
}

} // namespace kelzo::kv661
