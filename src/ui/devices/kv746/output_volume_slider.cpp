#include "ui/devices/kv746/output_volume_slider.h"

#include <QDebug>
#include <QLineEdit>

namespace kelzo::kv746 {

OutputVolumeSliderVertical::OutputVolumeSliderVertical(std::shared_ptr<Device> device, int index, QWidget *parent)
    : LevelStrip(std::move(device), QStringLiteral("outputs"), index, parent)
{
    setObjectName(QStringLiteral("outputVolume%1").arg(index + 1));
}

void OutputVolumeSliderVertical::leftField()
{
    qInfo().noquote() << QStringLiteral("Focus changed: false");
    // Enter has committed the level already when it took the focus away.
    if (field()->text() != QString::number(storedLevel()))
        commitTyped();
}

} // namespace kelzo::kv746
