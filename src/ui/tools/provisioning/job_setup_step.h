#pragma once

// Wizard step 0: the endpoint family, the IP pools, manual cabling or switch
// control, the switch model and address (with suggestions and a quick
// discovery), preview and strict mode, and the job summary. It edits the
// job only through the controller and redraws when the page asks it to.
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo {
class SelectableChip;
class ToggleSwitch;
} // namespace kelzo

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class AvWizardExpandableSection;
class IpPoolConfigCard;
class ManualIsolationModeHint;
class SwitchIpField;

class JobSetupStep : public QWidget
{
    Q_OBJECT
public:
    // The widest the form gets.
    static constexpr int kReadableWidth = 880;

    explicit JobSetupStep(AvBulkProvisionWizard &controller, QWidget *parent = nullptr);

    void refresh();
    // Continue refused at Setup: marks the field that misses its value (the
    // switch model, else the switch address) with the hint, gives it the
    // focus and scrolls it into view. False when neither is at fault.
    bool markMissingField(const QString &hint);
    // The text under the model field; empty when unmarked.
    QString switchModelError() const;

    // Where the IP-pool card and the cabling guide go.
    AvWizardExpandableSection *ipPoolsSection() const { return m_pools; }
    IpPoolConfigCard *ipPoolCard() const { return m_poolCard; }
    AvWizardExpandableSection *cablingGuideSection() const { return m_guide; }
    QWidget *switchBlock() const { return m_switchBlock; }
    SwitchIpField *switchIpField() const { return m_ipField; }
    QComboBox *switchModelBox() const { return m_model; }
    QComboBox *familyBox() const { return m_family; }
    SelectableChip *manualChoice() const { return m_manual; }
    SelectableChip *switchChoice() const { return m_switchControl; }
    ToggleSwitch *previewSwitch() const { return m_preview; }
    ToggleSwitch *strictSwitch() const { return m_strict; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildSwitchBlock(QWidget *parent);
    void refreshSwitchBlock();
    void setSwitchModelError(const QString &text);
    void focusAndReveal(QWidget *field);

    AvBulkProvisionWizard &m_controller;
    QHBoxLayout *m_outer = nullptr;
    bool m_refreshing = false;
    bool m_focusedIp = false;
    QComboBox *m_family = nullptr;
    QLabel *m_familyNote = nullptr;
    AvWizardExpandableSection *m_pools = nullptr;
    IpPoolConfigCard *m_poolCard = nullptr;
    SelectableChip *m_manual = nullptr;
    SelectableChip *m_switchControl = nullptr;
    ManualIsolationModeHint *m_modeHint = nullptr;
    QWidget *m_switchBlock = nullptr;
    QComboBox *m_model = nullptr;
    QLabel *m_modelError = nullptr;
    QLabel *m_noModelNote = nullptr;
    QVBoxLayout *m_bannerSlot = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_cannotIsolate = nullptr;
    SwitchIpField *m_ipField = nullptr;
    QPushButton *m_stopScan = nullptr;
    AvWizardExpandableSection *m_guide = nullptr;
    QWidget *m_ip681 = nullptr;
    ToggleSwitch *m_preview = nullptr;
    ToggleSwitch *m_strict = nullptr;
    QVBoxLayout *m_summarySlot = nullptr;
    QWidget *m_summary = nullptr;
};

} // namespace kelzo::provisioning
