#pragma once

// One entry of a job's device registry as a flat outlined card: the status
// icon, the title, the assigned address as a link, the MAC, the kv681 line's
// VLAN and group, the last error, and a chip with the status.
#include "core/tools/provisioning/device_registry_entry.h"

#include <QFrame>

class QLabel;

namespace kelzo::provisioning {

class RegistryEntryCard : public QFrame
{
    Q_OBJECT
public:
    RegistryEntryCard(const DeviceRegistryEntry &entry, bool sequenceNumbering, QWidget *parent = nullptr);

    // "Encoder #3" under sequence numbering, else "Port 3 · Encoder".
    static QString title(const DeviceRegistryEntry &entry, bool sequenceNumbering);
    // "VLAN 005 · Group 3", for the kv681 line only; empty otherwise.
    static QString vlanLine(const DeviceRegistryEntry &entry);
};

} // namespace kelzo::provisioning
