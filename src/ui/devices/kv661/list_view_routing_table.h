#pragma once

// The outputs as rows of a list, for narrow windows: the output's number in
// a small square, its name, and its drop-down at the right.
#include "ui/devices/kv661/routing_table.h"

namespace kelzo::kv661 {

class ListViewRoutingTable : public RoutingTable
{
    Q_OBJECT
public:
    ListViewRoutingTable(QList<int> inputs, QList<int> outputs, Device *device, QWidget *parent = nullptr);

protected:
    QWidget *makeEntry(int output, OutputSourceBox *box, RoutingNameLabel *name, QWidget *parent) override;
    QLayout *makeLayout(QWidget *content) override;
};

} // namespace kelzo::kv661
