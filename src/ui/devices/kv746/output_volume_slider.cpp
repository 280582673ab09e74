#include "ui/devices/kv746/output_volume_slider.h"

#include <QDebug>

namespace kelzo::kv746 {

OutputVolumeSliderVertical::OutputVolumeSliderVertical(std::shared_ptr<Device> device, int index, QWidget *parent)
    : LevelStrip(std::move(device), AudioSide::outputs, index, parent)
{
    setObjectName(QStringLiteral("outputVolume%1").arg(index + 1));
}

void OutputVolumeSliderVertical::leftField()
{
    qInfo().noquote() << QStringLiteral("Focus changed: false");
    // Only a level the user typed is sent; Enter has committed it already when it took the focus away.
    if (edited())
        commitTyped();
}

} // namespace kelzo::kv746
