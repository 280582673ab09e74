/*
 * Builds a row of four buttons once and then restyles all four from a single set of inputs on each
 * setInputs() call. Every call passes a full look per button, with unused colours given as empty
 * optionals, so a caller has to supply the whole state and not just what changed. The flags and
 * callbacks meet in when(), which decides whether a button gets an action.
 */
#include "ui/layout/editor/layout_selection_toolbar.h"

#include "ui/layout/editor/selection_toolbar_button.h"

#include <QHBoxLayout>

namespace kelzo::layout {

namespace {

const QColor kLightBlue(0x03, 0xA9, 0xF4);
const QColor kLightGreen(0x8B, 0xC3, 0x4A);
const QColor kRed(0xF4, 0x43, 0x36);

// A callback only when the button may act: without one it is disabled.
std::function<void()> when(bool enabled, const std::function<void()> &action)
{
    // Both are needed: a true flag with an empty callback still gives an empty function.
    return enabled && action ? action : std::function<void()>();
}

} // namespace

LayoutSelectionToolbar::LayoutSelectionToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("layoutSelectionToolbar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The buttons join the row in the order of the calls below, so changing that order changes the
    // toolbar. The toolbar is their parent and deletes them.
    const auto add = [&](const char *name) {
        auto *button = new SelectionToolbarButton(this);
        button->setObjectName(QLatin1String(name));
        row->addWidget(button);
        return button;
    };
    m_copy = add("selectionCopyButton");
    m_paste = add("selectionPasteButton");
    m_clear = add("selectionClearButton");
    m_delete = add("selectionDeleteButton");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Has to follow the four add() calls, since it writes to every button. Default inputs hold no
    // callbacks, so the buttons start without an action.
    setInputs({});
}

// The count matters only with a clipboard: 1 gives "Paste 1 control (Ctrl+V)", 3 gives "Paste 3
// controls (Ctrl+V)", and 0 takes the plural as well.
QString LayoutSelectionToolbar::pasteTooltip(bool hasClipboard, int clipboardCount)
{
    if (!hasClipboard)
        return QStringLiteral("Paste (Ctrl+V)");
    return QStringLiteral("Paste ") + QString::number(clipboardCount) + QStringLiteral(" control") +
           (clipboardCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (Ctrl+V)");
}

void LayoutSelectionToolbar::setInputs(Inputs inputs)
{
    // An empty optional equals neither value, so without a flash both are false, and at most one
    // is ever true.
    const bool copyFlash = inputs.flash == LayoutSelectionFlash::copy;
    const bool pasteFlash = inputs.flash == LayoutSelectionFlash::paste;
    QColor pasteTint = kLightGreen;
    pasteTint.setAlphaF(0.9f);
    m_copy->setLook({.icon = QStringLiteral("content_copy"),
                     .tooltip = QStringLiteral("Copy (Ctrl+C)"),
                     .action = when(inputs.canCopy, inputs.onCopy),
                     .base = std::nullopt,
                     .tint = std::nullopt,
                     .flash = copyFlash ? std::optional<QColor>(kLightBlue) : std::nullopt});
    // Paste has no flag of its own: hasClipboard decides its action, its tooltip and its tint
    // together.
    m_paste->setLook({.icon = QStringLiteral("content_paste"),
                      .tooltip = pasteTooltip(inputs.hasClipboard, inputs.clipboardCount),
                      .action = when(inputs.hasClipboard, inputs.onPaste),
                      .base = std::nullopt,
                      .tint = inputs.hasClipboard ? std::optional<QColor>(pasteTint) : std::nullopt,
                      .flash = pasteFlash ? std::optional<QColor>(kLightGreen) : std::nullopt});
    m_clear->setLook({.icon = QStringLiteral("close"),
                      .tooltip = QStringLiteral("Clear selection & clipboard (Esc)"),
                      .action = when(inputs.canClear, inputs.onClear),
                      .base = std::nullopt,
                      .tint = std::nullopt,
                      .flash = std::nullopt});
    // The red base is given only while deleting is possible, so a delete button without a
    // selection to act on does not stand out.
    m_delete->setLook({.icon = QStringLiteral("delete_outline"),
                       .tooltip = QStringLiteral("Delete (Del)"),
                       .action = when(inputs.canDelete, inputs.onDelete),
                       .base = inputs.canDelete ? std::optional<QColor>(kRed) : std::nullopt,
                       .tint = std::nullopt,
                       .flash = std::nullopt});
}

} // namespace kelzo::layout
