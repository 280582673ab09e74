/*
 * Lets the user pick one macro from a list and hands its id to the onSave callback. The
 * constructor either shows a note, when the list is empty, or fills a combo box whose choices land
 * in m_selectedMacroId. After each choice refreshSave() decides from that id whether Save can be
 * used, and answer() passes the id on.
 */
#include "ui/layout/macros/macro_step_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace kelzo::layout {

MacroStepDialog::MacroStepDialog(const QList<LayoutMacro> &macros, const std::optional<QString> &initialMacroId,
                                 std::function<void(const QString &)> onSave, QWidget *parent)
    : StepDialogFrame(tr("Nested Macro"), 0, parent), m_onSave(std::move(onSave)), m_selectedMacroId(initialMacroId)
{
    setObjectName(QStringLiteral("macroStepDialog"));
    if (macros.isEmpty()) {
        auto *none = new QLabel(tr("No other macros available. Create another macro first."));
        none->setObjectName(QStringLiteral("noMacrosText"));
        none->setWordWrap(true);
        setTextRole(none, TextRole::secondary);
        addToColumn(none);
    } else {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("macroCombo"));
        combo->setPlaceholderText(tr("Select macro..."));
        combo->addItem(tr("Select macro..."), QString());
        for (const LayoutMacro &macro : macros)
            combo->addItem(QStringLiteral("%1 (%2)").arg(macro.name, macro.id), macro.id);
        if (m_selectedMacroId && !m_selectedMacroId->isEmpty())
            showId(combo, m_selectedMacroId);
        else
            combo->setCurrentIndex(-1);
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            const QString id = combo->itemData(index).toString();
            // The first entry carries an empty id, so picking "Select macro..." again clears the
            // choice and turns Save off.
            m_selectedMacroId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
            refreshSave();
        });
        addToColumn(labelledField(tr("Select Macro"), combo));
    }
    finishButtons();
    refreshSave();
}

void MacroStepDialog::refreshSave()
{
    setSaveEnabled(m_selectedMacroId && !m_selectedMacroId->isEmpty());
}

// Dereferences the id unchecked, so it must run only while an id is held, the condition
// refreshSave() puts on Save.
void MacroStepDialog::answer()
{
    if (m_onSave)
        m_onSave(*m_selectedMacroId);
}

} // namespace kelzo::layout
