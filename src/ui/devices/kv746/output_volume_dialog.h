#pragma once

// The mix levels of one output: for every input of the matrix, its level
// in this output's mix, as a slider and a number box. The levels change in
// the device object only; they reach the matrix with the next mix-point
// change of this output. "Close" redraws the pages.
#include <QDialog>
#include <QList>
#include <memory>

class QLineEdit;
class QSlider;

namespace kelzo::kv746 {

class Device;

class OutputVolumeModal : public QDialog
{
    Q_OBJECT
public:
    // `output` counts from 1.
    OutputVolumeModal(std::shared_ptr<Device> device, int output, QWidget *parent = nullptr);

    const QList<QSlider *> &sliders() const { return m_sliders; }
    const QList<QLineEdit *> &fields() const { return m_fields; }
    // The window is wider than tall: a typed level out of range is refused, not limited.
    bool wide() const { return m_wide; }
    int storedLevel(int input) const;

private:
    void setStoredLevel(int input, int level);
    void typed(int input);
    void entered(int input);
    void showLevel(int input, bool text);

    std::shared_ptr<Device> m_device;
    int m_output;
    bool m_wide;
    QList<QSlider *> m_sliders;
    QList<QLineEdit *> m_fields;
    bool m_setting = false;
};

} // namespace kelzo::kv746
