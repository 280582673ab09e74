/*
 * Draws the operation page of a switch matrix: output chips on the left, input chips in a side
 * panel, and a header for the picked outputs. Chips and header buttons change the device through
 * the helpers in port_actions, and the device's signals bring the views back in line, so
 * selectedOutputs on the device is the one shared record of what is picked. Each chip grid
 * compares a snapshot of ports, picks and preview addresses with the last one drawn and touches
 * its chips only when they differ. The page itself adjusts the disconnect button and the presets
 * row.
 */
#include "ui/devices/kv719/operation_page.h"

#include "ui/widgets/detach_shown.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
#include "ui/app/theme.h"
#include "ui/devices/kv719/port_actions.h"
#include "ui/devices/kv719/stream_modal.h"
#include "ui/widgets/matrix/routing_chip.h"
#include "ui/devices/kv719/preset_recall.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

// Without a device no signal is connected and sync returns at once, so the grid stays empty.
SwitchChipWrap::SwitchChipWrap(Device *device, PortRole role, StreamCache *cache, QWidget *parent)
    : ChipMatrix(parent), m_device(device), m_role(role), m_cache(cache)
{
    setObjectName(role == PortRole::Output ? QStringLiteral("outputGrid") : QStringLiteral("inputGrid"));
    flow()->setCentredRows(true);
    if (device) {
        connect(device, &Device::changed, this, &SwitchChipWrap::sync);
        // Picks and local edits bump the counter without a poll pass.
        connect(device, &DeviceObject::refreshChanged, this, &SwitchChipWrap::sync);
    }
    // The first fill belongs in this body: during the base constructor, createChip and updateChip
    // would not yet resolve to the overrides of this class.
    sync();
}

// The three lists run in parallel: entry i of picks and previews belongs to port i. With two
// outputs and the second picked, picks is ["", "1"]. The device is dereferenced unchecked, so a
// caller has to test m_device first, as sync does.
SwitchChipWrap::Drawn SwitchChipWrap::drawnNow() const
{
    Drawn drawn;
    const Device &d = *m_device;
    drawn.ports = shownPorts(m_role == PortRole::Input ? d.inputPorts() : d.outputPorts());
    for (const MatrixPort &port : std::as_const(drawn.ports)) {
        drawn.picks << (isPicked(port) ? QStringLiteral("1") : QString());
        drawn.previews << previewAddress(port);
    }
    return drawn;
}

void SwitchChipWrap::sync()
{
    if (!m_device)
        return;
    Drawn now = drawnNow();
    // The counter test lets the first pass through even when the device has no ports, since an
    // empty snapshot would equal the default m_drawn.
    if (m_redraws > 0 && now == m_drawn)
        return;
    // The snapshot and the counter are stored before the chips are touched, so a resize during the
    // relayout that calls sync again finds nothing changed and returns.
    m_drawn = std::move(now);
    ++m_redraws;
    showPorts(m_drawn.ports);
}

void SwitchChipWrap::resizeEvent(QResizeEvent *event)
{
    // The chips keep the flow's own spacing; only the input previews follow the window's width.
    QWidget::resizeEvent(event);
    // Crossing the 600 limit changes the preview addresses and with them the snapshot; other
    // widths compare equal and cost no redraw.
    sync();
}

// Inputs are never picked. An output matches on port and switch together, because different
// switches may use the same port number.
bool SwitchChipWrap::isPicked(const MatrixPort &port) const
{
    if (m_role == PortRole::Input)
        return false;
    for (const Json &picked : m_device->selectedOutputs)
        if (memberInt(picked, "outPort") == port.port && memberInt(picked, "switchId") == port.switchId)
            return true;
    return false;
}

// An input shows its own stream, an output the stream of the input feeding
// it; inputs only in a window wider than 600.
QString SwitchChipWrap::previewAddress(const MatrixPort &port) const
{
    if (m_role == PortRole::Input) {
        const QWidget *w = window();
        // A width of 600 gives no preview, 601 does. A grid that is its own window skips the test
        // and keeps its previews.
        if (w && w != this && w->width() <= 600)
            return QString();
        return inputStreamUrl(*m_device, port.port);
    }
    // A negative feed means that no input is routed to this output.
    return port.feed < 0 ? QString() : inputStreamUrl(*m_device, port.feed);
}

