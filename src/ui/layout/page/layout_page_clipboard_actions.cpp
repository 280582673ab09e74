/*
 * Carries out copy, paste, delete and clear for the controls selected in a layout page editor.
 * toolbarInputs() gives the toolbar its state and callbacks, which lead back through the editor
 * into the actions here. Copy captures the selection into the clipboard held by the app context's
 * editor services, and paste turns that payload into new components through one document edit and
 * then selects them. Delete asks first and leaves the removal to the editor's group actions. Copy
 * and paste end in the same feedback, a flash and a toast, with a single timer to end the flash.
 */
#include "ui/layout/page/layout_page_clipboard_actions.h"

#include "core/app/app_context.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_clipboard.h"
#include "core/layout/editor/layout_clipboard_payload.h"
#include "core/layout/editor/layout_editor_services.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_provisioning.h"
#include "ui/layout/editor/layout_editor_toast.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/layout/page/layout_page_group_actions.h"
#include "ui/widgets/detach_shown.h"

#include <QPointer>
#include <QTimer>

namespace kelzo::layout {

// The timer is the editor's child and its slot uses the editor by reference; with the editor as
// context, the connection ends when the editor does.
LayoutPageClipboardActions::LayoutPageClipboardActions(LayoutPageEditor &editor)
    : m_editor(editor), m_flashTimer(new QTimer(&editor))
{
    m_flashTimer->setSingleShot(true);
    m_flashTimer->setInterval(kFlashMs);
    QObject::connect(m_flashTimer, &QTimer::timeout, &editor, [&editor] { editor.setFlash(std::nullopt); });
}

// Has to run while the editor's child objects still exist, since the timer is one of them.
// Stopping it keeps a pending timeout from calling setFlash() on an editor that is closing.
LayoutPageClipboardActions::~LayoutPageClipboardActions()
{
    m_flashTimer->stop();
    LayoutEditorToast::dismiss(&m_editor);
}

// The clipboard belongs to the app context, not to this object, so copied controls outlast this
// editor and its page.
LayoutClipboard &LayoutPageClipboardActions::clipboard() const
{
    return m_editor.inputs().context->layoutEditor().clipboard();
}

// The verb comes first: "Copied" with 1 gives "Copied 1 control", with 3 "Copied 3 controls".
QString LayoutPageClipboardActions::countText(const QString &verb, qsizetype count)
{
    return verb + QLatin1Char(' ') + QString::number(count)
           + (count == 1 ? QStringLiteral(" control") : QStringLiteral(" controls"));
}

QString LayoutPageClipboardActions::deleteTitle(qsizetype count)
{
    return count == 1 ? QStringLiteral("Delete control?") : QStringLiteral("Delete controls?");
}

QString LayoutPageClipboardActions::deleteContent(qsizetype count)
{
    return count == 1 ? QStringLiteral("Delete the selected control? Associated variables will be removed.")
                      : QStringLiteral("Delete ") + QString::number(count)
                            + QStringLiteral(" selected controls? Associated variables will be removed.");
}

// A selected group or radio group counts even when no single component is selected.
bool LayoutPageClipboardActions::hasSelection() const
{
    const EditModeController &controller = m_editor.controller();
    return controller.selectedCount() > 0 || controller.selectedGroupId() || controller.selectedRadioGroupId();
}

// With nothing to copy it returns before the write, so an earlier payload stays available for
// pasting.
void LayoutPageClipboardActions::copySelection()
{
    const PagePtr page = m_editor.shownPage();
    if (!page)
        return;
    const QStringList ids = componentIdsForCopy(m_editor.controller(), *page);
    if (ids.isEmpty())
        return;
    clipboard().write(captureLayoutSelection(ids, m_editor.document().layout(), *page));
    showClipboardFeedback(LayoutSelectionFlash::copy, countText(QStringLiteral("Copied"), ids.size()));
}

// Can be repeated on the same payload. Nothing is edited when the clipboard is empty, no page is
// shown or the payload yields no components.
void LayoutPageClipboardActions::pasteSelection()
{
    LayoutClipboardPayload *payload = clipboard().payload();
    const PagePtr page = m_editor.shownPage();
    if (!payload || !page)
        return;
    // The count lives in the payload, so each paste lands one step further: the first is shifted
    // by kPasteStep both ways, the third by three times that, and copies do not cover one another.
    const int k = ++payload->pasteCount;
    const LayoutPasteResult pasted = pasteLayoutClipboard(*payload, QPointF(kPasteStep * k, kPasteStep * k),
                                                          *m_editor.document().layout().idSource());
    if (pasted.components.isEmpty())
        return;
    const QString pageId = page->id;
    // Components, variables and groups go in through one edit that returns one change, so
    // listeners never see a pasted component without its variables.
    m_editor.document().edit([&](LayoutModel &layout) {
        LayoutChange change;
        change.parts = LayoutChange::components;
        change.pageId = pageId;
        const qsizetype variablesBefore = layout.variables.size();
        for (const ComponentPtr &component : pasted.components) {
            page->components.append(component);
            ensureVariablesForComponent(*component, pageId, layout);
            change.componentIds << component->id;
        }
        // Components may need no new variables, so the flag is set only if the list grew, say from
        // 4 to 6. An operation page in edit mode answers this flag by syncing its variable
        // manager.
        if (layout.variables.size() != variablesBefore)
            change.parts |= LayoutChange::variables;
        for (const ButtonGroup &group : pasted.groups)
            layout.buttonGroups.append(group);
        if (!pasted.groups.isEmpty())
            change.parts |= LayoutChange::groups;
        return change;
    });
    EditModeController &controller = m_editor.controller();
    controller.clearSelection();
    // A single pasted group is selected as a group, ready to be moved or deleted as one; otherwise
    // the pasted components are selected by id.
    if (pasted.groups.size() == 1) {
        m_editor.setRecentComponentId(std::nullopt);
        controller.selectGroup(pasted.groups.first());
    } else {
        QStringList ids;
        for (const ComponentPtr &component : pasted.components)
            ids << component->id;
        // A recent component is named only when exactly one was pasted; with several, none stands
        // out and the old id is cleared.
        m_editor.setRecentComponentId(ids.size() == 1 ? std::optional<QString>(ids.first()) : std::nullopt);
        controller.selectMultiple(ids);
    }
    showClipboardFeedback(LayoutSelectionFlash::paste, countText(QStringLiteral("Pasted"), pasted.components.size()));
}

// The editor can be destroyed while the question is open, and this object with it. After each
// co_await the code therefore uses just local values and the QPointer, never a member.
QCoro::Task<> LayoutPageClipboardActions::deleteSelection()
{
    const QPointer<LayoutPageEditor> editor(&m_editor);
    const PagePtr page = m_editor.shownPage();
    if (!page || !m_editor.isVisible())
        co_return;
    const EditModeController &controller = m_editor.controller();
    // A whole group is deleted as a group; when one control inside it is singled out, the
    // component path below is taken instead.
    if (controller.selectedGroupId() && controller.selectedGroup() && !controller.singleSelectedInGroupId()) {
        // Copied, because the selection may change before the answer comes and the group named in
        // the question is the one to delete.
        const ButtonGroup group = *controller.selectedGroup();
        LayoutPageGroupActions::Question question = LayoutPageGroupActions::groupDeleteQuestion(group);
        const bool confirmed = co_await m_editor.groupActions().ask(std::move(question));
        if (confirmed && editor)
            editor->groupActions().deleteGroup(group.id);
        co_return;
    }
    const QStringList ids = componentIdsForCopy(controller, *page);
    if (ids.isEmpty())
        co_return;
    LayoutPageGroupActions::Question question{QStringLiteral("deleteSelectionDialog"), deleteTitle(ids.size()),
                                              deleteContent(ids.size()), QStringLiteral("Delete"),
                                              LayoutPageGroupActions::ActionTone::red};
    const bool confirmed = co_await m_editor.groupActions().ask(std::move(question));
    if (confirmed && editor)
        editor->groupActions().deleteComponents(ids);
}

// Empties the clipboard as well as the selection, and does nothing when both are empty already.
// With only a payload held, the editor's selection and recent component are left alone.
void LayoutPageClipboardActions::clearSelection()
{
    const bool selection = hasSelection();
    if (!selection && !clipboard().hasPayload())
        return;
    clipboard().clear();
    if (selection) {
        m_editor.setRecentComponentId(std::nullopt);
        m_editor.controller().clearSelection();
    }
}

// Restarting the timer gives the newest flash its full kFlashMs: a paste shortly after a copy is
// not cut short by the copy's timeout.
void LayoutPageClipboardActions::showClipboardFeedback(LayoutSelectionFlash flash, const QString &message)
{
    m_flashTimer->stop();
    m_editor.setFlash(flash);
    LayoutEditorToast::show(&m_editor, message);
    m_flashTimer->start();
}

// The values are a snapshot, so they must be asked for again after the selection, clipboard or
// flash changes. The callbacks hold a QPointer to the editor and reach these actions through it,
// so they do nothing once the editor is gone.
LayoutSelectionToolbar::Inputs LayoutPageClipboardActions::toolbarInputs() const
{
    const PagePtr page = m_editor.shownPage();
    const QStringList ids = page ? componentIdsForCopy(m_editor.controller(), *page) : QStringList();
    const LayoutClipboardPayload *payload = clipboard().payload();
    LayoutSelectionToolbar::Inputs inputs;
    inputs.flash = m_editor.flash();
    inputs.canCopy = !ids.isEmpty();
    // Delete works on the same ids as copy, so the two buttons are enabled together; clear is also
    // enabled when only the clipboard holds something.
    inputs.canDelete = inputs.canCopy;
    inputs.hasClipboard = payload != nullptr;
    inputs.clipboardCount = payload ? int(payload->components.size()) : 0;
    inputs.canClear = hasSelection() || payload != nullptr;
    const QPointer<LayoutPageEditor> editor(&m_editor);
    inputs.onCopy = [editor] {
        if (editor)
            editor->clipboardActions().copySelection();
    };
    inputs.onPaste = [editor] {
        if (editor)
            editor->clipboardActions().pasteSelection();
    };
    inputs.onClear = [editor] {
        if (editor)
            editor->clipboardActions().clearSelection();
    };
    inputs.onDelete = [editor] {
        // deleteSelection() suspends until the question is answered, so the click hands the task
        // over and returns at once.
        if (editor)
            detachShown(editor, editor->clipboardActions().deleteSelection(), QStringLiteral("Deleting the selection"));
    };
    return inputs;
}

} // namespace kelzo::layout
