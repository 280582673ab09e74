#pragma once

// The "Operation" tab of the KV-719 device page: outputs as chips, inputs as
// chips in a side panel; pick outputs, then tap the input they should show.
#include "core/common/json.h"
#include "ui/devices/kv719/device_view.h"
#include "ui/devices/kv719/preset_recall.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/matrix/chip_matrix.h"

#include <QCoro/QCoroTask>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

// The output or the input chips of the matrix, the shown ports only. They
// follow the device in place: a poll or a pick changes the chips it touches
// and keeps every other chip and its preview. A tap on an output picks it, a
// tap on an input routes the picked outputs to it; a long press on an input
// with a preview opens the stream.
class SwitchChipWrap : public ChipMatrix
{
    Q_OBJECT
public:
    SwitchChipWrap(Device *device, PortRole role, StreamCache *cache, QWidget *parent = nullptr);
    Device *device() const { return m_device; }
    QCoro::Task<void> chipOnSelected(Json record, QString kind, Device *device);
    // Brings the chips in line with the device; nothing when nothing changed.
    void sync();
    // How often the chips were brought in line with a change.
    int redraws() const { return m_redraws; }

protected:
    RoutingChip *createChip(const MatrixPort &port) override;
    void updateChip(RoutingChip *chip, const MatrixPort &port) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Drawn
    {
        PortList ports;
        QStringList picks;
        QStringList previews;
        bool operator==(const Drawn &) const = default;
    };
    Drawn drawnNow() const;
    QString previewAddress(const MatrixPort &port) const;
    bool isPicked(const MatrixPort &port) const;
    void longPressed(const MatrixPort &port);

    QPointer<Device> m_device;
    PortRole m_role;
    StreamCache *m_cache;
    Drawn m_drawn;
    int m_redraws = 0;
};

class OperationPage : public DeviceView
{
    Q_OBJECT
public:
    OperationPage(Device *device, StreamCache *cache, QWidget *parent = nullptr);
    SwitchChipWrap *outputs() const { return m_outputs; }
    SwitchChipWrap *inputs() const { return m_inputs; }
    QToolButton *disconnectButton() const { return m_disconnect; }
    QToolButton *selectAllButton() const { return m_selectAll; }
    int inputPanelWidth() const;
    // The presets row at the foot, while the page shows one.
    PresetsRow *presetsRow() const { return m_presets; }

protected:
    void build(QWidget *content) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateHeader();
    void updateFoot();
    StreamCache *m_cache;
    QPointer<SwitchChipWrap> m_outputs;
    QPointer<SwitchChipWrap> m_inputs;
    QPointer<QToolButton> m_disconnect;
    QPointer<QToolButton> m_selectAll;
    QPointer<QWidget> m_panel;
    QPointer<QVBoxLayout> m_column;
    QPointer<PresetsRow> m_presets;
};

} // namespace kelzo::kv719
