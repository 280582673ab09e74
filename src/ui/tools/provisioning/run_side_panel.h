#pragma once

// The side panel beside the Run step's cockpit in wide windows: the panel
// kind the page's panel host asks for (when the step offers it, else the
// first it offers), a row of buttons to switch between the offered kinds,
// and the kind's body.
#include "ui/tools/provisioning/av_wizard_panel_kind.h"

#include <QFrame>
#include <QList>
#include <optional>

class QVBoxLayout;

namespace kelzo::provisioning {

class RunStep;

class RunSidePanel : public QFrame
{
    Q_OBJECT
public:
    RunSidePanel(RunStep &step, QWidget *parent);

    void refresh();
    std::optional<AvWizardPanelKind> shownKind() const { return m_shown; }
    QWidget *body() const { return m_body; }

    static QString kindTitle(AvWizardPanelKind kind);
    static QString kindIcon(AvWizardPanelKind kind);

private:
    RunStep &m_step;
    QVBoxLayout *m_column = nullptr;
    std::optional<AvWizardPanelKind> m_shown;
    QList<AvWizardPanelKind> m_offered;
    bool m_drawn = false;
    QWidget *m_body = nullptr;
};

} // namespace kelzo::provisioning
