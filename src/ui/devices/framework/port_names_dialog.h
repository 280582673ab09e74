#pragma once

// The names a matrix keeps for its inputs and outputs: one field per port,
// "Reset" (to "Input" n and "Output" n, after asking) and "Save". A name the
// device cannot take is marked under its field before anything is sent; a
// failed send keeps the dialog open and says why. The poll holds while it is open.
#include "core/devices/framework/matrix_device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo {

class PortNamesDialog : public QDialog
{
    Q_OBJECT
public:
    // The device must offer PortNaming.
    PortNamesDialog(MatrixDevice *device, const QString &title, QWidget *parent = nullptr);

    // Inputs first, then outputs, in port order.
    QList<QLineEdit *> fields() const { return m_fields; }
    QString fieldError(int index) const;
    // Why the last send failed; empty when none did.
    QString problem() const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *resetButton() const { return m_reset; }

    // Checks the fields, sends the names and closes; false when a field is
    // refused or the device did not take them.
    QCoro::Task<bool> save();
    // Asks first, then sends the default names and closes.
    QCoro::Task<bool> reset();

private:
    QCoro::Task<bool> send(QStringList inputs, QStringList outputs, bool reset);
    bool check();

    QPointer<MatrixDevice> m_device;
    DeviceObject::PollHold m_pollHold;
    QWidget *m_messageHost;
    int m_inputs = 0;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_errors;
    QLabel *m_problem;
    QPushButton *m_save = nullptr;
    QPushButton *m_reset = nullptr;
    bool m_sending = false;
};

} // namespace kelzo
