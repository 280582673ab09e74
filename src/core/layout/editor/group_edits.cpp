/*
 * Turns each edit of a button group into new group or member instances and hands them to an
 * `EditSink`, whose answer decides whether the edit counts as done. Geometry edits resolve the
 * group's ids to page components, take their common bounds and rewrite every member relative to
 * the top-left corner; the field variants first turn text into numbers and drop edits that change
 * nothing. Label edits resolve one template per member with that member's index values. Commands
 * reach a group in two ways: `groupWithSharedCommand` returns a changed copy, while
 * `bindGroupCommand` writes into the group it is given.
 */
#include "core/layout/editor/group_edits.h"

#include "core/layout/editor/component_edits.h"
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

std::optional<double> groupFieldNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The members for a move or resize, with the warnings the page's log keeps.
QList<ComponentPtr> membersForGeometry(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents)
{
    const QList<ComponentPtr> members = resolveGroupMembers(group, pageComponents, true);
    if (members.isEmpty())
        qWarning().noquote() << QStringLiteral("Warning: No components found for group ") + group.id;
    return members;
}

// Works on a copy because the instance behind the pointer may be shared with other holders. A
// member of any other type gives a null pointer, so callers have to filter by type first.
ComponentPtr withLabel(const ComponentPtr &member, const QString &label)
{
    if (const auto *button = dynamic_cast<const ButtonComponent *>(member.get())) {
        auto copy = std::make_shared<ButtonComponent>(*button);
        copy->text = label;
        return copy;
    }
    if (const auto *dropdown = dynamic_cast<const DropdownWithLabelComponent *>(member.get())) {
        auto copy = std::make_shared<DropdownWithLabelComponent>(*dropdown);
        copy->label = label;
        return copy;
    }
    return nullptr;
}

} // namespace

QList<ComponentPtr> resolveGroupMembers(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents,
                                        bool logMissing)
{
    QList<ComponentPtr> members;
    // The group's list sets the order: ids b, x, a on a page holding a and b give b, a. Null page
    // entries are skipped, so the result holds no null pointer, and the geometry code dereferences
    // members relying on that.
    for (const QString &id : group.componentIds) {
        const auto found = std::find_if(pageComponents.begin(), pageComponents.end(),
                                        [&](const ComponentPtr &c) { return c && c->id == id; });
        if (found != pageComponents.end())
            members << *found;
        else if (logMissing)
            qWarning().noquote() << QStringLiteral("Warning: Component ") + id
                                        + QStringLiteral(" not found in allComponents");
    }
    return members;
}

std::optional<GroupBounds> groupBoundsOf(const QList<ComponentPtr> &members)
{
    if (members.isEmpty())
        return std::nullopt;
    // Starts from the first member, not from the zero defaults, which would stretch the bounds to
    // the origin. Members at x 20 with width 30 and at x 60 with width 40 give left 20, right 100
    // and so width 80.
    GroupBounds b{members.first()->x, members.first()->y, members.first()->x + members.first()->width,
                  members.first()->y + members.first()->height};
    for (const ComponentPtr &c : members) {
        b.left = std::min(b.left, c->x);
        b.top = std::min(b.top, c->y);
        b.right = std::max(b.right, c->x + c->width);
        b.bottom = std::max(b.bottom, c->y + c->height);
    }
    return b;
}

bool isButtonLikeGroup(const ButtonGroup &group)
{
    return group.childType == GroupChildType::button || group.childType == GroupChildType::dropdownWithLabel;
}

bool updateGroupPosition(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents, EditSink &sink, double x,
                         double y)
{
    const QList<ComponentPtr> members = membersForGeometry(group, pageComponents);
    const std::optional<GroupBounds> bounds = groupBoundsOf(members);
    if (!bounds)
        return false;
    // One offset for all members keeps their distances: with the left edge at 20 and x 50 the
    // offset is 30, and a member at 60 goes to 90.
    const double dx = x - bounds->left;
    const double dy = y - bounds->top;
    QList<ComponentPtr> moved;
    for (const ComponentPtr &c : members)
        moved << createComponentCopyWith(c, c->x + dx, c->y + dy);
    return sink.componentsUpdated(moved);
}

