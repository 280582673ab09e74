#pragma once

// One volume of the audio matrix as an upright strip: the port's name, a
// number box and a slider from -100 (bottom) to 12 (top). Dragging sends the
// level 500 ms after the last movement and once more on release; Enter in
// the box sends a typed level. A level the matrix did not take is put back
// and the user is told why. The two kinds of port differ only in what
// leaving the box does. Laid across, the name and the box share the top row
// and the slider runs from -100 (left) to 12 (right) below them.
#include "core/devices/kv746/audio_ports.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;

namespace kelzo::kv746 {

class Device;

inline constexpr int kLevelMin = -100;
inline constexpr int kLevelMax = 12;

class LevelStrip : public QWidget
{
    Q_OBJECT
public:
    // `index` counts from 0.
    LevelStrip(std::shared_ptr<Device> device, AudioSide side, int index, QWidget *parent = nullptr,
               Qt::Orientation orientation = Qt::Vertical);

    QLineEdit *field() const { return m_field; }
    QSlider *slider() const { return m_slider; }
    QLabel *nameLabel() const { return m_name; }
    int previousValue() const { return m_previous; }
    // The level the device object holds for this port now.
    int storedLevel() const;
    // Shows the stored level again (after a poll or another change).
    void follow();
    // Commits the box's text as Enter does.
    void commitTyped();
    // The user typed in the box since its text was last set or committed.
    bool edited() const { return m_edited; }
    // A level was sent to the matrix; what it gave: empty when it took it.
    QCoro::Task<> sendVolume(int level);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // What leaving the box with the focus does.
    virtual void leftField() = 0;
    void showStored();
    void setStoredLevel(int level);
    QString portName() const;
    // The strip's rows, top to bottom, for a kind that adds one.
    QVBoxLayout *rows() const { return m_rows; }

    std::shared_ptr<Device> m_device;

private:
    static constexpr int kNameWidth = 80;
    void showName();
    void validateInput();
    void moved(int level);
    void released();

    AudioSide m_side;
    int m_index;
    QVBoxLayout *m_rows;
    QLabel *m_name;
    QLineEdit *m_field;
    QSlider *m_slider;
    QTimer m_delayedSend;
    int m_pending = 0;
    int m_previous = 0;
    // The last level the matrix took (or the device reported).
    int m_confirmed = 0;
    bool m_settingSlider = false;
    bool m_settingText = false;
    bool m_edited = false;
};

} // namespace kelzo::kv746
