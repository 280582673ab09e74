/*
 * Builds a row of controls from a snapshot of the page's preset state and reports clicks through
 * three callbacks. The row never changes its own state afterwards: the page builds a new one when
 * the presets, the selection or the busy flag change. The selected preset is looked up once at the
 * start, and the buttons and the drop-down all follow from it.
 */
#include "ui/devices/kv751/preset_row.h"

#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace kelzo::kv751 {

// A freeform, locked preset named Stage reads "Stage (custom) · locked".
QString PresetRow::entryText(const Ip694ScenePreset &preset)
{
    QString text = preset.label;
    if (preset.isFreeform())
        text += QStringLiteral(" (custom)");
    if (preset.locked)
        text += QStringLiteral(" · locked");
    return text;
}

QString PresetRow::hintText(const PresetRowState &state)
{
    if (state.presets.isEmpty())
        return state.mayManagePresets ? QStringLiteral("No presets — add via ⋮ → Presets") : QStringLiteral("No presets");
    return state.mayChangePreset ? QStringLiteral("Select a preset") : QStringLiteral("Preset locked");
}

PresetRow::PresetRow(const PresetRowState &state, std::function<void()> onRestore,
                     std::function<void(const Ip694ScenePreset &)> onToggleLock,
                     std::function<void(const Ip694ScenePreset &)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("presetRow"));
    std::optional<Ip694ScenePreset> selected;
    // Stays empty when no id is selected, and also when the selected id is no longer in the list;
    // the row then behaves as if nothing were chosen.
    for (const Ip694ScenePreset &preset : state.presets)
        if (state.selectedId && preset.id == *state.selectedId) {
            selected = preset;
            break;
        }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (state.mayChangePreset) {
        m_restore = new QToolButton(this);
        m_restore->setObjectName(QStringLiteral("restorePreset"));
        m_restore->setIcon(materialIcon(QStringLiteral("settings_backup_restore")));
        m_restore->setAutoRaise(true);
        m_restore->setToolTip(selected ? QStringLiteral("Restore saved preset") : QStringLiteral("Select a preset to restore"));
        // Enabled only if restoring would change something. The order matters, as the preset may
        // be dereferenced only after the test that there is one.
        m_restore->setEnabled(selected && !state.busy && selected->differsFromDesired(state.desired));
        connect(m_restore, &QToolButton::clicked, this, [onRestore] { onRestore(); });
        row->addWidget(m_restore, 0, Qt::AlignBottom);
    }
    if (state.mayLockPreset) {
        m_lock = new QToolButton(this);
        m_lock->setObjectName(QStringLiteral("lockPreset"));
        const bool locked = selected && selected->locked;
        m_lock->setIcon(materialIcon(locked ? QStringLiteral("lock") : QStringLiteral("lock_open")));
        m_lock->setAutoRaise(true);
        m_lock->setToolTip(!selected ? QStringLiteral("Select a preset to lock")
                           : locked  ? QStringLiteral("Unlock preset")
                                     : QStringLiteral("Lock preset"));
        m_lock->setEnabled(selected && !state.busy);
        if (selected) {
            // Copied into the handler, because the state is a reference that need not outlive the
            // constructor.
            const Ip694ScenePreset preset = *selected;
            connect(m_lock, &QToolButton::clicked, this, [onToggleLock, preset] { onToggleLock(preset); });
        }
        row->addWidget(m_lock, 0, Qt::AlignBottom);
    }
    m_dropdown = new QComboBox(this);
    m_dropdown->setObjectName(QStringLiteral("presetDropdown"));
    for (const Ip694ScenePreset &preset : state.presets)
        m_dropdown->addItem(entryText(preset), preset.id);
    m_dropdown->setPlaceholderText(hintText(state));
    // Index -1 makes the box show the placeholder set above.
    m_dropdown->setCurrentIndex(selected ? m_dropdown->findData(selected->id) : -1);
    m_dropdown->setEnabled(state.mayChangePreset && !state.busy && !state.presets.isEmpty());
    const QList<Ip694ScenePreset> presets = state.presets;
    // The activated signal comes from the user's choice only, so setting the index above does not
    // select a preset. It also fires when the current entry is chosen again, which loads that
    // preset once more.
    connect(m_dropdown, &QComboBox::activated, this, [this, presets, onSelect](int index) {
        const QString id = m_dropdown->itemData(index).toString();
        for (const Ip694ScenePreset &preset : presets)
            if (preset.id == id) {
                onSelect(preset);
                return;
            }
    });
    row->addWidget(labelledField(QStringLiteral("Preset"), m_dropdown, this), 1);
}

} // namespace kelzo::kv751
