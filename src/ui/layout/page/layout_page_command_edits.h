#pragma once

// The editor's way into the command editor: a command the property panel
// asks to edit, or a new one, opened full-screen; what its Save hands back
// goes into the open layout as one edit (with the group whose template the
// editor rewrote), and the page's command map follows the document's notice.
#include "core/layout/model/button_group.h"

#include <QPointer>

namespace kelzo::layout {

class CustomCommandPage;
class LayoutPageEditor;

class LayoutPageCommandEdits
{
public:
    explicit LayoutPageCommandEdits(LayoutPageEditor &editor);

    void openCommandEditor(const LayoutCommand &command);
    void openNewCommandEditor();
    // The layout command of its id replaced in place, else appended.
    void applyCommandUpdate(const LayoutCommand &command, const QList<ButtonGroup> &groups = {});
    // The editor open now; none once it closed.
    CustomCommandPage *openEditor() const;

private:
    void open(CustomCommandPage *page);

    LayoutPageEditor &m_editor;
    QPointer<CustomCommandPage> m_open;
};

} // namespace kelzo::layout