bool updateGroupSize(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents, EditSink &sink,
                     double width, double height)
{
    const QList<ComponentPtr> members = membersForGeometry(group, pageComponents);
    const std::optional<GroupBounds> bounds = groupBoundsOf(members);
    if (!bounds)
        return false;
    const double oldWidth = bounds->width();
    const double oldHeight = bounds->height();
    // The factors below divide by these sides. Written as a negated comparison, the test also
    // turns away NaN, for which every ordering comparison is false.
    if (!(oldWidth > 0) || !(oldHeight > 0))
        return false;
    // A side of 0 or below would collapse every member onto one edge.
    const double sx = (width > 0 ? width : oldWidth) / oldWidth;
    const double sy = (height > 0 ? height : oldHeight) / oldHeight;
    // Gaps scale along with the members, each axis by its own factor. With left 20 and the width
    // going from 80 to 160 the factor is 2: a member at 60 with width 40 goes to 20 + 40 * 2 = 100
    // with width 80, so its right edge is 180, which is left plus 160.
    QList<ComponentPtr> scaled;
    for (const ComponentPtr &c : members)
        scaled << createComponentCopyWith(c, bounds->left + (c->x - bounds->left) * sx,
                                          bounds->top + (c->y - bounds->top) * sy, c->width * sx, c->height * sy);
    return sink.componentsUpdated(scaled);
}

bool commitGroupPositionFromFields(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents,
                                   EditSink &sink, const QString &xText, const QString &yText)
{
    // Resolved without logging here; `updateGroupPosition` resolves again and logs, so a missing
    // member is warned about once per edit, and not at all when nothing changes.
    const std::optional<GroupBounds> bounds = groupBoundsOf(resolveGroupMembers(group, pageComponents));
    if (!bounds)
        return false;
    const double x = groupFieldNumber(xText).value_or(bounds->left);
    const double y = groupFieldNumber(yText).value_or(bounds->top);
    // Exact comparison works because a field that could not be read falls back to the very same
    // double. False here means the sink was not called.
    if (x == bounds->left && y == bounds->top)
        return false;
    return updateGroupPosition(group, pageComponents, sink, x, y);
}

bool commitGroupSizeFromFields(const ButtonGroup &group, const QList<ComponentPtr> &pageComponents, EditSink &sink,
                               const QString &widthText, const QString &heightText)
{
    const std::optional<GroupBounds> bounds = groupBoundsOf(resolveGroupMembers(group, pageComponents));
    if (!bounds)
        return false;
    const std::optional<double> typedWidth = groupFieldNumber(widthText);
    const std::optional<double> typedHeight = groupFieldNumber(heightText);
    // `updateGroupSize` has the same fallback, but it is needed here too, so that a typed 0 or -5
    // compares equal to the current width below and does not count as a change.
    const double width = typedWidth && *typedWidth > 0 ? *typedWidth : bounds->width();
    const double height = typedHeight && *typedHeight > 0 ? *typedHeight : bounds->height();
    if (width == bounds->width() && height == bounds->height())
        return false;
    return updateGroupSize(group, pageComponents, sink, width, height);
}

bool applyGroupBackgroundColor(const ButtonGroup &group, const QList<ComponentPtr> &members, EditSink &sink,
                               const std::optional<QColor> &color)
{
    if (!isButtonLikeGroup(group) || members.isEmpty())
        return false;
    // The copies keep their ids, and the old instances stay as they were for whoever still holds
    // them.
    QList<ComponentPtr> recoloured;
    for (const ComponentPtr &member : members) {
        if (const auto *button = dynamic_cast<const ButtonComponent *>(member.get())) {
            auto copy = std::make_shared<ButtonComponent>(*button);
            copy->backgroundColor = color;
            recoloured << copy;
        } else if (const auto *dropdown = dynamic_cast<const DropdownWithLabelComponent *>(member.get())) {
            auto copy = std::make_shared<DropdownWithLabelComponent>(*dropdown);
            copy->backgroundColor = color;
            recoloured << copy;
        } else {
            // A member without a background of this kind is passed on as the same instance, so the
            // report still covers the whole list.
            recoloured << member;
        }
    }
    return sink.componentsUpdated(recoloured);
}

