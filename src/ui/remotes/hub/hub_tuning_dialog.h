#pragma once

// "Hub tuning": the hub's connect, send and probe time-outs and the number of
// failures before a member shows offline. "Save" stores the values, clamped
// to their ranges, and puts them in force at once; "Reset to defaults" does
// the same with the defaults and keeps the dialog open.
#include "core/common/detach.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::hub {

class RemoteHubSettings;

class HubTuningDialog : public QDialog
{
    Q_OBJECT
public:
    HubTuningDialog(RemoteHubSettings &settings, QWidget *parent = nullptr);

    QLineEdit *connectField() const { return m_connect; }
    QLineEdit *sendField() const { return m_send; }
    QLineEdit *probeField() const { return m_probe; }
    QComboBox *thresholdBox() const { return m_threshold; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *resetButton() const { return m_resetButton; }
    // The error line's text, empty while none shows.
    QString errorText() const;

    QCoro::Task<> save();
    QCoro::Task<> resetDefaults();

private:
    QLineEdit *addField(const QString &label, const QString &help, const QString &name);
    void fillFromSettings();
    void setError(const QString &text);
    void setWorking(bool working);
    FailureNotice failureHere();

    RemoteHubSettings &m_settings;
    QWidget *m_form = nullptr;
    QLineEdit *m_connect = nullptr;
    QLineEdit *m_send = nullptr;
    QLineEdit *m_probe = nullptr;
    QComboBox *m_threshold = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace kelzo::hub
