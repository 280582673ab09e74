#pragma once

// The decoder's layout presets: the built-in ones and the user's, each with
// its favourite star; a user preset can be added from the decoder's current
// layout, edited (name, layout, a stream per window) and deleted. Every
// change is written to the record before the rows are redrawn.
#include "core/devices/framework/device_object.h"
#include "core/remotes/decoders/current_state.h"
#include "core/remotes/decoders/layouts.h"
#include "core/remotes/decoders/preset_store.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo {
class PageScaffold;
}

namespace kelzo::decoders {

class VlmPresetsPage : public QWidget
{
    Q_OBJECT
public:
    VlmPresetsPage(std::shared_ptr<DeviceObject> device, VlmLayoutPresetStore store, VlmVopos capture,
                   QList<VlmPlaylistUri> slotList, QList<VlmSourceDraft> library, QWidget *parent = nullptr);

    const QList<VlmLayoutPreset> &userPresets() const { return m_userPresets; }
    const QStringList &favoriteIds() const { return m_favoriteIds; }
    QPushButton *addButton() const { return m_add; }
    // "Built-in · 1 pane", "Custom · 4 panes · sources".
    static QString subtitle(const VlmLayoutPreset &preset);

    QCoro::Task<> toggleFavorite(VlmLayoutPreset preset);
    QCoro::Task<> remove(VlmLayoutPreset preset);
    QCoro::Task<> edit(VlmLayoutPreset preset);
    QCoro::Task<> addFromCapture();

private:
    void reload();
    void redraw();
    QCoro::Task<> savePreset(VlmLayoutPreset preset);

    std::shared_ptr<DeviceObject> m_device;
    VlmLayoutPresetStore m_store;
    VlmVopos m_capture;
    QList<VlmPlaylistUri> m_slots;
    QList<VlmSourceDraft> m_library;
    QList<VlmLayoutPreset> m_userPresets;
    QStringList m_favoriteIds{VlmDecoderLayouts::kBuiltin1x1, VlmDecoderLayouts::kBuiltin2x2};
    PageScaffold *m_scaffold;
    QPushButton *m_add;
    QVBoxLayout *m_rows;
};

// The editor of one user preset; closing it by "Save" gives the edited preset.
class VlmPresetEditorPage : public QWidget
{
    Q_OBJECT
public:
    VlmPresetEditorPage(VlmLayoutPreset preset, QList<VlmSourceDraft> library, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QList<QPushButton *> layoutChips() const { return m_chips; }
    QList<QComboBox *> sourceBoxes() const { return m_sourceBoxes; }
    QPushButton *saveButton() const { return m_save; }
    // The preset as edited; none while the name is empty.
    std::optional<VlmLayoutPreset> edited() const;
    std::optional<VlmLayoutPreset> result() const { return m_result; }

private:
    struct SlotDraft
    {
        QString uri;
        QString cache, audio, pindex;
    };
    void setLayout(const VlmLayoutPreset &layout);
    void redraw();
    void save();

    VlmLayoutPreset m_preset;
    QList<VlmSourceDraft> m_library;
    int m_wndnum;
    QList<VlmWindowGeom> m_windows;
    std::array<SlotDraft, 4> m_slots;
    std::optional<VlmLayoutPreset> m_result;
    PageScaffold *m_scaffold;
    QLineEdit *m_name;
    QPushButton *m_save;
    QWidget *m_chipRow;
    QWidget *m_cards;
    QList<QPushButton *> m_chips;
    QList<QComboBox *> m_sourceBoxes;
};

// Pushes the editor and completes with the edited preset, or none when it
// was left without saving; nothing is shown for a built-in preset.
QCoro::Task<std::optional<VlmLayoutPreset>> showVlmPresetEditor(QWidget *context, VlmLayoutPreset preset,
                                                                QList<VlmSourceDraft> library);

} // namespace kelzo::decoders
