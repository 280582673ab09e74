#pragma once

// The units discovery found that are in neither list, one chip each, to be
// added one by one or all at once. Adding does not store the record: the
// settings reach it with the next save.
#include "core/devices/kv627/device.h"

#include <QDialog>
#include <QPointer>

class QPushButton;

namespace kelzo::kv627 {

class DiscoveredUnitsSheet : public QDialog
{
    Q_OBJECT
public:
    explicit DiscoveredUnitsSheet(Device *device, QWidget *parent = nullptr);

    QPushButton *addAllButton() const { return m_addAll; }
    // The add button of each chip, in list order.
    QList<QPushButton *> chipButtons() const { return m_chips; }

    // Adds the unit as listed now, if discovery still lists it.
    void addOne(const Unit &unit);
    void addAll();

private:
    QPointer<Device> m_device;
    QPushButton *m_addAll;
    QList<QPushButton *> m_chips;
};

} // namespace kelzo::kv627
