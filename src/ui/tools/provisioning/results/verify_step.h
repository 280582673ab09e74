#pragma once

// Wizard step 4: the verification pass over the registry. The job summary,
// what to check (or that everything verified), the Verify button and the
// counts; for bench jobs the tiles of the bench subnet and failed-devices
// panels; in wide windows the registry beside it. A pass that fails is
// reported here ("Verification stopped: …"); the job log keeps its details.
#include "core/tools/provisioning/device_registry_entry.h"
#include "ui/tools/provisioning/av_wizard_panel_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class JobSummaryStrip;

class VerifyStep : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        // Ad-hoc pair or IP694 channel bench.
        std::function<bool()> isBench;
        // The subnet sweep card of the "Bench subnet" panel.
        AvWizardPanelBuilder subnetBody;
        // The device pipeline of the registry panel while the job has journeys; else registry cards.
        AvWizardPanelBuilder pipelineBody;
    };

    VerifyStep(AvBulkProvisionWizard &controller, Inputs inputs, QWidget *parent = nullptr);

    void refresh();
    // The Verify button's work: the pass, and its failure in the message bar.
    QCoro::Task<void> verify();

    QPushButton *verifyButton() const { return m_verify; }
    QLabel *countLine() const { return m_counts; }
    QLabel *introText() const { return m_intro; }
    QFrame *successCard() const { return m_success; }
    QLabel *successText() const { return m_successText; }
    QWidget *registryPanel() const { return m_registryPanel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeRegistryPanel();
    void fillRegistryList();
    void fillBenchTiles();

    AvBulkProvisionWizard &m_controller;
    Inputs m_inputs;
    JobSummaryStrip *m_strip = nullptr;
    QFrame *m_success = nullptr;
    QLabel *m_successText = nullptr;
    QLabel *m_intro = nullptr;
    QPushButton *m_verify = nullptr;
    QLabel *m_counts = nullptr;
    QWidget *m_tiles = nullptr;
    QVBoxLayout *m_tileColumn = nullptr;
    bool m_tilesBench = false;
    bool m_tilesSweeping = false;
    bool m_tilesBuilt = false;
    QFrame *m_divider = nullptr;
    QWidget *m_registryPanel = nullptr;
    QWidget *m_registryList = nullptr;
    QVBoxLayout *m_registryColumn = nullptr;
    QList<DeviceRegistryEntry> m_listed;
    bool m_listedPipeline = false;
    bool m_listBuilt = false;
};

} // namespace kelzo::provisioning
