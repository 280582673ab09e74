#pragma once

// The presets dialog of the KV-676 and KV-684, for the matrix's presets 1 to
// 8 ("Device Presets") or the program's 9 to 16 ("App Presets"): per preset
// its name (renamed on Enter or on leaving the field), save, clear and load.
// A matrix preset's action closes the dialog once sent; an app preset that
// loads closes it with kLoaded after handing its run to `loaded`.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

namespace kelzo::kv676 {

class AppPresetSender;
class Device;

class PresetsDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { device, app };
    static constexpr int kLoaded = 2;
    enum class Action { load, save, clear };

    PresetsDialog(Device *device, Kind kind, std::function<void(std::unique_ptr<AppPresetSender>)> loaded,
                  QWidget *parent = nullptr);

    QList<QLineEdit *> nameFields() const { return m_names; }
    // Row 0 to 7: its save, clear and load buttons.
    QToolButton *button(int row, Action action) const;
    // The action of a row, after asking where the dialog asks; completes once it is done.
    QCoro::Task<void> run(int row, Action action);
    QCoro::Task<void> rename(int row);

private:
    int presetOf(int row) const;
    QString nameOf(int row) const;
    QCoro::Task<void> act(int row, Action action);

    QPointer<Device> m_device;
    Kind m_kind;
    std::function<void(std::unique_ptr<AppPresetSender>)> m_loaded;
    QList<QLineEdit *> m_names;
    QList<QList<QToolButton *>> m_buttons;
};

} // namespace kelzo::kv676
