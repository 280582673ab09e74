#pragma once

// The Audio tab of the KV-676 and KV-684: per output the source of its
// analog audio and its HDMI and analog ("Dec") audio switches, on the KV-684
// its audio return channel too, then "All".
#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::kv676 {

class Device;
class MainPage;

class AudioTab : public QWidget
{
    Q_OBJECT
public:
    AudioTab(Device *device, MainPage *page, QWidget *parent = nullptr);

private:
    void show();
    QString sourceLabel(int source) const;

    Device *m_device;
    QList<QLabel *> m_names;
    QList<QComboBox *> m_sources;  // one more for "All"
    QList<QList<ToggleSwitch *>> m_switches;  // per output: HDMI, Dec and on the KV-684 ARC
};

} // namespace kelzo::kv676
