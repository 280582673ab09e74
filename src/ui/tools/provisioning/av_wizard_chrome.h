#pragma once

// What stands above the wizard's step screen: the step header (compact on
// short or landscape windows), the inline notices "Switch IP required" (with
// its "Setup" action) and the saved progress of a resumed job, and what went
// wrong in saving the job.
#include "ui/tools/provisioning/wizard_step_header.h"

#include <QWidget>

class QLabel;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class AvWizardChrome : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        int position = 0;
        int count = 1;
        QString title;
        std::optional<QString> subtitle;
        WizardStepHeader::StepTap onStepTap;
        bool showSwitchIpNotice = false;
        bool showSavedProgress = false;
        // Why the job, or its switch password, was not saved, and what still works.
        QString saveProblem;
    };

    AvWizardChrome(AvBulkProvisionWizard &controller, QWidget *parent = nullptr);

    void set(const Inputs &inputs);
    WizardStepHeader *header() const { return m_header; }
    QWidget *switchIpNotice() const { return m_switchNotice; }
    QWidget *savedProgressNotice() const { return m_savedNotice; }
    QWidget *saveProblemNotice() const { return m_saveNotice; }
    QString saveProblemText() const;

private:
    AvBulkProvisionWizard &m_controller;
    WizardStepHeader *m_header = nullptr;
    QWidget *m_switchNotice = nullptr;
    QWidget *m_savedNotice = nullptr;
    class AvWizardElidedLabel *m_savedText = nullptr;
    QWidget *m_saveNotice = nullptr;
    QLabel *m_saveText = nullptr;
};

} // namespace kelzo::provisioning
