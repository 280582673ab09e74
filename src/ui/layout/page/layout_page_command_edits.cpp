/*
 * Puts the command editor on screen for a stored or a new command and writes its answer back as
 * one document edit. Both ways in fill a page's inputs, give it an onSave callback and pass it to
 * open, which pushes it on the navigator or lays it over the layout editor. A guarded pointer to
 * that page keeps a second one from opening, and the callbacks test that the layout editor still
 * exists, as it may be gone by the Save.
 */
#include "ui/layout/page/layout_page_command_edits.h"

#include "core/app/app_context.h"
#include "core/layout/commands/command_library_edits.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/model/layout_model.h"
#include "ui/base/navigator.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/page/layout_page_editor.h"

#include <memory>

namespace kelzo::layout {

LayoutPageCommandEdits::LayoutPageCommandEdits(LayoutPageEditor &editor) : m_editor(editor) {}

void LayoutPageCommandEdits::applyCommandUpdate(const LayoutCommand &command, const QList<ButtonGroup> &groups)
{
    m_editor.document().edit([&](LayoutModel &layout) {
        LayoutChange change;
        change.parts = LayoutChange::commands;
        change.commandIds << command.id;
        // A group the layout no longer has is skipped, and the groups part is reported only when
        // one was replaced.
        for (const ButtonGroup &group : groups)
            if (ButtonGroup *stored = layout.getGroupById(group.id)) {
                *stored = group;
                change.parts |= LayoutChange::groups;
            }
        upsertLayoutCommand(layout, command);
        return change;
    });
}

void LayoutPageCommandEdits::openCommandEditor(const LayoutCommand &command)
{
    // The pointer clears itself when the page is destroyed, so further requests are dropped until
    // then.
    if (m_open)
        return;
    // The editor reads a copy; the group it rewrites waits for its Save, so
    // that the Save is one edit.
    const std::shared_ptr<LayoutModel> copy = m_editor.document().draft();
    const auto groups = std::make_shared<QList<ButtonGroup>>();
    CustomCommandPage::Inputs inputs;
    inputs.command = command;
    inputs.layoutModel = copy.get();
    inputs.deviceIp = m_editor.inputs().deviceIp;
    inputs.device = m_editor.inputs().device;
    inputs.executor = &m_editor.inputs().context->commandExecutor();
    inputs.putGroup = [groups](const ButtonGroup &group) { groups->append(group); };
    const QPointer<LayoutPageEditor> editor(&m_editor);
    // Capturing the copy keeps it alive, as the page gets only a raw pointer to it. Rewritten
    // groups are applied in the order they came, so the last version of an id wins.
    inputs.onSave = [editor, copy, groups](const LayoutCommand &saved) {
        if (editor)
            editor->commandEdits().applyCommandUpdate(saved, *groups);
    };
    open(new CustomCommandPage(std::move(inputs)));
}

void LayoutPageCommandEdits::openNewCommandEditor()
{
    if (m_open)
        return;
    CustomCommandPage::Inputs inputs;
    inputs.deviceIp = m_editor.inputs().deviceIp;
    inputs.device = m_editor.inputs().device;
    inputs.executor = &m_editor.inputs().context->commandExecutor();
    const QPointer<LayoutPageEditor> editor(&m_editor);
    inputs.onSave = [editor](const LayoutCommand &saved) {
        if (!editor)
            return;
        editor->document().edit([&](LayoutModel &layout) {
            LayoutChange change;
            change.parts = LayoutChange::commands;
            change.commandIds << saved.id;
            layout.commands.append(saved);
            // The order list holds the id behind its prefix: id 7 goes in as c:7.
            layout.commandOrder.append(QStringLiteral("c:") + saved.id);
            return change;
        });
    };
    open(new CustomCommandPage(std::move(inputs)));
}

CustomCommandPage *LayoutPageCommandEdits::openEditor() const
{
    return m_open;
}

void LayoutPageCommandEdits::open(CustomCommandPage *page)
{
    m_open = page;
    if (Navigator *navigator = Navigator::of(&m_editor)) {
        navigator->push(page, QStringLiteral("CustomCommandPage"));
        return;
    }
    // Without a navigator the editor covers the screen until it closes.
    page->setParent(&m_editor);
    page->setGeometry(m_editor.rect());
    page->show();
    page->raise();
    QObject::connect(page, &CustomCommandPage::closed, page, &QObject::deleteLater);
}

} // namespace kelzo::layout
