#pragma once

// Adds KV-627 units of one kind: one by its address, or a range of
// addresses that share their first three numbers. Each new unit is asked
// for its name.
#include "core/devices/kv627/device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelzo::kv627 {

class AddUnitsDialog : public QDialog
{
    Q_OBJECT
public:
    AddUnitsDialog(Device *device, QString type, QWidget *parent = nullptr);

    QPushButton *singleButton() const { return m_singleButton; }
    QPushButton *rangeButton() const { return m_rangeButton; }
    bool showsSingleForm() const { return m_single; }
    QLineEdit *ipField() const { return m_ip; }
    QLineEdit *startField() const { return m_start; }
    QLineEdit *endField() const { return m_end; }
    QString ipError() const;
    QString startError() const;
    QString endError() const;

    // Adds what the form on screen describes; the dialog closes once it is done.
    QCoro::Task<bool> add();

private:
    void setMode(bool single, bool range);
    void follow(QLineEdit *typed, QLineEdit *other);

    QPointer<Device> m_device;
    QString m_type;
    QPushButton *m_singleButton;
    QPushButton *m_rangeButton;
    QStackedWidget *m_forms;
    QLineEdit *m_ip;
    QLineEdit *m_start;
    QLineEdit *m_end;
    QLabel *m_ipError;
    QLabel *m_startError;
    QLabel *m_endError;
    bool m_single = true;
    bool m_range = false;
};

// Opens the dialog with the poll held until it closes.
QCoro::Task<> openAddUnitsDialog(QWidget *over, QPointer<Device> device, QString type);

} // namespace kelzo::kv627
