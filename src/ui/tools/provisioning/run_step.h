#pragma once

// Wizard step 3: the run cockpit, from which the operator starts and watches
// a provisioning run and answers its gates, and in wide windows the side
// panel beside it. It shows the controller's state and calls its
// operations; refresh() draws it again from the controller.
#include "core/tools/provisioning/provisioning_models.h"
#include "ui/tools/provisioning/av_wizard_panel_controller.h"
#include "ui/tools/provisioning/av_wizard_run_actions.h"
#include "ui/tools/provisioning/run_step_cards.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QFrame;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class RunCockpit;
class RunSidePanel;

class RunStep : public QWidget
{
    Q_OBJECT
public:
    // What the page lends the step beyond the controller; each must outlive it.
    struct Hooks {
        AvWizardRunActions run;
        std::function<AvWizardPanelBuilder(AvWizardPanelKind)> panelBody;
        std::function<QString(AvWizardPanelKind)> panelTitle;
        RunStepCards cards;
    };

    RunStep(AvBulkProvisionWizard &controller, Hooks hooks, QWidget *parent = nullptr);

    void refresh();
    AvBulkProvisionWizard &controller() const { return m_controller; }
    const Hooks &hooks() const { return m_hooks; }
    RunCockpit *cockpit() const { return m_cockpit; }
    RunSidePanel *sidePanel() const { return m_side; }

    // The ad-hoc pair bench or the IP694 channel bench.
    bool isBench() const;
    bool isAdHoc() const;
    bool isSwitchReady() const;
    // A gate card (or the review card) takes the place of the hero card.
    bool inGateLayout() const;
    // The kinds of the side panel, in their order.
    QList<AvWizardPanelKind> offeredKinds() const;

    // Starts a run after the capacity check and, for a live job, the two
    // questions; a run that fails says so in the message bar.
    QCoro::Task<void> startRun();
    QCoro::Task<void> addAdHocDevice(DeviceRole role);
    void openPanel(AvWizardPanelKind kind);

    // "2 isolated · 1 open"; "Status unknown — open to Isolate / Open port"
    // while no port is known to be either.
    static QString isolationSubtitle(const AvBulkProvisionWizard &controller);
    // The message bar's text for a run that ended with an error.
    static QString runStoppedText(const QString &error);

    // The port record strip's open state, kept across redraws.
    bool recordOpen() const { return m_recordOpen; }
    void setRecordOpen(bool open) { m_recordOpen = open; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleSidebarSync();
    void syncSidebar();
    QCoro::Task<bool> ask(QString name, QString icon, QString title, QString text, QString accept);

    AvBulkProvisionWizard &m_controller;
    Hooks m_hooks;
    RunCockpit *m_cockpit = nullptr;
    QFrame *m_divider = nullptr;
    RunSidePanel *m_side = nullptr;
    bool m_recordOpen = false;
    bool m_sidebarSyncPending = false;
    bool m_firstFrameDone = false;
};

} // namespace kelzo::provisioning
