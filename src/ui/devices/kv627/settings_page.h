#pragma once

// The settings of a KV-627 installation: polling and its interval, UDP
// discovery and the network card it uses, the command channel (TCP or
// TELNET), and rebooting units. Every control writes the settings at once
// and stores them; there is no Save.
#include "core/devices/kv627/device.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace kelzo {
class ServiceProvider;
class PageScaffold;
class ToggleSwitch;
} // namespace kelzo

namespace kelzo::kv627 {

// The seconds the interval slider steps through.
inline const QList<int> kIntervalChoices{5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 60};

class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    SettingsPage(ServiceProvider &services, Device *device, QWidget *parent = nullptr);

    ToggleSwitch *pollingSwitch() const { return m_polling; }
    QSlider *intervalSlider() const { return m_interval; }
    ToggleSwitch *discoverySwitch() const { return m_discovery; }
    QComboBox *interfaceChoice() const { return m_nic; }
    QPushButton *modeButton(const QString &mode) const;
    QComboBox *rebootChoice() const { return m_reboot; }
    QPushButton *rebootButton() const { return m_rebootButton; }
    // The rows shown only while polling is on.
    QWidget *pollingRows() const { return m_pollingRows; }

    void setPolling(bool on);
    void setIntervalIndex(int index);
    void setDiscovery(bool on);
    // None for automatic.
    void chooseInterface(std::optional<QString> address);
    void setMode(int index);
    // Asks first; queues a reboot of the chosen units when confirmed.
    QCoro::Task<void> reboot();

private:
    void rebuild();
    void fillInterfaces();
    void fillRebootTargets();
    void store();

    ServiceProvider &m_services;
    QPointer<Device> m_device;
    PageScaffold *m_scaffold;
    ToggleSwitch *m_polling;
    QWidget *m_pollingRows;
    QSlider *m_interval;
    QLabel *m_intervalText;
    ToggleSwitch *m_discovery;
    QComboBox *m_nic;
    QList<QPushButton *> m_modeButtons;
    QComboBox *m_reboot;
    QPushButton *m_rebootButton;
    int m_intervalIndex = 0;
    int m_modeIndex = 0;
    QString m_rebootTarget = QStringLiteral("All");
};

} // namespace kelzo::kv627
