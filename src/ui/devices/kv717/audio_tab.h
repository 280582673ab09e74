#pragma once

// The Audio tab of a KV-717: each output's audio on or off and its delay,
// in two columns, and the channel layout of input HDMI 4.
#include "ui/devices/kv717/splicer_change.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kelzo::kv717 {

class Device;

class AudioTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHold_ms = 1000;

    AudioTab(Device *device, SplicerChange change, QWidget *parent = nullptr);

    QList<QPushButton *> speakerButtons() const { return m_speakers; }
    QList<QLineEdit *> delayFields() const { return m_delays; }
    QPushButton *stereoButton() const { return m_stereo; }
    QPushButton *surroundButton() const { return m_surround; }

private:
    void show();

    Device *m_device;
    SplicerChange m_change;
    QList<QPushButton *> m_speakers;
    QList<QLineEdit *> m_delays;
    QPushButton *m_stereo;
    QPushButton *m_surround;
};

} // namespace kelzo::kv717
