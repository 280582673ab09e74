#pragma once

// "Input Volume": the volume of every input that is not hidden, side by side
// in a row that scrolls sideways, nearly as large as the window.
#include <QDialog>
#include <QList>
#include <memory>

namespace kelzo::kv746 {

class Device;
class InputVolumeSliderVertical;

class InputVolModal : public QDialog
{
    Q_OBJECT
public:
    explicit InputVolModal(std::shared_ptr<Device> device, QWidget *parent = nullptr);
    const QList<InputVolumeSliderVertical *> &sliders() const { return m_sliders; }

private:
    std::shared_ptr<Device> m_device;
    QList<InputVolumeSliderVertical *> m_sliders;
};

} // namespace kelzo::kv746
