#pragma once

// The editor's four operations on the selection, from the selection toolbar
// and the keys: copy into the application's one clipboard, paste it onto the
// shown page 16 pixels further at each paste, delete after asking, and clear
// selection and clipboard. A copy or paste flashes its toolbar button for a
// moment and says what it did in a toast.
#include "ui/layout/editor/layout_selection_flash.h"
#include "ui/layout/editor/layout_selection_toolbar.h"

#include <QCoro/QCoroTask>
#include <QString>

class QTimer;

namespace kelzo::layout {

class LayoutClipboard;
class LayoutPageEditor;

class LayoutPageClipboardActions
{
public:
    static constexpr int kFlashMs = 1200;
    static constexpr double kPasteStep = 16;

    explicit LayoutPageClipboardActions(LayoutPageEditor &editor);
    ~LayoutPageClipboardActions();

    void copySelection();
    void pasteSelection();
    QCoro::Task<> deleteSelection();
    void clearSelection();
    void showClipboardFeedback(LayoutSelectionFlash flash, const QString &message);

    // What the toolbar shows now, wired to the four operations.
    LayoutSelectionToolbar::Inputs toolbarInputs() const;
    bool hasSelection() const;
    QTimer *flashTimer() const { return m_flashTimer; }

    // "Delete control?" or "Delete controls?" with its line.
    static QString deleteTitle(qsizetype count);
    static QString deleteContent(qsizetype count);
    // "Copied 1 control", "Pasted 4 controls".
    static QString countText(const QString &verb, qsizetype count);

private:
    LayoutClipboard &clipboard() const;

    LayoutPageEditor &m_editor;
    QTimer *m_flashTimer;
};

} // namespace kelzo::layout
