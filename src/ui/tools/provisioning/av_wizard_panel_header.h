#pragma once

// The header line of a wizard panel (bottom sheet or end drawer): the title,
// a close button with the tool tip "Close", and a divider under both.
#include <QWidget>

class QToolButton;

namespace kelzo::provisioning {

class AvWizardPanelHeader : public QWidget
{
    Q_OBJECT
public:
    AvWizardPanelHeader(const QString &title, QWidget *parent = nullptr);

    QToolButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void closeClicked();

private:
    QToolButton *m_close = nullptr;
};

} // namespace kelzo::provisioning
