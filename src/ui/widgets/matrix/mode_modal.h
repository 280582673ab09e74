#pragma once

// Recalling and storing one of a matrix's presets. A family either hands the
// dialog a handler of its own, or describes a one-line command that the
// default action posts to the device; the dialogs only pass on the chosen
// preset's number and show the device's answer.
#include "core/devices/framework/device_object.h"

#include <QDialog>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

class QButtonGroup;
class QPushButton;

namespace kelzo {

class HttpService;

struct PresetChoice {
    QWidget *context = nullptr;
    QString ipaddr;
    Json modes;
    int chooseId = 0; // the chosen row, from 0
    std::optional<QVariantMap> data;
};
using PresetHandler = std::function<void(const PresetChoice &)>;

struct ModeModalOptions {
    QString commandPath;
    QString commandPrefix;
    QString commandSuffix;
    PresetHandler onPressed;
    std::optional<QVariantMap> data;
    // Load dialog only; "Load App Preset" and "Load" when empty.
    QString title;
    QString buttonText;
};

enum class PresetPostOutcome { Posted, Demo, Failed };

// The default actions: post prefix, row + 1, " ", suffix to the path on the
// device, wait for its answer and show what became of it on `context`.
QCoro::Task<PresetPostOutcome> onPressedDefaultLoad(HttpService &http, int row, QString prefix, QString suffix, QPointer<QWidget> context,
                                                    QString ipaddr, Json modes, QString path);
QCoro::Task<PresetPostOutcome> onPressedDefaultSave(HttpService &http, int row, QString prefix, QString suffix, QPointer<QWidget> context,
                                                    QString ipaddr, Json modes, QString path);

class ModeModal : public QDialog
{
    Q_OBJECT
public:
    int chosenRow() const { return m_row; }
    void setChosenRow(int row);
    // "Preset loaded: " and the name after a default load; nothing otherwise.
    const std::optional<QString> &result() const { return m_result; }

protected:
    ModeModal(DeviceObjectPtr device, ModeModalOptions options, bool save, QWidget *parent);

private:
    QCoro::Task<> act();

    DeviceObjectPtr m_device;
    ModeModalOptions m_options;
    bool m_save;
    int m_row = 0;
    std::optional<QString> m_result;
    QButtonGroup *m_rows;
    QPushButton *m_action;
};

class LoadModeModal : public ModeModal
{
    Q_OBJECT
public:
    LoadModeModal(DeviceObjectPtr device, ModeModalOptions options = {}, QWidget *parent = nullptr)
        : ModeModal(std::move(device), std::move(options), false, parent) {}
};

class SaveModeModal : public ModeModal
{
    Q_OBJECT
public:
    // Its title is always "Save App Preset" and its button "Save".
    SaveModeModal(DeviceObjectPtr device, ModeModalOptions options = {}, QWidget *parent = nullptr)
        : ModeModal(std::move(device), std::move(options), true, parent) {}
};

} // namespace kelzo
