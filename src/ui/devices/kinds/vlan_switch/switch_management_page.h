#pragma once

// "Switch Management": the switches a matrix is built from, each with its id,
// alias, IP address and model. The page edits copies; Save checks them and
// hands the new list to the device (the data read from switch ids no longer
// listed goes), then closes. It talks to no switch: the poll reads the new
// switches once the page has closed.
#include "core/data/device_item.h"
#include "core/devices/kinds/vlan_switch/switch_entry.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kelzo {
class DeviceObject;
}

namespace kelzo::vlanswitch {

class SwitchList;

// Where a family's page differs.
struct SwitchManagementLook
{
    // Every card after the first can be removed.
    bool removable = true;
    // The address and the id are checked as they are typed ("Invalid: ..."
    // on the card), and a save waits until they pass; otherwise the address
    // is checked on save.
    bool checksWhileTyping = true;
    // The lowest switch id a save takes.
    int lowestId = 0;
    // An address that passes every check: the demo's stand-in.
    QString standInAddress = kDemoAddress;
};

class SwitchManagementPage : public QWidget
{
    Q_OBJECT
public:
    SwitchManagementPage(DeviceObject *device, SwitchList *switches, SwitchManagementLook look = {},
                         QWidget *parent = nullptr);
    // A device that keeps its switch list itself.
    template <class Device>
    explicit SwitchManagementPage(Device *device, SwitchManagementLook look = {}, QWidget *parent = nullptr)
        : SwitchManagementPage(device, device, std::move(look), parent)
    {
    }

    struct Card
    {
        QLabel *heading = nullptr;
        QToolButton *remove = nullptr;
        QLineEdit *alias = nullptr;
        QLineEdit *address = nullptr;
        QLineEdit *switchId = nullptr;
        QComboBox *model = nullptr;
        QLabel *error = nullptr;
    };
    int switchCount() const { return int(m_working.size()); }
    Card card(int index) const { return m_cards.value(index); }
    // The fields of a switch flagged now, in the order they were flagged.
    QStringList invalidFields(int index) const;
    QToolButton *saveButton() const { return m_save; }
    QToolButton *reloadButton() const { return m_reload; }
    QToolButton *addButton() const { return m_add; }

    void addSwitch();
    void removeSwitch(int index);
    // Back to the stored list; every edit and error line goes.
    void reload();
    // False when refused: a dialog says why and every edit stays.
    bool save();

Q_SIGNALS:
    void saved();

private:
    struct Working
    {
        SwitchEntry entry;
        QString alias;
        QString address;
        QString switchId;
        QString model;
        QStringList invalid;
    };
    void draw();
    void flag(int index, const QString &field, bool valid);
    void showFlags(int index);
    bool refuse(const QString &title, const QString &text);

    QPointer<DeviceObject> m_device;
    SwitchList *m_switches;
    SwitchManagementLook m_look;
    QList<Working> m_working;
    QList<Card> m_cards;
    QWidget *m_holder;
    QWidget *m_list = nullptr;
    QToolButton *m_save;
    QToolButton *m_reload;
    QToolButton *m_add;
};

} // namespace kelzo::vlanswitch
