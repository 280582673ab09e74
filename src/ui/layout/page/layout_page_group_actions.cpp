/*
 * Asks the user before the shown page loses or rearranges components, then makes the change as a
 * single edit of the open document. A confirm method builds its question, awaits the dialog
 * through ask(), and on a yes calls the matching action with nothing but the id. The actions look
 * page and group up again, since either may be gone by the time the dialog closes. Where selected
 * things go away, the selection is cleared silently before the edit and openly after it. The
 * object belongs to the editor, so code after an await must check the editor before touching
 * either.
 */
#include "ui/layout/page/layout_page_group_actions.h"

#include "core/layout/document/layout_document.h"
#include "core/layout/editor/component_edits.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_deletion.h"
#include "core/layout/model/layout_model.h"
#include "ui/base/theme.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSet>

namespace kelzo::layout {

namespace {

QString quoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// Exactly 1 takes the singular, so an empty group reads "0 controls".
QString controls(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" control") : QStringLiteral(" controls"));
}

// A missing key and a value of another type both give nothing, so the caller's value_or decides; a
// string "12" counts as missing.
std::optional<double> number(const Json &entry, const char *key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

} // namespace

LayoutPageGroupActions::LayoutPageGroupActions(LayoutPageEditor &editor) : m_editor(editor) {}

LayoutPageGroupActions::Question LayoutPageGroupActions::componentDeleteQuestion(const QString &componentId)
{
    return {QStringLiteral("deleteComponentDialog"), QStringLiteral("Delete component?"),
            QStringLiteral("Delete component ") + quoted(componentId)
                + QStringLiteral("? Associated variables will be removed."),
            QStringLiteral("Delete"), ActionTone::plain};
}

// The count is of the ids the group lists, including ones that resetLayoutCopies() would not find
// on the page.
LayoutPageGroupActions::Question LayoutPageGroupActions::groupDeleteQuestion(const ButtonGroup &group)
{
    return {QStringLiteral("deleteGroupDialog"), QStringLiteral("Delete group?"),
            QStringLiteral("Delete group ") + quoted(group.name) + QStringLiteral(" and its ")
                + controls(group.componentIds.size()) + QStringLiteral("? Commands in the library are kept."),
            QStringLiteral("Delete"), ActionTone::red};
}

LayoutPageGroupActions::Question LayoutPageGroupActions::ungroupQuestion(const ButtonGroup &group)
{
    return {QStringLiteral("ungroupDialog"), QStringLiteral("Ungroup?"),
            QStringLiteral("Remove group ") + quoted(group.name) + QStringLiteral("? ")
                + controls(group.componentIds.size())
                + QStringLiteral(" remain on the canvas but lose shared command, variable, and index mapping "
                                 "configuration."),
            QStringLiteral("Ungroup"), ActionTone::orange};
}

LayoutPageGroupActions::Question LayoutPageGroupActions::resetQuestion(const ButtonGroup &group)
{
    return {QStringLiteral("resetGroupDialog"), QStringLiteral("Reset group layout?"),
            QStringLiteral("Reset positions of ") + controls(group.componentIds.size()) + QStringLiteral(" in ")
                + quoted(group.name) + QStringLiteral(" to their original layout?"),
            QStringLiteral("Reset"), ActionTone::orange};
}

// The two buttons are found by object name; if either is missing, the dialog is returned with its
// colours and default button as they were. The plain tone skips this step as well.
QDialog *LayoutPageGroupActions::questionDialog(QWidget *parent, const Question &question)
{
    QDialog *dialog = layoutQuestionDialog(parent, question.name, question.title, question.content, question.action);
    auto *action = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
    auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    if (action && cancel && question.tone != ActionTone::plain) {
        // A text button in its colour; Enter stays with "Cancel".
        makeSafeChoiceDefault(cancel, action);
        if (question.tone == ActionTone::orange)
            setButtonKind(action, ButtonKind::caution);
    }
    return dialog;
}