QList<std::optional<QRgb>> groupMemberColors(const QList<ComponentPtr> &members)
{
    QList<std::optional<QRgb>> colors;
    for (const ComponentPtr &member : members) {
        std::optional<QColor> color;
        if (const auto *button = dynamic_cast<const ButtonComponent *>(member.get()))
            color = button->backgroundColor;
        else if (const auto *dropdown = dynamic_cast<const DropdownWithLabelComponent *>(member.get()))
            color = dropdown->backgroundColor;
        // Compared as 32-bit values including alpha, because two `QColor` objects can differ in
        // their colour model and still show the same colour. Members coloured red, none, red give
        // two entries: red, none.
        const std::optional<QRgb> value = color ? std::optional<QRgb>(color->rgba()) : std::nullopt;
        if (!colors.contains(value))
            colors << value;
    }
    return colors;
}

bool updateGroupName(const ButtonGroup &group, EditSink &sink, const QString &name)
{
    ButtonGroup::Changes changes;
    changes.name = name;
    return sink.groupUpdated(group.copyWith(changes));
}

std::optional<LayoutCommand> groupEffectiveCommand(const ButtonGroup &group, const QList<LayoutCommand> &commands)
{
    // An unbound group and one whose command is no longer in the list both give none;
    // `sharedCommandId` tells them apart.
    if (!group.sharedCommandId)
        return std::nullopt;
    for (const LayoutCommand &command : commands)
        if (command.id == *group.sharedCommandId)
            return command;
    return std::nullopt;
}

std::optional<ButtonGroup> groupWithSharedCommand(const ButtonGroup &group, const QList<LayoutCommand> &commands,
                                                  const std::optional<QString> &commandId)
{
    ButtonGroup next = group;
    if (!commandId) {
        // Only the binding and the template go. Protocol, target, port and the other transport
        // fields keep the values last taken from a command.
        next.sharedCommandId.reset();
        next.commandTemplate.clear();
        return next;
    }
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const LayoutCommand &c) { return c.id == *commandId; });
    if (found == commands.end()) {
        qWarning().noquote() << QStringLiteral("PropertyPanel: group command id not in list (") + *commandId
                                    + QStringLiteral("): no command has this id");
        // An unknown id is refused, not treated as unbinding, so the caller's group keeps the
        // command it had.
        return std::nullopt;
    }
    const LayoutCommand &command = *found;
    // A payload text that is present but empty still wins over the advanced request. The template
    // text is then empty, and the group keeps its old template while taking the new id.
    const QString templateText = command.payloadString ? *command.payloadString
                                 : command.httpAdvancedRequest ? *command.httpAdvancedRequest
                                                               : QString();
    next.sharedCommandId = command.id;
    if (!templateText.isEmpty())
        next.commandTemplate = templateText;
    next.protocol = command.protocol;
    // An optional the command leaves unset falls back to the group's value, whereas protocol,
    // `appendCrlf` and `udpFrame` are always the command's.
    next.target = command.target ? command.target : group.target;
    next.port = command.port ? command.port : group.port;
    next.connectionStrategy = command.connectionStrategy ? command.connectionStrategy : group.connectionStrategy;
    next.httpMethod = command.httpMethod ? command.httpMethod : group.httpMethod;
    next.appendCrlf = command.appendCrlf;
    next.udpFrame = command.udpFrame;
    return next;
}

QList<IndexMapping> groupLabelResolutionMappings(const ButtonGroup &group)
{
    QList<IndexMapping> mappings = group.labelIndexMappings.isEmpty() ? group.indexMappings : group.labelIndexMappings;
    // Names are gathered before any command mapping is added. If the label mappings were empty,
    // the list already is the command mappings and the loop below adds nothing. With label
    // mappings for i and command mappings for i and j, i comes from the label side and j from the
    // command side.
    QStringList names;
    for (const IndexMapping &m : std::as_const(mappings))
        names << m.placeholderName;
    for (const IndexMapping &m : group.indexMappings)
        if (!names.contains(m.placeholderName))
            mappings << m;
    return mappings;
}

