/*
 * Keeps a chip's check icon and its accessible description in step with its checked state through
 * one function that runs on every toggle.
 */
#include "ui/widgets/selectable_chip.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

namespace kelzo {

SelectableChip::SelectableChip(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setCheckable(true);
    setAutoDefault(false);
    setProperty("chip", true);
    setIconSize(QSize(16, 16));
    auto showState = [this](bool checked) {
        setIcon(checked ? materialIcon(QStringLiteral("check"), colorScheme().onPrimary) : QIcon());
        setAccessibleDescription(checked ? QStringLiteral("chosen") : QString());
    };
    connect(this, &QPushButton::toggled, this, showState);
    // toggled reports changes only, so the initial state is shown by hand.
    showState(isChecked());
}

} // namespace kelzo