// Builds the moved components without touching the page; resetGroupLayout() puts them in. The
// result follows the group's order and leaves out ids the page does not have.
QList<ComponentPtr> LayoutPageGroupActions::resetLayoutCopies(const ButtonGroup &group, const OperationPage &page)
{
    QHash<QString, ComponentPtr> onPage;
    for (const ComponentPtr &component : page.components)
        onPage.insert(component->id, component);
    QList<ComponentPtr> members;
    for (const QString &id : group.componentIds)
        if (const ComponentPtr member = onPage.value(id))
            members << member;
    QList<ComponentPtr> copies;
    if (members.isEmpty())
        return copies;
    // Without recorded positions the members are laid out afresh from the page's origin, spaced by
    // the first member's size plus a gap of 10.
    const bool recorded = group.originalLayouts && group.originalLayouts->is_object() && !group.originalLayouts->empty();
    if (!recorded) {
        const double w = members.first()->width;
        const double h = members.first()->height;
        // No column count, or one below 1, means a single row, which also keeps the modulo and
        // division below away from zero.
        const qint64 columns = group.gridColumns.value_or(0);
        // The index counts members found, so a missing one leaves no hole. With a first member of
        // 60 by 40 and 3 columns, index 4 lands at x = 1 * 70 = 70, y = 1 * 50 = 50; without
        // columns, index 2 lands at x = 140, y = 0.
        for (qsizetype i = 0; i < members.size(); ++i) {
            const double x = columns >= 1 ? double(i % columns) * (w + 10) : double(i) * (w + 10);
            const double y = columns >= 1 ? double(i / columns) * (h + 10) : 0;
            copies << createComponentCopyWith(members.at(i), x, y);
        }
        return copies;
    }
    for (const ComponentPtr &member : std::as_const(members)) {
        const auto entry = group.originalLayouts->find(member->id.toStdString());
        // A member without a usable entry gets no copy and so stays where it is.
        if (entry == group.originalLayouts->end() || !entry->is_object())
            continue;
        // Each field falls back by itself: an entry with only x 10 and y 20 moves the member there
        // and keeps its width and height.
        copies << createComponentCopyWith(member, number(*entry, "x").value_or(member->x),
                                          number(*entry, "y").value_or(member->y),
                                          number(*entry, "width").value_or(member->width),
                                          number(*entry, "height").value_or(member->height));
    }
    return copies;
}

// Returns a copy, so a caller can still read the group's name and ids after an edit has removed it
// from the layout.
std::optional<ButtonGroup> LayoutPageGroupActions::liveGroup(const QString &groupId) const
{
    if (!m_editor.shownPage())
        return std::nullopt;
    for (const ButtonGroup &group : m_editor.document().layout().buttonGroups)
        if (group.id == groupId)
            return group;
    return std::nullopt;
}

// The editor may be destroyed while the dialog is open, and this object with it. The result is
// therefore worked out from the local guarded pointer, and it is false if the editor is gone or
// hidden, has no page, or the dialog was not accepted.
QCoro::Task<bool> LayoutPageGroupActions::ask(Question question)
{
    const QPointer<LayoutPageEditor> editor(&m_editor);
    const int answer = co_await execAsync(questionDialog(&m_editor, question));
    co_return editor && editor->isVisible() && editor->shownPage() && answer == QDialog::Accepted;
}

// The id is taken by value because it is needed again after the await, when a caller's string may
// no longer exist.
QCoro::Task<> LayoutPageGroupActions::confirmAndDeleteComponent(QString componentId)
{
    const QPointer<LayoutPageEditor> editor(&m_editor);
    if (!m_editor.shownPage() || !m_editor.isVisible())
        co_return;
    Question question = componentDeleteQuestion(componentId);
    const bool confirmed = co_await ask(std::move(question));
    if (confirmed && editor)
        editor->groupActions().deleteComponents({componentId});
}

// The question describes the group as it was when asked; the action gets only the id, so a group
// that vanished meanwhile is left alone by the action's own lookup.
QCoro::Task<> LayoutPageGroupActions::confirmGroupAction(QString groupId, Question (*question)(const ButtonGroup &),
                                                         void (LayoutPageGroupActions::*action)(const QString &))
{
    const QPointer<LayoutPageEditor> editor(&m_editor);
    const std::optional<ButtonGroup> group = liveGroup(groupId);
    if (!group || !m_editor.isVisible())
        co_return;
    Question asked = question(*group);
    const bool confirmed = co_await ask(std::move(asked));
    // Goes through the guarded pointer and not through this object's members, which die with the
    // editor.
    if (confirmed && editor)
        (editor->groupActions().*action)(groupId);
}

// Not a coroutine itself: it hands back the shared routine's task, which keeps its own copy of the
// id.
QCoro::Task<> LayoutPageGroupActions::confirmDeleteGroup(QString groupId)
{
    return confirmGroupAction(std::move(groupId), &groupDeleteQuestion, &LayoutPageGroupActions::deleteGroup);
}

QCoro::Task<> LayoutPageGroupActions::confirmUngroupGroup(QString groupId)
{
    return confirmGroupAction(std::move(groupId), &ungroupQuestion, &LayoutPageGroupActions::ungroupGroup);
}