RoutingChip *SwitchChipWrap::createChip(const MatrixPort &port)
{
    RoutingChipLook look;
    look.style = RoutingChipLook::Style::Framed;
    const RoutingChip::Kind kind = m_role == PortRole::Input ? RoutingChip::Kind::Input : RoutingChip::Kind::Output;
    // Port numbers count from 0 and the chip shows them from 1, so port 0 becomes 1.
    auto *chip = new RoutingChip(kind, port.port + 1, port.name, port.connected.join(QStringLiteral(", ")),
                                 isPicked(port), look, this);
    QPointer<SwitchChipWrap> self(this);
    // The handler holds a copy of the port from when the chip was made. It serves only to identify
    // the port: recordOfPort looks up the device's record again at the time of the tap, so a later
    // rename or rerouting does no harm.
    connect(chip, &RoutingChip::tapped, this, [self, port] {
        if (!self || !self->m_device)
            return;
        detachShown(self, self->chipOnSelected(recordOfPort(*self->m_device, port),
                                               self->m_role == PortRole::Input ? QStringLiteral("inPort")
                                                                               : QStringLiteral("outPort"),
                                               self->m_device),
                    QStringLiteral("Routing"));
    });
    connect(chip, &RoutingChip::longPressed, this, [self, port] {
        if (self)
            self->longPressed(port);
    });
    // Around the body, an input acts as a long press while exactly one output is picked.
    connect(chip, &RoutingChip::tappedAround, this, [self, port] {
        if (!self || !self->m_device)
            return;
        if (self->m_role == PortRole::Input && self->m_device->selectedOutputs.size() == 1)
            self->longPressed(port);
        else if (RoutingChip *chip = self->chipOf(port))
            chip->tap();
    });
    // The constructor was given the texts but no preview; this call adds it, so new and existing
    // chips get their player by the same path.
    updateChip(chip, port);
    return chip;
}

void SwitchChipWrap::updateChip(RoutingChip *chip, const MatrixPort &port)
{
    chip->setName(port.name);
    chip->setSource(port.connected.join(QStringLiteral(", ")));
    chip->setSelected(isPicked(port));
    const QString address = previewAddress(port);
    // Keeps a running player when only the name, source or pick changed. An output moved from
    // input 1 to input 2 gets another address, passes this test and has its player replaced.
    if (chip->property("previewAddress").toString() == address && chip->hasPreview() == !address.isEmpty())
        return;
    // The address is kept on the chip itself, as a dynamic property, for the comparison in the
    // next update.
    chip->setProperty("previewAddress", address);
    QWidget *player = nullptr;
    if (!address.isEmpty() && m_cache) {
        PreviewLook look;
        look.fit = streams::BoxFit::cover;
        look.errorView = &adaptiveErrorView;
        look.loadingView = &adaptiveLoadingView;
        player = makePreviewPlayer(address, *m_cache, look, chip);
    }
    // The player is still nullptr here when there is no address or no cache, which leaves the chip
    // without a preview.
    chip->setPreview(player);
}

// An input with a stream opens it over the window, whatever the window's
// width; anything else is a tap.
void SwitchChipWrap::longPressed(const MatrixPort &port)
{
    RoutingChip *chip = chipOf(port);
    if (!chip || !m_device)
        return;
    // An output always gets an empty address here, so holding it ends in a tap and toggles its
    // pick.
    const QString address = m_role == PortRole::Input ? inputStreamUrl(*m_device, port.port) : QString();
    if (address.isEmpty() || !m_cache) {
        chip->tap();
        return;
    }
    const QString name = chip->name();
    // A chip still named by its number, such as P1 for port 0, passes an empty title to the modal;
    // only a given name is handed on.
    const bool defaultName = name == QStringLiteral("P%1").arg(port.port + 1);
    auto *modal = new StreamModal(address, defaultName ? QString() : name, *m_cache, window());
    modal->setObjectName(QStringLiteral("streamModal"));
    modal->show();
}

// Record and kind are taken by value because the caller passes temporaries, which would be gone if
// the coroutine resumed after a suspension. Picking an output finishes without suspending; only
// routing waits for the device.
QCoro::Task<void> SwitchChipWrap::chipOnSelected(Json record, QString kind, Device *device)
{
    if (!device)
        co_return;
    if (kind == QLatin1String("outPort")) {
        toggleOutputSelection(*device, record);
        co_return;
    }
    co_await routeSelectedOutputsTo(device, record);
}

// The chip grids and the presets row follow the device themselves; the page
// only shows or hides its disconnect button.
OperationPage::OperationPage(Device *device, StreamCache *cache, QWidget *parent)
    : DeviceView(device, parent, false), m_cache(cache)
{
    setObjectName(QStringLiteral("operationPage"));
    // Called from this body, when m_cache is set and virtual calls reach the build of this class.
    redraw();
    if (device)
        connect(device, &DeviceObject::refreshChanged, this, &OperationPage::updateHeader);
}

void OperationPage::updateHeader()
{
    // Comes before the early return, so the presets row is updated whether or not the button
    // exists.
    updateFoot();
    if (!m_disconnect || !device())
        return;
    const bool anyPicked = !device()->selectedOutputs.isEmpty();
    // The button is faded out rather than hidden, so it keeps its place and the header does not
    // shift. Opacity alone would leave it clickable, hence the disabling.
    m_disconnect->setEnabled(anyPicked);
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_disconnect->graphicsEffect()))
        fade->setOpacity(anyPicked ? 1.0 : 0.0);
}

