#pragma once

// What the layout page hands the property panel each time it builds it: the
// selection of the shown page, the layout's library, and where edits go.
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/edit_sink.h"
#include "core/layout/images/layout_image_provider.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_variable.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace kelzo::layout {

struct PropertyPanelConfig
{
    // The member chosen inside the selected group, else the first selected
    // id on the shown page; none when that id is not on the page.
    ComponentPtr selectedComponent;
    // The shown page's components whose ids are selected, in selection order.
    QList<ComponentPtr> selectedComponents;
    QList<ComponentPtr> pageComponents;
    QList<LayoutCommand> commands;
    QList<LayoutMacro> macros;
    QList<std::shared_ptr<LayoutVariable>> variables;
    // Number of selected ids on the shown page.
    int selectionCount = 0;
    // Given only when every member is on the shown page.
    std::optional<ButtonGroup> selectedGroup;
    // The open layout (its folders, its pages); read while building only.
    std::shared_ptr<LayoutDocument> document;
    qint64 deviceId = 0;
    QString pageId;
    QPointer<EditModeController> editController;
    // Where component and group edits go; owned by the host, which outlives
    // the panel.
    EditSink *edits = nullptr;
    // Grows by one at each canvas geometry commit touching a shown component.
    quint64 geometryRevision = 0;
    // Where the image probes read pictures, and how long they wait.
    LayoutImageSources imageSources{};
    std::chrono::milliseconds imageProbeTimeout = kImageProbeTimeout;
};

} // namespace kelzo::layout
