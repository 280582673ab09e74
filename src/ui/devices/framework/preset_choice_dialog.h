#pragma once

// Stores the routing in force as one of the device's presets, or switches to
// one: a list of the presets by name, one chosen, and the button that sends
// it. The device's answer is shown: on success the page says which preset,
// else the dialog stays open and says why.
#include "core/devices/framework/matrix_device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kelzo {

class PresetChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Action { save, load, clear };
    // Save needs PresetSaving of the device, Load PresetRecall, Clear PresetClearing.
    PresetChoiceDialog(MatrixDevice *device, Action action, const QString &title, QWidget *parent = nullptr);

    QList<QRadioButton *> choices() const { return m_choices; }
    QPushButton *actionButton() const { return m_action; }
    // The chosen preset's number, from 1.
    int chosen() const;
    void choose(int number);
    // Why the last try failed; empty when none did.
    QString problem() const;
    // Sends the chosen preset; true when the device took it (the dialog is then closed).
    QCoro::Task<bool> act();

private:
    QPointer<MatrixDevice> m_device;
    DeviceObject::PollHold m_pollHold;
    Action m_kind;
    QWidget *m_messageHost;
    QButtonGroup *m_group;
    QList<QRadioButton *> m_choices;
    QLabel *m_problem;
    QPushButton *m_action;
    bool m_sending = false;
};

} // namespace kelzo
