#pragma once

// One list of the KV-722's IO Settings and Audio pages: a header, then a row
// per port with its name, a switch and a drop-down, each change handed to the
// page. Rows follow the device's settings on every change.
#include "core/devices/kv722/device.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::kv722 {

struct SettingsListSpec {
    QStringList headers;  // three: the port, the switch, the drop-down
    QString objectStem;   // "inputVideo": rows' controls are named "<stem>Switch<n>" and "<stem>Choice<n>"
    bool inputs = false;  // rows name inputs, else outputs
    AvSwitch switchKind = AvSwitch::inputVideo;
    AvChoice choiceKind = AvChoice::audioDelay;
    QList<QPair<QString, int>> entries;  // label, value
    QString hint;                        // shown when the value is none of the entries
};

class SettingsList : public QWidget
{
    Q_OBJECT
public:
    using Run = std::function<void(QCoro::Task<Outcome> sending, QString what)>;
    SettingsList(Device *device, SettingsListSpec spec, Run run, QWidget *parent = nullptr);

    QList<ToggleSwitch *> switches() const { return m_switches; }
    QList<QComboBox *> choices() const { return m_choices; }

private:
    void sync();

    QPointer<Device> m_device;
    SettingsListSpec m_spec;
    QList<QLabel *> m_names;
    QList<ToggleSwitch *> m_switches;
    QList<QComboBox *> m_choices;
};

} // namespace kelzo::kv722
