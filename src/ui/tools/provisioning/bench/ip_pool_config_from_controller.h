#pragma once

// The pool card of the "IP pools" panel: over the wizard controller, with
// the next addresses, and locked while a run, a bench provision, bench auto
// or a subnet sweep is at work. It follows every change of the controller.
#include <QWidget>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class IpPoolConfigCard;

class IpPoolConfigFromController : public QWidget
{
    Q_OBJECT
public:
    explicit IpPoolConfigFromController(AvBulkProvisionWizard &controller, QWidget *parent = nullptr);

    IpPoolConfigCard *card() const { return m_card; }
    static bool rangesEditable(const AvBulkProvisionWizard &controller);

private:
    AvBulkProvisionWizard &m_controller;
    IpPoolConfigCard *m_card = nullptr;
};

} // namespace kelzo::provisioning
