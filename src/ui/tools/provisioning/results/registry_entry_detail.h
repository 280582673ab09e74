#pragma once

// Every detail of one registry entry in a bottom sheet over the window: the
// model, role, status, addresses (as endpoint links when launchable), MAC,
// and the VLAN, encoder number and multicast group where they apply.
#include "core/tools/provisioning/device_registry_entry.h"

#include <QWidget>

namespace kelzo::provisioning {

class RegistryEntryDetail : public QWidget
{
    Q_OBJECT
public:
    struct Row {
        QString label;
        QString value;
        bool operator==(const Row &) const = default;
    };

    RegistryEntryDetail(const DeviceRegistryEntry &entry, QWidget *parent = nullptr);

    // "Unit #3" under sequence numbering, else "Port 3".
    static QString title(const DeviceRegistryEntry &entry, bool sequenceNumbering);
    static QList<Row> rows(const DeviceRegistryEntry &entry);
};

// Opens the sheet over the context's window; it closes itself (its close
// button, Escape or a tap beside it). Returns the sheet.
QWidget *showRegistryEntryDetail(QWidget *context, const DeviceRegistryEntry &entry, bool sequenceNumbering);

} // namespace kelzo::provisioning
