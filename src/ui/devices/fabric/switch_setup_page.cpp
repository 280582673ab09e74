#include "ui/devices/fabric/switch_setup_page.h"

#include "core/devices/fabric/device.h"

#include <QPushButton>

namespace kelzo::fabric {

vlanswitch::SwitchManagementLook switchSetupLook()
{
    vlanswitch::SwitchManagementLook look;
    look.title = QStringLiteral("Switch Setup");
    look.aliasCaption = QStringLiteral("Alias");
    look.firstRemovable = true;
    look.checksTypedIdRange = true;
    look.lowestId = 1;
    look.plainIpv4 = true;
    look.checksAliases = true;
    look.namesMarkedFields = true;
    look.headingFollowsId = true;
    look.namesNewSwitches = true;
    look.idFormsFirst = true;
    look.markedTitle = QStringLiteral("Invalid Input");
    look.markedText = QStringLiteral("Please correct the invalid inputs marked in red before saving.");
    look.stackedCards = true;
    look.columnWidth = SwitchSetupPage::kColumn_px;
    look.twoColumnsFrom = SwitchSetupPage::kTwoColumns_px;
    look.idClickSelectsAll = true;
    look.addLabel = QStringLiteral("Add Switch");
    look.staysOpen = true;
    return look;
}

SwitchSetupPage::SwitchSetupPage(Device *device, QWidget *parent)
    : SwitchManagementPage(device, switchSetupLook(), parent)
{
    setObjectName(QStringLiteral("fabricSwitchSetupPage"));
    connect(this, &SwitchManagementPage::kept, this, &SwitchSetupPage::saved);
}

SwitchSetupPage::Card SwitchSetupPage::card(int index) const
{
    Card card{SwitchManagementPage::card(index)};
    card.invalid = card.error;
    return card;
}

QPushButton *SwitchSetupPage::addButton() const
{
    return qobject_cast<QPushButton *>(SwitchManagementPage::addButton());
}

} // namespace kelzo::fabric
