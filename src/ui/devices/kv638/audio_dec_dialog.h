#pragma once

// "Audio DEC": the source of the matrix's decoded-audio output, one of the
// eight sources or mute. A choice is shown at once and sent; the next poll
// brings the matrix's own.
#include <QDialog>
#include <QPointer>

class QComboBox;

namespace kelzo::kv638 {

class Device;

class AudioDecDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AudioDecDialog(Device *device, QWidget *parent = nullptr);

    QComboBox *sources() const { return m_sources; }

private:
    void sync();

    QPointer<Device> m_device;
    QComboBox *m_sources;
};

} // namespace kelzo::kv638
