#pragma once

// What the editor's parts hand the layout page (a changed or new component,
// several new ones with their group and command, a geometry commit, a new
// canvas size, a kit change) put into the open layout, each as one document
// edit with the variables the new components need; the document's notice
// then keeps the page's variables, the canvas and the panel in step. Also
// the placement message with its "Fit" action, and the fit itself.
#include "core/layout/editor/edit_sink.h"
#include "core/layout/kits/layout_kit_provenance.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSizeF>
#include <optional>

class QFrame;

namespace kelzo::layout {

class LayoutDocument;
class LayoutPageEditor;

class LayoutPageComponentUpdates : public EditSink
{
public:
    static constexpr int kPlacementMessageMs = 3000;

    explicit LayoutPageComponentUpdates(LayoutPageEditor &editor);
    ~LayoutPageComponentUpdates() override;

    // The property panel's and the canvas's reports. A component the shown
    // page no longer holds changes nothing and marks nothing.
    bool componentUpdated(ComponentPtr component) override;
    bool componentsUpdated(QList<ComponentPtr> components) override;
    bool groupUpdated(ButtonGroup group) override;
    bool componentUpdatedWithCommands(ComponentPtr component, QList<LayoutCommand> commands) override;
    bool groupUpdatedWithCommands(ButtonGroup group, QList<LayoutCommand> commands) override;

    // A palette drop; an image becomes the recent component.
    void componentAdded(const ComponentPtr &component);
    // Rows, grids and presets: moved to (12, 12) and told in the placement message.
    void multipleComponentsAdded(const QList<ComponentPtr> &components, const std::optional<ButtonGroup> &group,
                                 const std::optional<LayoutCommand> &command,
                                 const std::optional<QString> &placementLabel);
    void componentsGeometryCommitted(const QList<ComponentPtr> &components);
    void canvasSizeChanged(double width, double height);
    // The kit catalog for the shown page, then its summary.
    QCoro::Task<> openLayoutKitCatalog();

    // A floating message for 3 s, with "Fit" when asked.
    void showPlacementMessage(const QString &message, bool showFit);
    QFrame *placementMessage() const;
    void fitCanvasToContent();

    // The components of the page stored in place of those with their ids, and
    // the commands in place of those with theirs, with the variables the
    // components need, as one edit; false when the page or a component is missing.
    static bool storeComponents(LayoutDocument &document, const QString &pageId, const QList<ComponentPtr> &components,
                                const QList<LayoutCommand> &commands = {});
    // "Kit "<name>" imported (…)" or "… updated (…)".
    static QString kitSummaryMessage(const LayoutKitSelectionSyncResult &result);
    // What the fit shows of the components: 50 past their far edges, at least 100 × 100.
    static QSizeF fitContentSize(const QList<ComponentPtr> &components);

private:
    bool storeGroup(ButtonGroup group, const QList<LayoutCommand> &commands);

    LayoutPageEditor &m_editor;
    QPointer<QFrame> m_message;
};

} // namespace kelzo::layout
