#pragma once

// The edits behind the property panel's geometry fields: same-id copies of
// any component kind, the geometry edit with the aspect coupling of locked
// images and streams, the commits of the Position and Size cards, and the
// bookkeeping of a group's hand-typed labels. Components are values here: an
// edit never changes one in place but reports a new instance with the old id.
#include "core/layout/editor/edit_sink.h"
#include "core/layout/editor/group_label_template.h"
#include "core/layout/model/layout_variable.h"

#include <memory>
#include <optional>

namespace kelzo::layout {

// What the panel shows, as the edits read it; they never change it.
struct EditTarget
{
    // The primary selection; during an edit still the instance from before it.
    ComponentPtr selectedComponent;
    // Given only when every member is a component of the shown page.
    std::optional<ButtonGroup> selectedGroup;
    QList<ComponentPtr> pageComponents;
    // The selected components on the shown page, in selection order.
    QList<ComponentPtr> selectedComponents;
    QList<std::shared_ptr<LayoutVariable>> variables;
};

struct GeometryChanges
{
    std::optional<double> x{}, y{}, width{}, height{};
};

struct ComponentCopyChanges
{
    std::optional<double> x{}, y{}, width{}, height{};
    std::optional<qint64> zIndex{};
};

// A new instance of the component's kind with its id, style and every own
// field, the given geometry replacing the old; a kind it does not know comes
// back as the same instance.
ComponentPtr copyComponent(const ComponentPtr &component, const ComponentCopyChanges &changes = {});

// The copy a group move or resize makes of a member: at (x, y), with the
// given sides. Texts, radio groups, images and unknown kinds come back as the
// same instance, so they keep their place.
ComponentPtr createComponentCopyWith(const ComponentPtr &component, double x, double y,
                                     std::optional<double> width = std::nullopt,
                                     std::optional<double> height = std::nullopt);

// The Size card's field that took the keyboard focus last.
enum class SizeField { width, height };

// Reports the selected component with the new geometry. A locked image or
// stream with a ratio, given one side only, gets the other from the ratio
// (each side at least 20). False when nothing was reported.
bool updateComponentGeometry(const EditTarget &target, EditSink &sink, const GeometryChanges &changes);

// The card's field texts, read in the C locale with blanks ignored; text that
// is no finite number keeps the current value. Nothing is reported when the
// position stays.
bool commitPositionFromFields(const EditTarget &target, EditSink &sink, const QString &xText, const QString &yText);
// As the position, and a typed side that is not above 0 keeps the current
// one. A locked image or stream commits one side only: the height when it was
// focused last or alone changed, else the width.
bool commitSizeFromFields(const EditTarget &target, EditSink &sink, const QString &widthText,
                          const QString &heightText, std::optional<SizeField> lastFocusedSizeField);

// After a member's label was edited to `text`: keeps the selected group's
// `customLabelIds` to the members whose label was typed by hand (not empty
// and not the template's label) and reports the group when the list changed.
// Nothing when no selected group holds the component.
bool reportCustomLabel(const EditTarget &target, EditSink &sink, const QString &componentId, const QString &text,
                       const std::optional<GroupIndexValues> &indexValues);

} // namespace kelzo::layout
