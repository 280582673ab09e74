#pragma once

// The edit-mode selection toolbar in the canvas's bottom bar: copy, paste,
// clear and delete. It holds nothing of its own; the layout page gives it
// new inputs whenever the selection or the clipboard changes.
#include "ui/layout/editor/layout_selection_flash.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace kelzo::layout {

class SelectionToolbarButton;

class LayoutSelectionToolbar : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<LayoutSelectionFlash> flash = std::nullopt;
        bool canCopy = false;
        bool canDelete = false;
        bool hasClipboard = false;
        // Components in the clipboard's payload, 0 without one.
        int clipboardCount = 0;
        bool canClear = false;
        std::function<void()> onCopy = {};
        std::function<void()> onPaste = {};
        std::function<void()> onClear = {};
        std::function<void()> onDelete = {};
    };

    explicit LayoutSelectionToolbar(QWidget *parent = nullptr);

    void setInputs(Inputs inputs);

    SelectionToolbarButton *copyButton() const { return m_copy; }
    SelectionToolbarButton *pasteButton() const { return m_paste; }
    SelectionToolbarButton *clearButton() const { return m_clear; }
    SelectionToolbarButton *deleteButton() const { return m_delete; }

    static QString pasteTooltip(bool hasClipboard, int clipboardCount);

private:
    SelectionToolbarButton *m_copy;
    SelectionToolbarButton *m_paste;
    SelectionToolbarButton *m_clear;
    SelectionToolbarButton *m_delete;
};

} // namespace kelzo::layout
