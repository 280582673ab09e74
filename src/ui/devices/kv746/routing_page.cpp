/*
 * Stacks the mix-point grid above a row of output strips and keeps both in line with the device. A
 * press in the grid becomes a setMixed call, and a click on an output's name opens its mix levels.
 * When the device announces a change, redraw rebuilds the grid, while the strips are updated in
 * place for as long as the same outputs are shown. Strips send their own levels, so the page has
 * no part in that.
 */
#include "ui/devices/kv746/routing_page.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/user_lock.h"
#include "core/devices/kv746/device.h"
#include "ui/devices/kv746/output_volume_dialog.h"
#include "ui/devices/kv746/output_volume_slider.h"
#include "ui/devices/kv746/table_widget.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/base/theme.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::kv746 {

RoutingTable::RoutingTable(std::shared_ptr<Device> device, bool outputNamesOpen, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("routingTable"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_table = new TableWidget(std::move(device), outputNamesOpen, this);
    setWidget(m_table);
}

// The base class handles the new size first; the table is then rebuilt to suit it.
void RoutingTable::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    m_table->rebuild();
}

// The row widget and its layout must exist before build, which fills them and is also used later
// when the shown outputs change.
VolumeControlRow::VolumeControlRow(std::shared_ptr<Device> device, QWidget *parent)
    : QScrollArea(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("volumeControlRow"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_row = new QWidget(this);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(4, 4, 4, 4);
    setWidget(m_row);
    build();
}

QList<int> VolumeControlRow::shownOutputs() const
{
    // In the order of the map.
    return m_device->shownPorts(AudioSide::outputs);
}

void VolumeControlRow::build()
{
    qDeleteAll(m_strips);
    m_strips.clear();
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    // Remembered so that follow can tell whether the strips still match the shown outputs.
    m_outputs = shownOutputs();
    // This stretch and the one at the end keep the strips centred when they do not fill the width.
    m_layout->addStretch(1);
    for (const int output : std::as_const(m_outputs)) {
        // Shown outputs count from 1, strips from 0: outputs 1 and 3 get the indexes 0 and 2, and
        // the strips name themselves outputVolume1 and outputVolume3.
        auto *strip = new OutputVolumeSliderVertical(m_device, output - 1, m_row);
        auto *frame = new QFrame(m_row);
        setOutlined(frame);
        auto *inside = new QVBoxLayout(frame);
        inside->setContentsMargins(0, 0, 0, 0);
        strip->setParent(frame);
        inside->addWidget(strip);
        m_layout->addWidget(frame);
        m_strips << strip;
    }
    m_layout->addStretch(1);
}

// Rebuilds only when the outputs or their order differ, because new strips lose any text being
// typed or drag under way.
void VolumeControlRow::follow()
{
    if (shownOutputs() != m_outputs) {
        // New strips read the stored levels as they are made, so there is nothing left to follow.
        build();
        return;
    }
    for (OutputVolumeSliderVertical *strip : std::as_const(m_strips))
        strip->follow();
}

RoutingPage::RoutingPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : QWidget(parent), m_services(services), m_device(std::move(device))
{
    setObjectName(QStringLiteral("routingPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    // Asked once, when the page is built; the grid keeps this answer for its names.
    const bool namesOpen = checkUserLock(services, m_device->item, QStringLiteral("outputVolumeModal"));
    m_grid = new RoutingTable(m_device, namesOpen, this);
    column->addWidget(m_grid, 2);
    m_strips = new VolumeControlRow(m_device, this);
    column->addWidget(m_strips, 1);

    // The signal handlers cannot wait, so the coroutine is started detached, under a label for
    // what it does.
    connect(m_grid->table(), &TableWidget::cellPressed, this, [this](int output, int input, bool wasOn) {
        detachShown(this, pressCell(output, input, wasOn), QStringLiteral("Changing the mix"));
    });
    connect(m_grid->table(), &TableWidget::outputNameClicked, this,
            [this](int output) { detachShown(this, openOutputVolume(output), QStringLiteral("Output volume")); });
    connect(m_device.get(), &DeviceObject::changed, this, [this] { redraw(); });
}

TableWidget *RoutingPage::table() const
{
    return m_grid->table();
}

void RoutingPage::redraw()
{
    m_grid->table()->rebuild();
    m_strips->follow();
}

// The page may be destroyed while the matrix answers, so self is checked before the message is
// shown on it. A cell that was shown on asks for off, even if a poll has cleared that point since.
QCoro::Task<> RoutingPage::pressCell(int output, int input, bool wasOn)
{
    QPointer<RoutingPage> self(this);
    // The state the cell showed decides, not what the mix holds by now.
    const std::optional<QString> problem = co_await m_device->setMixed(output, input, !wasOn);
    if (problem && self)
        showNSnackbar(this, QStringLiteral("The mix change was not sent: ") + *problem);
}

QCoro::Task<> RoutingPage::openOutputVolume(int output)
{
    // The hold lives in this coroutine and so spans the whole wait for the dialog, whose edits
    // exist only in the device object meanwhile. The output counts from 1, as the dialog expects.
    auto hold = m_device->holdPolling();
    co_await execAsync(new OutputVolumeModal(m_device, output, window()));
}

} // namespace kelzo::kv746
