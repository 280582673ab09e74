#pragma once

// The outputs as cards that wrap into lines, for wide windows: the output's
// name in bold and its drop-down at the card's right end.
#include "ui/devices/kv661/routing_table.h"

namespace kelzo::kv661 {

class WrapRoutingTable : public RoutingTable
{
    Q_OBJECT
public:
    static constexpr int kCardWidth = 300;
    static constexpr int kCardHeight = 84;

    WrapRoutingTable(QList<int> inputs, QList<int> outputs, Device *device, QWidget *parent = nullptr);

protected:
    QWidget *makeEntry(int output, OutputSourceBox *box, RoutingNameLabel *name, QWidget *parent) override;
    QLayout *makeLayout(QWidget *content) override;
};

} // namespace kelzo::kv661
