#pragma once

// "Label for port N": the installer's room or zone label of one port.
#include <QDialog>

class QLineEdit;

namespace kelzo::provisioning {

class PortLabelDialog : public QDialog
{
    Q_OBJECT
public:
    PortLabelDialog(int port, const QString &label, QWidget *parent = nullptr);

    QString text() const;
    QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field = nullptr;
};

} // namespace kelzo::provisioning
