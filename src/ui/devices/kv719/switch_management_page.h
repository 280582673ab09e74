#pragma once

// "Switch Management": the managed switches a KV-719 matrix spans, with
// their numbers, names, addresses and models. Save writes the list into the
// device's settings; the next poll logs in to the listed switches.
#include "core/devices/kv719/device.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace kelzo::kv719 {


class SwitchManagementPage : public QWidget
{
    Q_OBJECT
public:
    explicit SwitchManagementPage(Device *device, QWidget *parent = nullptr);

    struct Fields
    {
        QLineEdit *alias = nullptr;
        QLineEdit *address = nullptr;
        QLineEdit *switchId = nullptr;
        QComboBox *model = nullptr;
    };
    int entryCount() const { return int(_switches.size()); }
    Fields fields(int entry) const { return m_fields.value(entry); }
    void addSwitch();
    void refresh();
    // False when refused (a message says why).
    bool save();

Q_SIGNALS:
    void saved();

private:
    void load();
    void draw();

    QPointer<Device> device;
    QList<SwitchEntry> _switches;
    QList<Fields> m_fields;
    QWidget *m_list = nullptr;
    QWidget *m_holder;
};

} // namespace kelzo::kv719
