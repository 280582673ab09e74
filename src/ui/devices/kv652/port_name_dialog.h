#pragma once

// Names every port of every switch ("Switch 2 Port 7"), or resets all names
// to switch x 100 + port. Names are printable ASCII and not empty; they live
// in the device record only, nothing goes to the switches. In a wide window
// the fields sit in columns and a typed name takes effect at once.
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::kv652 {

class Device;

class PortNameChangeModal652 : public QDialog
{
    Q_OBJECT
public:
    explicit PortNameChangeModal652(Device *device, QWidget *parent = nullptr);

    // The error a name gets: "Missing name", "Invalid character input." or none.
    static std::optional<QString> validation(const QString &value);

    struct Field
    {
        QString portKey;
        QLineEdit *edit;
        QLabel *error;
    };
    const QList<Field> &fields() const { return m_fields; }
    bool landscape() const { return m_landscape; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *resetButton() const { return m_reset; }

    QCoro::Task<void> save();
    QCoro::Task<void> reset();

private:
    // Shows each field's error; true when none has one.
    bool checkAll();
    QCoro::Task<void> store(QString message);

    QPointer<Device> m_device;
    QList<Field> m_fields;
    QPushButton *m_save;
    QPushButton *m_reset;
    bool m_landscape;
    bool m_busy = false;
};

} // namespace kelzo::kv652
