#pragma once

// The property panel hosted as the layout page's edit mode will host it: the
// editing canvas of a stored layout on the left, the panel in a right sidebar
// of its own width, one configuration built from the canvas's document and
// edit controller and handed to the panel again on every selection change
// and document change. Canvas geometry commits raise the geometry revision.
// Edits go to the document one report at a time; the panel's requests are
// recorded.
#include "support/component_edit_fixture.h"
#include "support/sandbox.h"
#include "support/ui/layout_canvas_host.h"
#include "ui/layout/editor/property_panel/property_panel.h"

#include <QWidget>
#include <memory>

namespace kelzo::test {

// The component editing fixture's layout with, on page p1, a placeholder
// "ph" (stored as a kind no component has, with a field "beam" of 3) at
// (40, 700), 120 × 60; and the variables v_level (page p1, number "Level"),
// v_mode (layout-wide, string "Mode") and v_far (page p2, boolean "Far away").
QString propertyPanelLayoutText();

class PropertyPanelHost : public QWidget
{
public:
    PropertyPanelHost(const QString &layoutText, QSize size);
    ~PropertyPanelHost() override;

    LayoutCanvasHost &canvasHost() { return *m_canvasHost; }
    layout::LayoutDocument &document() { return m_canvasHost->document(); }
    layout::EditModeController &controller() { return m_canvasHost->controller(); }
    layout::PropertyPanel &panel() { return *m_panel; }
    // The instance whose image store and media catalog the panel's pictures use.
    AppContext &context() { return m_sandbox.context(); }
    DocumentEditSink &sink() { return *m_sink; }
    QWidget *sidebar() { return m_sidebar; }

    // The configuration the page would give now.
    layout::PropertyPanelConfig currentConfig() const;
    layout::ComponentPtr stored(const QString &id) const { return m_canvasHost->stored(id); }
    // Shown, laid out, with the canvas's visible set.
    void showAndSettle();
    // Makes the window the active one again (before typing into it).
    void activate();

    quint64 geometryRevision = 0;
    std::chrono::milliseconds imageProbeTimeout = layout::kImageProbeTimeout;
    QStringList deleteComponentRequests;
    QStringList deleteGroupRequests;
    int createCommandRequests = 0;

private:
    void refresh();

    // First made, last gone: the document needs its instance.
    Sandbox m_sandbox;
    layout::LayoutImageSources m_imageSources;
    LayoutCanvasHost *m_canvasHost;
    std::unique_ptr<DocumentEditSink> m_sink;
    std::shared_ptr<layout::LayoutDocument> m_document;
    QWidget *m_sidebar;
    layout::PropertyPanel *m_panel;
    qsizetype m_commitsSeen = 0;
};

} // namespace kelzo::test
