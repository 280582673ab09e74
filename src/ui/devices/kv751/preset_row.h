#pragma once

// The preset row of the KV-751 page: restore the selected preset, lock or
// unlock it, and the drop-down of presets. Each control is there only while
// the installer's lock allows its function.
#include "core/devices/kv751/scene_persistence.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QToolButton;

namespace kelzo::kv751 {

struct PresetRowState {
    QList<Ip694ScenePreset> presets;
    std::optional<QString> selectedId;
    DesiredScene desired;
    bool busy = false;
    bool mayChangePreset = true;
    bool mayLockPreset = true;
    bool mayManagePresets = true;
};

class PresetRow : public QWidget
{
    Q_OBJECT
public:
    PresetRow(const PresetRowState &state, std::function<void()> onRestore,
              std::function<void(const Ip694ScenePreset &)> onToggleLock,
              std::function<void(const Ip694ScenePreset &)> onSelect, QWidget *parent = nullptr);

    // Absent when the lock does not allow them.
    QToolButton *restoreButton() const { return m_restore; }
    QToolButton *lockButton() const { return m_lock; }
    QComboBox *dropdown() const { return m_dropdown; }
    // The text of an entry: the label, " (custom)", " · locked".
    static QString entryText(const Ip694ScenePreset &preset);
    // What the drop-down says while nothing is selected.
    static QString hintText(const PresetRowState &state);

private:
    QToolButton *m_restore = nullptr;
    QToolButton *m_lock = nullptr;
    QComboBox *m_dropdown = nullptr;
};

} // namespace kelzo::kv751
