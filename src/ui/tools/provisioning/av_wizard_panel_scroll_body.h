#pragma once

// A panel's body: its content in a vertical scroll area, with margins.
#include <QMargins>
#include <QScrollArea>

namespace kelzo::provisioning {

class AvWizardPanelScrollBody : public QScrollArea
{
    Q_OBJECT
public:
    AvWizardPanelScrollBody(QWidget *content, QMargins margins = QMargins(16, 12, 16, 16), QWidget *parent = nullptr);
};

} // namespace kelzo::provisioning
