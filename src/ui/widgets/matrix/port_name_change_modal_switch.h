#pragma once

// "Port Settings" of a matrix whose ports each carry a name and a role kept
// by the device itself: every port with its name and its role. A role change
// is sent at once, names on Save; Reset gives the device its factory split of
// roles. Each outcome shown is the device's answer.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <memory>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class AppContext;

class PortNameChangeModalSwitch : public QDialog
{
    Q_OBJECT
public:
    PortNameChangeModalSwitch(AppContext &context, std::shared_ptr<MatrixDevice> device, QWidget *parent = nullptr);

    // Row j shows the j-th port of the device's list of every port.
    QLineEdit *field(int index) const { return m_fields.value(index); }
    QToolButton *modeButton(int index) const { return m_modeButtons.value(index); }

    QCoro::Task<> onPortModeButtonTap(int index, PortRole role);
    QCoro::Task<> save();
    QCoro::Task<> reset();

private:
    void rebuild();
    void styleRoleButton(QToolButton *button, PortRole role);
    QString tag() const;

    AppContext &m_context;
    std::shared_ptr<MatrixDevice> m_device;
    PortRoles *m_roles;
    PortList m_drawnFrom;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    QList<QLineEdit *> m_fields;
    QList<QToolButton *> m_modeButtons;
    // Names typed but not saved yet survive a redraw.
    QHash<int, QString> m_typed;
    bool m_busy = false;
};

} // namespace kelzo
