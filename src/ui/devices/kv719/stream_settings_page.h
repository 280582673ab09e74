#pragma once

// Where each input's encoder offers its preview stream: one address field per
// input, stored in the device's settings and port records on Save.
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kelzo::kv719 {

class Device;

class StreamSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit StreamSettingsPage(Device *device, QWidget *parent = nullptr);

    QLineEdit *field(int input) const { return m_fields.value(input).edit; }
    QString fieldError(int input) const;
    int inputCount() const { return int(m_fields.size()); }

    // Validates every field; when all are valid stores them, says so and closes the page.
    bool _saveStreams();

Q_SIGNALS:
    // Emitted when the page has saved and asks to be closed.
    void saved();

private:
    struct Field
    {
        QLineEdit *edit = nullptr;
        QLabel *error = nullptr;
        QToolButton *clear = nullptr;
    };
    void redraw();

    QPointer<Device> m_device;
    QList<Field> m_fields;
};

} // namespace kelzo::kv719
