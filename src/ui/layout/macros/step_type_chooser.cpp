/*
 * Fills a modal dialog with one button for each entry that MacroStepEditRules lists, taking text
 * and icon from the same rules. A click accepts the dialog and then emits chosen() with that
 * button's entry.
 */
#include "ui/layout/macros/step_type_chooser.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

StepTypeChooser::StepTypeChooser(bool withTcp, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("stepTypeChooser"));
    setWindowTitle(tr("Step type"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(2);
    auto *heading = new QLabel(tr("Step type"), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    for (ChooserEntry entry : MacroStepEditRules::chooserEntries(withTcp)) {
        if (entry == ChooserEntry::tcpWaitFor) {
            auto *divider = new QFrame(this);
            divider->setObjectName(QStringLiteral("chooserDivider"));
            divider->setFrameShape(QFrame::HLine);
            column->addWidget(divider);
        }
        auto *button = new QPushButton(MacroStepEditRules::chooserText(entry), this);
        button->setObjectName(QStringLiteral("chooserEntry"));
        // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
        // pick an entry.
        button->setAutoDefault(false);
        setButtonKind(button, ButtonKind::bare);
        const QString icon = MacroStepEditRules::chooserIcon(entry);
        if (!icon.isEmpty())
            button->setIcon(materialIcon(icon, colorScheme().onSurface, 18));
        // The entry is captured by value because the loop variable is gone by the time of a click.
        // accept() comes first, so the chooser is already hidden when a receiver of chosen() runs.
        connect(button, &QPushButton::clicked, this, [this, entry] {
            accept();
            emit chosen(entry);
        });
        column->addWidget(button);
    }
    setMinimumWidth(280);
}

} // namespace kelzo::layout
