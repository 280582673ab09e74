#pragma once

// A flat outlined card that opens a wizard panel: icon, title over a one-line
// subtitle, and a chevron; a click, Enter or Space anywhere runs the action.
#include <QFrame>
#include <functional>

namespace kelzo::provisioning {

class AvWizardPanelEntryTile : public QFrame
{
    Q_OBJECT
public:
    AvWizardPanelEntryTile(const QString &icon, const QString &title, const QString &subtitle,
                           std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace kelzo::provisioning