QCoro::Task<> LayoutPageGroupActions::confirmResetGroup(QString groupId)
{
    return confirmGroupAction(std::move(groupId), &resetQuestion, &LayoutPageGroupActions::resetGroupLayout);
}

void LayoutPageGroupActions::deleteComponents(const QStringList &componentIds)
{
    const PagePtr page = m_editor.shownPage();
    if (!page || componentIds.isEmpty())
        return;
    const QString pageId = page->id;
    // A recent component that is not being deleted stays remembered.
    if (m_editor.recentComponentId() && componentIds.contains(*m_editor.recentComponentId()))
        m_editor.setRecentComponentId(std::nullopt);
    EditModeController &controller = m_editor.controller();
    // Cleared before the edit, so that whatever reacts to the document's change does not find a
    // selection naming removed components.
    controller.clearSelectionSilently();
    // The document's notice takes the removed variables out of the page's
    // manager; the deletion only disposes them.
    m_editor.document().edit([&](LayoutModel &layout) {
        LayoutChange change;
        change.parts = LayoutChange::Parts(LayoutChange::components | LayoutChange::variables | LayoutChange::groups);
        change.pageId = pageId;
        change.componentIds = componentIds;
        // All ids go within one edit, so the document is changed once however many there are.
        for (const QString &id : componentIds)
            deleteLayoutComponent(id, layout, *page, nullptr);
        return change;
    });
    controller.clearSelection();
    if (m_editor.inputs().rebuildScheduledMacros)
        m_editor.inputs().rebuildScheduledMacros();
}

void LayoutPageGroupActions::deleteGroup(const QString &groupId)
{
    const PagePtr page = m_editor.shownPage();
    const std::optional<ButtonGroup> group = liveGroup(groupId);
    if (!page || !group)
        return;
    const QString pageId = page->id;
    // Forgotten whether or not it belonged to the group, unlike in deleteComponents().
    m_editor.setRecentComponentId(std::nullopt);
    EditModeController &controller = m_editor.controller();
    controller.clearSelectionSilently();
    m_editor.document().edit([&](LayoutModel &layout) {
        LayoutChange change;
        change.parts = LayoutChange::Parts(LayoutChange::components | LayoutChange::variables | LayoutChange::groups);
        change.pageId = pageId;
        // Read from the copy taken above, which deleting the group cannot empty.
        change.componentIds = group->componentIds;
        deleteLayoutGroup(groupId, layout, *page, nullptr);
        return change;
    });
    controller.clearSelection();
    if (m_editor.inputs().rebuildScheduledMacros)
        m_editor.inputs().rebuildScheduledMacros();
}

void LayoutPageGroupActions::ungroupGroup(const QString &groupId)
{
    if (!liveGroup(groupId))
        return;
    EditModeController &controller = m_editor.controller();
    // Remembered now, because the silent clear below would make the same test fail after the edit.
    // If something else is selected, that selection is left as it is.
    const bool wasSelected = controller.selectedGroupId() == groupId;
    if (wasSelected) {
        m_editor.setRecentComponentId(std::nullopt);
        controller.clearSelectionSilently();
    }
    m_editor.document().edit([&](LayoutModel &layout) {
        layout.removeGroup(groupId);
        LayoutChange change;
        // The components stay on the page, so only the groups are reported as changed and no
        // component ids are named.
        change.parts = LayoutChange::groups;
        return change;
    });
    if (wasSelected)
        controller.clearSelection();
}

void LayoutPageGroupActions::resetGroupLayout(const QString &groupId)
{
    const PagePtr page = m_editor.shownPage();
    const std::optional<ButtonGroup> group = liveGroup(groupId);
    if (!page || !group)
        return;
    const QList<ComponentPtr> copies = resetLayoutCopies(*group, *page);
    // With nothing to move, the document is not edited at all.
    if (copies.isEmpty())
        return;
    const QString pageId = page->id;
    m_editor.document().edit([&](LayoutModel &) {
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = pageId;
        // The copies keep their members' ids, which is how each finds its slot.
        QHash<QString, ComponentPtr> byId;
        for (const ComponentPtr &copy : copies) {
            byId.insert(copy->id, copy);
            change.componentIds << copy->id;
        }
        // Swapping within the slot keeps the page's component order. The slot then holds a new
        // object, so a pointer taken earlier still shows the old position.
        for (ComponentPtr &slot : page->components)
            if (const ComponentPtr copy = byId.value(slot->id))
                slot = copy;
        return change;
    });
    // The selection is kept here, so the panel and toolbar have to be brought up to the replaced
    // components.
    m_editor.refresh();
}

} // namespace kelzo::layout
