#pragma once

// Asks for the tag under which a provisioned installation joins the device
// list: one field, pre-filled with a suggestion; Cancel, or Add (also Enter).
#include <QDialog>

class QLineEdit;

namespace kelzo::provisioning {

class DeviceListTagDialog : public QDialog
{
    Q_OBJECT
public:
    DeviceListTagDialog(const QString &suggestion, QWidget *parent = nullptr);

    // As typed.
    QString tag() const;
    QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field = nullptr;
};

} // namespace kelzo::provisioning
