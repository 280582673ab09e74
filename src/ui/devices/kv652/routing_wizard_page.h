#pragma once

// The routing wizard of a KV-652/653: four steps (switch count, switch
// properties, port assignment, VLANs) on a working copy of the device's
// settings, a step strip whose tabs light up as steps complete, Back and
// Continue. Continue on the last step asks before it applies the setup to
// the device and stores the record; every other way out writes nothing.
#include "core/devices/kv652/routing_wizard.h"
#include "ui/devices/kv652/routing_wizard_steps.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QPushButton;
class QToolButton;

namespace kelzo::kv652 {

class Device;

class RoutingWizardPage : public QWidget
{
    Q_OBJECT
public:
    explicit RoutingWizardPage(Device *device, QWidget *parent = nullptr);
    ~RoutingWizardPage() override;

    RoutingWizard &wizard() { return *m_wizard; }
    const QList<QToolButton *> &stepTabs() const { return m_tabs; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *continueButton() const { return m_continue; }
    // The view of the step shown.
    WizardStepView *stepView() const { return m_view; }
    // Whether a tab's label is lit: its step is shown or the step before it is complete.
    bool tabLit(int index) const;

    // A move to step `requested`; one past the last starts the final submission.
    void goToStep(int requested, bool changedFlag);
    void pressContinue();
    void pressBack();

private:
    QCoro::Task<void> submit();
    QCoro::Task<void> confirmDiscard();
    void showStep();
    void updateTabs();
    void leave();

    QPointer<Device> m_device;
    std::unique_ptr<RoutingWizard> m_wizard;
    QList<QToolButton *> m_tabs;
    QWidget *m_body;
    QPointer<WizardStepView> m_view;
    QPushButton *m_back;
    QPushButton *m_continue;
    bool m_submitting = false;
};

} // namespace kelzo::kv652
