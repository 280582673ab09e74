#pragma once

// Where the wizard page's secondary panels go: the panel the Run step's
// sidebar should show, and the body and title of the page's end drawer while
// one is open. One per wizard page; the page rebuilds on changed() and opens
// its drawer on drawerOpenRequested().
#include "ui/tools/provisioning/av_wizard_panel_kind.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kelzo::provisioning {

// Builds a panel's body inside the given parent.
using AvWizardPanelBuilder = std::function<QWidget *(QWidget *parent)>;

class AvWizardPanelController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<AvWizardPanelKind> requestedSidebarKind() const { return m_sidebarKind; }
    const std::optional<QString> &drawerTitle() const { return m_drawerTitle; }
    const AvWizardPanelBuilder &drawerBuilder() const { return m_drawerBuilder; }
    bool hasDrawer() const { return bool(m_drawerBuilder); }
    bool sidebarAvailable() const { return m_sidebarAvailable; }

    // Stores the drawer and asks the page, one turn of the loop later (once
    // it has rebuilt with the drawer), to open it. The kind is not kept.
    void openDrawer(AvWizardPanelBuilder builder, AvWizardPanelKind kind, const QString &title);
    void clearDrawer();
    void setSidebarAvailable(bool available);
    // Notifies on every call, also with the same kind, so that the sidebar switches to it.
    void showInSidebar(AvWizardPanelKind kind);

Q_SIGNALS:
    void changed();
    void drawerOpenRequested();

private:
    std::optional<AvWizardPanelKind> m_sidebarKind;
    std::optional<QString> m_drawerTitle;
    AvWizardPanelBuilder m_drawerBuilder;
    bool m_sidebarAvailable = false;
};

} // namespace kelzo::provisioning
