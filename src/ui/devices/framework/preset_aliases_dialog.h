#pragma once

// The names this program keeps for the device's presets (modes), in one of
// two forms. `aliases`: a switch's modes named for this program only, each
// field beside the switch's own name and checked when "Save" is pressed.
// `names`: one "Preset <n>" field per preset, the whole form checked again
// on every change, "Reset" (to "Preset1", ... after asking) and "Save".
// Either form hands the family only the names the user changed, so a name
// another writer gave another preset meanwhile stays. The poll holds while
// the dialog is open.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo {

class PresetAliasesDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Form { aliases, names };

    // `title`: "Edit Mode Aliases" for a device whose presets are modes.
    PresetAliasesDialog(MatrixDevice *device, const QString &title, Form form = Form::aliases, QWidget *parent = nullptr);
    QList<QLineEdit *> fields() const { return m_fields; }
    QString fieldError(int index) const;
    // Why the last save or reset failed; empty when none did.
    QString problem() const;
    QPushButton *saveButton() const { return m_save; }
    // Only in the `names` form.
    QPushButton *resetButton() const { return m_reset; }

    // Checks the fields and keeps the names the user changed, then closes;
    // false when a field is refused or the device did not keep them. A
    // demo's device takes them in memory only: the dialog says the demo is
    // read only and closes with no result (false).
    QCoro::Task<bool> save();
    // Asks first; then every preset takes its default name (a demo's in
    // memory only), and the dialog closes.
    QCoro::Task<bool> reset();

private:
    // Every field's message as the rules of the form give it; true when none has one.
    bool check(bool onSave);
    void showProblem(const QString &text);
    void setBusy(bool busy);

    QPointer<MatrixDevice> m_device;
    DeviceObject::PollHold m_pollHold;
    Form m_form;
    QWidget *m_messageHost;
    // The names as the fields showed them when the dialog opened.
    QList<PresetAliases::Alias> m_shown;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_errors;
    QLabel *m_problem = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reset = nullptr;
    bool m_busy = false;
};

} // namespace kelzo