// A landscape window gives 240, any other a quarter of its width: 600 by 900 gives 150, and a
// square 800 by 800 gives 200. A page that is its own window measures the screen instead, or 1280
// by 800 when there is none.
int OperationPage::inputPanelWidth() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize size = window() && window() != this ? window()->size() : (screen ? screen->size() : QSize(1280, 800));
    return size.width() > size.height() ? 240 : size.width() / 4;
}

void OperationPage::resizeEvent(QResizeEvent *event)
{
    DeviceView::resizeEvent(event);
    // The same sum as in build; the two have to agree or the panel would jump at the first resize.
    if (m_panel)
        m_panel->setFixedWidth(inputPanelWidth() + 16);
}

void OperationPage::build(QWidget *content)
{
    Device &d = *device();
    const ColorScheme scheme = colorScheme();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Select Output"), content);
    setTextRole(title, TextRole::titleLarge);
    header->addWidget(title);
    header->addStretch();
    m_disconnect = new QToolButton(content);
    m_disconnect->setObjectName(QStringLiteral("disconnectButton"));
    m_disconnect->setIcon(materialIcon(QStringLiteral("link_off"), scheme.error));
    m_disconnect->setToolTip(QStringLiteral("Disconnect"));
    m_disconnect->setAutoRaise(true);
    m_disconnect->setGraphicsEffect(new QGraphicsOpacityEffect(m_disconnect));
    // The click handlers hold the device weakly, so a click after its deletion does nothing.
    QPointer<Device> target(&d);
    connect(m_disconnect, &QToolButton::clicked, this, [this, target] {
        if (target && !target->selectedOutputs.isEmpty())
            detachShown(this, disconnectSelectedOutputs(target), QStringLiteral("Disconnecting"));
    });
    header->addWidget(m_disconnect);
    m_selectAll = new QToolButton(content);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAll->setIcon(materialIcon(QStringLiteral("select_all"), Qt::gray));
    m_selectAll->setToolTip(QStringLiteral("Select all"));
    m_selectAll->setAutoRaise(true);
    connect(m_selectAll, &QToolButton::clicked, this, [target] {
        if (target)
            selectAllOutputs(*target);
    });
    header->addWidget(m_selectAll);
    column->addLayout(header);

    auto *body = new QHBoxLayout;
    auto *outputScroll = new QScrollArea(content);
    outputScroll->setObjectName(QStringLiteral("outputScroll"));
    outputScroll->setFrameShape(QFrame::NoFrame);
    // The grid takes the viewport's width, so its chips wrap into rows and scroll only vertically.
    outputScroll->setWidgetResizable(true);
    outputScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_outputs = new SwitchChipWrap(&d, PortRole::Output, m_cache, outputScroll);
    outputScroll->setWidget(m_outputs);
    body->addWidget(outputScroll, 1);

    auto *panel = new QFrame(content);
    panel->setObjectName(QStringLiteral("inputPanel"));
    // The id selector keeps the border off the frames nested inside the panel.
    panel->setStyleSheet(QStringLiteral("#inputPanel { border: 1px solid rgba(255,255,255,0.24); border-radius: 8px; }"));
    panel->setFixedWidth(inputPanelWidth() + 16);
    m_panel = panel;
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    auto *inputScroll = new QScrollArea(panel);
    inputScroll->setObjectName(QStringLiteral("inputScroll"));
    inputScroll->setFrameShape(QFrame::NoFrame);
    inputScroll->setWidgetResizable(true);
    inputScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid fills itself while being constructed and reads its window's width for the previews,
    // so it needs its parent from the start.
    m_inputs = new SwitchChipWrap(&d, PortRole::Input, m_cache, inputScroll);
    inputScroll->setWidget(m_inputs);
    panelLayout->addWidget(inputScroll);
    body->addWidget(panel, 0, Qt::AlignTop);
    column->addLayout(body, 1);

    // Has to be set before updateHeader, since updateFoot adds no presets row without the column.
    m_column = column;
    updateHeader();
}

// The presets row belongs to a matrix of one switch only; switches are added
// and removed while the page is shown, so it comes and goes with them.
void OperationPage::updateFoot()
{
    if (!m_column || !device())
        return;
    const bool wanted = isSingleSwitch(*device());
    if (wanted && !m_presets) {
        m_presets = makePresetsRow(device(), m_column->parentWidget());
        m_column->addWidget(m_presets);
    } else if (!wanted && m_presets) {
        // Deletion waits for the event loop, so the row is hidden and taken out of the layout at
        // once. Clearing the pointer lets a return to one switch create a new row even while the
        // old one still awaits deletion.
        m_presets->hide();
        m_column->removeWidget(m_presets);
        m_presets->deleteLater();
        m_presets = nullptr;
    }
}

} // namespace kelzo::kv719
