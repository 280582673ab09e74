#pragma once

// The "Operation" tab of the KV-719 device page: outputs as chips, inputs as
// chips in a side panel; pick outputs, then tap the input they should show.
#include "core/common/json.h"
#include "ui/devices/kv719/device_view.h"
#include "ui/devices/kv719/presets_row.h"

#include <QCoro/QCoroTask>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

class SwitchChip;

class SwitchChipWrap : public DeviceView
{
    Q_OBJECT
public:
    SwitchChipWrap(Device *device, const QString &kind, StreamCache *cache, QWidget *parent = nullptr);
    QList<SwitchChip *> chips() const;
    QCoro::Task<void> chipOnSelected(Json record, QString kind, Device *device);

protected:
    void build(QWidget *content) override;

private:
    QString m_kind;
    StreamCache *m_cache;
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
    ModesRow *presetsRow() const { return m_presets; }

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
    QPointer<ModesRow> m_presets;
};

} // namespace kelzo::kv719
