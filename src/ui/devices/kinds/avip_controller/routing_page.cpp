/*
 * Lays out the routing page: a grid of output tiles above a bar with the "All" and "Presets"
 * menus. Device changes refresh the tile model and then the grid, while the menus are filled from
 * the controller's state each time they open. A tapped tile opens the output dialog, and a menu
 * entry sends its command straight to the controller.
 */
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/widgets/device_text.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/capabilities.h"
#include "ui/devices/kinds/avip_controller/output_dialog.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/filter_dialog.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::avip {

namespace {

constexpr int kBarHeight = 50;

// The button owns an empty menu, which the caller has to fill before it shows.
QToolButton *menuButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(materialIcon(QStringLiteral("arrow_drop_down")));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right-to-left layout puts the arrow icon after the text instead of before it.
    button->setLayoutDirection(Qt::RightToLeft);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

QDialog *makeFilterDialog(DeviceObject &device, PortFiltering &ports, QWidget *parent)
{
    return makeFilterDialog(device, ports, parent, {PortSide::inputs, PortSide::outputs, PortSide::scenes, PortSide::videoWalls});
}

// With a parent, the width is the window's less 32, at most 960: a window of 800 gives 768, one of
// 1600 gives 960. Without a parent the dialog keeps its own size.
QDialog *makeFilterDialog(DeviceObject &device, PortFiltering &ports, QWidget *parent, QList<PortSide> sides)
{
    FilterDialogLook look;
    look.title = QStringLiteral("Filter Visible Endpoints");
    look.sides = std::move(sides);
    look.noneText = QStringLiteral("X");
    look.windowHeight = 0.8;
    auto *dialog = new FilterDialog(&device, &ports, look, parent);
    dialog->setObjectName(QStringLiteral("avipFilterDialog"));
    // Four columns take more room than two.
    if (parent)
        dialog->resize(std::min(parent->window()->width() - 32, 960), dialog->height());
    return dialog;
}

// The device must offer AvipController, since the capability is dereferenced at once.
RoutingPage::RoutingPage(ServiceProvider &services, std::shared_ptr<DeviceObject> device, RoutingLook look, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_controller(*capability<AvipController>(m_device.get())),
      m_tiles(m_device, services.streamEngines(), this, std::move(look))
{
    setObjectName(QStringLiteral("avipRoutingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new avip::TileGrid(m_tiles, this);
    layout->addWidget(m_grid, 1);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_allButton = menuButton(QStringLiteral("All"), QStringLiteral("allMenu"), bar);
    m_presetsButton = menuButton(QStringLiteral("Presets"), QStringLiteral("presetsMenu"), bar);
    row->addWidget(m_allButton);
    row->addWidget(m_presetsButton);
    row->addStretch(1);
    layout->addWidget(bar);
    // Filling on aboutToShow means that both menus list what the controller knows at that moment,
    // so reload() need not touch them.
    connect(m_allButton->menu(), &QMenu::aboutToShow, this, [this] { fillAllMenu(m_allButton->menu()); });
    connect(m_presetsButton->menu(), &QMenu::aboutToShow, this, [this] { fillPresetsMenu(m_presetsButton->menu()); });
    connect(m_device.get(), &DeviceObject::changed, this, &RoutingPage::reload);
    streams::StreamEngineRegistry &engines = services.streamEngines();
    // Only the registry is captured, by reference, so it must outlive the page. The dialog runs on
    // as a detached task after the tap returns.
    m_tiles.onTapped = [this, &engines](const Output &output) {
        detachShown(this, openOutputDialog(this, m_device, engines, output), QStringLiteral("The output dialog"));
    };
    // The first fill; later ones come from the device's changed signal.
    reload();
}

// The model must be updated first, because the grid reads its tiles from it.
void RoutingPage::reload()
{
    m_tiles.update();
    m_grid->reload();
}

// Can be called again on the same menu, as old entries are cleared first. The callback and the
// name are captured by value, so the entries do not depend on the list passed in. `context` bounds
// the connections: once it is destroyed, an entry no longer calls back.
void fillEncoderMenu(QMenu *menu, const QList<Encoder> &encoders, QObject *context,
                     std::function<void(const QString &name)> chosen)
{
    menu->clear();
    for (const Encoder &encoder : encoders) {
        if (!encoder.shown)
            continue;
        const QString name = encoder.name();
        QAction *action = menu->addAction(buttonText(name));
        // Keeps the plain name with the action, apart from the text prepared for display.
        action->setData(name);
        QObject::connect(action, &QAction::triggered, context, [chosen, name] { chosen(name); });
    }
}

void RoutingPage::fillAllMenu(QMenu *menu)
{
    fillEncoderMenu(menu, m_controller.controllerState().encoders, this, [this](const QString &name) { routeToAll(name); });
}

// Hidden decoders and those that belong to a wall are left alone. With D1 free, D2 hidden and D3
// in a wall, only D1 is routed.
void RoutingPage::routeToAll(const QString &encoder)
{
    const ControllerState state = m_controller.controllerState();
    // Where audio can be routed by itself, this changes only the audio and leaves the video as it
    // is; otherwise the whole route moves.
    const RouteMode mode = state.audioRouting ? RouteMode::audio : RouteMode::all;
    for (const Decoder &decoder : state.decoders)
        if (decoder.shown && !namesSomething(decoder.wallName))
            m_controller.route(mode, decoder.name(), encoder);
}

void RoutingPage::fillPresetsMenu(QMenu *menu)
{
    menu->clear();
    for (const Scene &scene : m_controller.controllerState().scenes) {
        if (!scene.shown)
            continue;
        QAction *action = menu->addAction(buttonText(scene.label));
        action->setData(scene.slot);
        // The scene is captured by value because the action is triggered after this loop has
        // ended.
        connect(action, &QAction::triggered, this, [this, scene] { m_controller.recallScene(scene); });
    }
    // Hidden scenes add no entry, so the disabled line also appears when scenes exist but none is
    // shown.
    if (menu->isEmpty())
        menu->addAction(QStringLiteral("No matrix presets"))->setEnabled(false);
}

} // namespace kelzo::avip
