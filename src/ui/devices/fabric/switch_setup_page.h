#pragma once

// "Switch Setup" of a KV-735/736: one card per switch with its alias, IP
// address, model and id. The page edits copies; Save checks them, installs
// the list (the data of renumbered switches follows their ids), stores the
// record and reads every switch once to say whether all were reached. The
// page stays open; Reload drops what was not saved.
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"

class QPushButton;

namespace kelzo::fabric {

class Device;

class SwitchSetupPage : public vlanswitch::SwitchManagementPage
{
    Q_OBJECT
public:
    // The card column is at most this wide; two columns from kTwoColumns_px.
    static constexpr int kColumn_px = 1000;
    static constexpr int kTwoColumns_px = 1400;

    explicit SwitchSetupPage(Device *device, QWidget *parent = nullptr);

    // The kit's card; its mark line is called `invalid` here.
    struct Card : SwitchManagementPage::Card
    {
        QLabel *invalid = nullptr;
    };
    Card card(int index) const;
    QPushButton *addButton() const;
    // False when refused (a dialog says why, nothing changed).
    QCoro::Task<bool> save() { return saveAndRead(); }

Q_SIGNALS:
    // After a save, with whether every switch was read.
    void saved(bool everySwitchRead);
};

// How the kit's switch list page reads for this family.
vlanswitch::SwitchManagementLook switchSetupLook();

} // namespace kelzo::fabric
