#pragma once

// The Input tab of the KV-676 and KV-684: per input its video switch and the
// EDID it takes (the drop-down shows the one in use), then "All".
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

class InputTab : public QWidget
{
    Q_OBJECT
public:
    InputTab(Device *device, MainPage *page, QWidget *parent = nullptr);

private:
    void show();

    Device *m_device;
    QList<QLabel *> m_names;
    QList<ToggleSwitch *> m_videos;
    QList<QComboBox *> m_edids;  // one more for "All"
};

// "Default 1:", "User 2:" or "Output 1:" and the EDID's name below it.
QString edidChoiceLabel(int slot, const QString &name);

} // namespace kelzo::kv676
