/*
 * Builds a modal dialog with a volume strip for each shown input, in a row that scrolls sideways.
 * Everything is set up in the constructor, where the list of shown inputs is read once; each strip
 * gets the shared device and its input's index.
 */
#include "ui/devices/kv746/input_volume_dialog.h"

#include "core/devices/kv746/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv746/input_volume_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::kv746 {

InputVolModal::InputVolModal(std::shared_ptr<Device> device, QWidget *parent) : QDialog(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("inputVolModal"));
    setWindowTitle(QStringLiteral("Input Volume"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Input Volume"), this);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // An always visible bar keeps the height left for the strips the same however many there are.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget(scroll);
    auto *strips = new QHBoxLayout(row);
    strips->setSpacing(12);
    // The inputs not hidden, in the order of the port map.
    for (const int number : m_device->shownPorts(AudioSide::inputs)) {
        // Port numbers count from 1, the slider's index from 0: input 4 is index 3.
        auto *slider = new InputVolumeSliderVertical(m_device, number - 1, row);
        slider->setFixedSize(80, 200);
        strips->addWidget(slider);
        m_sliders << slider;
    }
    // Takes the spare width, so a few strips stay together at the left.
    strips->addStretch(1);
    scroll->setWidget(row);
    layout->addWidget(scroll, 1);

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Enter in a level box commits that level; it never closes the dialog.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Nearly the whole window.
    if (const QWidget *host = parent ? parent->window() : nullptr)
        resize(std::max(host->width() - 4, 240), std::max(host->height() - 4, 280));
}

} // namespace kelzo::kv746
