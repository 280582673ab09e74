#pragma once

// Edits one KV-627 unit: its name and group id, and behind "Debug" a static
// address with DHCP off and a reboot; or deletes it from the installation.
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/installation_edits.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::kv627 {

class EditUnitDialog : public QDialog
{
    Q_OBJECT
public:
    EditUnitDialog(ServiceProvider &services, Device *device, const UnitRef &unit, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *groupIdField() const { return m_groupId; }
    QLineEdit *ipField() const { return m_ip; }
    QLineEdit *subnetField() const { return m_subnet; }
    QLineEdit *gatewayField() const { return m_gateway; }
    QCheckBox *debugBox() const { return m_debug; }
    // The messages under the fields, in form order; empty where a field passed.
    QStringList errors() const;

    // Checks the form; when it passes, writes the unit, sends its commands and closes.
    bool save();
    void deleteUnit();

private:
    UnitEditForm form() const;
    void fillNetworkDefaults();

    ServiceProvider &m_services;
    QPointer<Device> m_device;
    UnitRef m_unit;
    QLineEdit *m_name;
    QLineEdit *m_groupId;
    QLineEdit *m_ip;
    QLineEdit *m_subnet;
    QLineEdit *m_gateway;
    QCheckBox *m_debug;
    QWidget *m_network;
    QList<QLabel *> m_errors;
    bool m_nameChanged = false;
    bool m_groupIdChanged = false;
};

// Opens the dialog with the poll held until it closes.
QCoro::Task<> openEditUnitDialog(ServiceProvider &services, QWidget *over, QPointer<Device> device, UnitRef unit);

} // namespace kelzo::kv627