std::optional<GroupLabelTemplateResult> groupWithLabelTemplate(const ButtonGroup &group,
                                                               const QList<ComponentPtr> &members,
                                                               const QString &templateText)
{
    const QString trimmed = templateText.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QList<IndexMapping> mappings = groupLabelResolutionMappings(group);
    const CommandTemplateResolver resolver;
    GroupLabelTemplateResult result;
    for (const ComponentPtr &member : members) {
        // Checked before the template is resolved, so a label set for one member survives each
        // change of the group's template.
        if (group.customLabelIds.contains(member->id))
            continue;
        const auto *indexed = dynamic_cast<const ButtonComponent *>(member.get());
        const auto *dropdown = dynamic_cast<const DropdownWithLabelComponent *>(member.get());
        if (!indexed && !dropdown)
            continue;
        // At least one pointer is set after the check above, and the button is preferred, as in
        // `withLabel`. A member without stored values is resolved with an empty set of index
        // values and still gets a label.
        const std::optional<GroupIndexValues> &stored = indexed ? indexed->groupIndexValues : dropdown->groupIndexValues;
        ComponentIndexValues values;
        for (const auto &entry : stored.value_or(GroupIndexValues{}))
            values.insert(entry.first, entry.second);
        const QString label = resolver.resolveTemplate(mappings, trimmed, group.customValueMappings, values);
        // `withLabel` tests for the same two types as the check above, so it returns no null
        // pointer here.
        result.relabelled << withLabel(member, label);
    }
    ButtonGroup::Changes changes;
    // Stored even when no member was relabelled, for example when all have labels of their own.
    changes.labelTemplate = trimmed;
    result.group = group.copyWith(changes);
    return result;
}

bool applyGroupLabelTemplate(const ButtonGroup &group, const QList<ComponentPtr> &members, EditSink &sink,
                             const QString &templateText)
{
    const std::optional<GroupLabelTemplateResult> result = groupWithLabelTemplate(group, members, templateText);
    // The group goes first so that a refusal stops the edit before any label changes; otherwise
    // members could show a template the group does not hold.
    if (!result || !sink.groupUpdated(result->group))
        return false;
    if (!result->relabelled.isEmpty())
        sink.componentsUpdated(result->relabelled);
    // True says that the group took the template. An empty member list is never sent.
    return true;
}

QString groupCommandTemplatePreview(const ButtonGroup &group)
{
    // No member is consulted, so the preview also works for a group without members.
    ComponentIndexValues values;
    for (const IndexMapping &m : group.indexMappings)
        values.insert(m.indexName, 0);
    return resolveLabelTemplatePreview(values, group.customValueMappings, group.indexMappings, group.commandTemplate);
}

QString groupCommandTemplateOf(const LayoutCommand &command, const GroupCommandBinding &binding)
{
    // An empty payload text with the advanced request "GET" shows the difference: without a reader
    // the result is the empty text, with one it is "GET".
    if (!binding.payloadAsText)
        return command.payloadString ? *command.payloadString : command.httpAdvancedRequest.value_or(QString());
    for (const std::optional<QString> &text : {command.payloadString, command.httpAdvancedRequest})
        if (text && !text->isEmpty())
            return *text;
    // A blank payload never reaches the reader, so the reader need not handle one.
    if (command.payload.trimmed().isEmpty())
        return QString();
    return binding.payloadAsText(command.payload).value_or(QString());
}

void bindGroupCommand(ButtonGroup &group, const std::optional<LayoutCommand> &command, const GroupCommandBinding &binding)
{
    // Expects a fresh group. Without a command only the template and protocol are set, so an id,
    // target or port the group already carried would remain.
    group.commandTemplate.clear();
    group.protocol = Protocol::tcp;
    if (!command)
        return;
    group.commandTemplate = groupCommandTemplateOf(*command, binding);
    group.protocol = command->protocol;
    group.sharedCommandId = command->id;
    // These are copied even when the command leaves them unset, unlike in
    // `groupWithSharedCommand`, because a new group has no earlier values worth keeping.
    group.connectionStrategy = command->connectionStrategy;
    group.httpMethod = command->httpMethod;
    group.target = command->target;
    group.port = command->port;
}

} // namespace kelzo::layout
