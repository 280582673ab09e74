#pragma once

// The edits behind the group panel: moving and scaling a whole row or grid
// by rewriting its members, the members' background, the name, the shared
// command choice, the label template applied to the members and the preview
// of the command template. Groups and members are values here: every edit
// reports new instances with the old ids and never changes one in place.
#include "core/layout/editor/edit_sink.h"

#include <QColor>
#include <functional>
#include <optional>

namespace kelzo::layout {

// The members' outer edges.
struct GroupBounds
{
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// The components of the page listed by the group, in the group's order; ids
// without a component are left out (and logged with `logMissing`).
QList<ComponentPtr> resolveGroupMembers(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents,
                                        bool logMissing = false);
std::optional<GroupBounds> groupBoundsOf(const QList<ComponentPtr> &members);

// `button` and `dropdownWithLabel` groups carry a background of their own.
bool isButtonLikeGroup(const ButtonGroup &group);

// Every member moved by one offset so that the group's top-left corner lands
// on (x, y). False when nothing was reported.
bool updateGroupPosition(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents, EditSink &sink, double x,
                         double y);
// Member positions and sizes scaled from the group's top-left corner. A side
// not above 0 keeps the current one; a group that spans no width or height
// now is left alone.
bool updateGroupSize(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents, EditSink &sink,
                     double width, double height);

// The geometry fields' texts, read in the C locale with blanks ignored; text
// that is no finite number keeps the current value. Both fields of a pair are
// read, so a fraction that the field shows rounded snaps to what it shows.
// Nothing is reported when neither value changes.
bool commitGroupPositionFromFields(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents,
                                   EditSink &sink, const QString &xText, const QString &yText);
bool commitGroupSizeFromFields(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents, EditSink &sink,
                               const QString &widthText, const QString &heightText);

// The background of every button and labelled dropdown among the members set
// (none clears it); every member is reported, changed or not. Nothing for a
// group that is not button-like.
bool applyGroupBackgroundColor(const ButtonGroup &group, const QList<ComponentPtr> &members, EditSink &sink,
                               const std::optional<QColor> &color);

// The distinct member backgrounds of a button-like group (none counts as a
// value of its own), in first-seen order.
QList<std::optional<QRgb>> groupMemberColors(const QList<ComponentPtr> &members);

// The group with `name` as typed.
bool updateGroupName(const ButtonGroup &group, EditSink &sink, const QString &name);

// The shared command bound to the group: the first command with that id.
std::optional<LayoutCommand> groupEffectiveCommand(const ButtonGroup &group, const QList<LayoutCommand> &commands);

// The group after the "Group command" choice: none unbinds it and empties the
// template; a command gives its id, its payload text (else its advanced
// request; an empty one keeps the group's template) and its transport. None
// when the id names no command (logged).
std::optional<ButtonGroup> groupWithSharedCommand(const ButtonGroup &group, const QList<LayoutCommand> &commands,
                                                  const std::optional<QString> &commandId);

// The mappings a label template is resolved with: the label mappings (else the
// command mappings), then the command mappings whose placeholder they leave.
QList<IndexMapping> groupLabelResolutionMappings(const ButtonGroup &group);

struct GroupLabelTemplateResult
{
    ButtonGroup group;
    // The buttons and labelled dropdowns with their new label, in member order.
    QList<ComponentPtr> relabelled;
};
// The template (trimmed) stored in the group and resolved for every button
// and labelled dropdown that has no label of its own; none for a blank one.
std::optional<GroupLabelTemplateResult> groupWithLabelTemplate(const ButtonGroup &group,
                                                               const QList<ComponentPtr> &members,
                                                               const QString &templateText);
// Reports the group first, then the relabelled members.
bool applyGroupLabelTemplate(const ButtonGroup &group, const QList<ComponentPtr> &members, EditSink &sink,
                             const QString &templateText);

// The command template resolved for index 0 of every command mapping;
// variable placeholders stay as typed.
QString groupCommandTemplatePreview(const ButtonGroup &group);

// How a group takes a command's template when it is bound to it.
struct GroupCommandBinding
{
    // When set, the first template text that is not empty wins: the payload
    // text, the advanced request, then the payload as this reads it (none:
    // no template). Unset, a payload text the command has wins even empty,
    // then its advanced request.
    std::function<std::optional<QString>(const QString &payload)> payloadAsText;
};
// The template a group bound to the command sends.
QString groupCommandTemplateOf(const LayoutCommand &command, const GroupCommandBinding &binding = {});
// A new group bound to the command: its id, template and transport; none
// leaves it unbound with no template over TCP.
void bindGroupCommand(ButtonGroup &group, const std::optional<LayoutCommand> &command,
                      const GroupCommandBinding &binding = {});

} // namespace kelzo::layout
