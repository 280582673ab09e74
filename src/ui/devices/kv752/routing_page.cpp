#include "ui/devices/kv752/routing_page.h"

#include "core/app/app_context.h"
#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kv752/output_dialog.h"
#include "ui/devices/kv752/routing_lookups.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv752 {

namespace {

constexpr int kBarHeight = 50;

bool hidden(const Json &entry)
{
    return entry.contains("show") && entry["show"].is_boolean() && !entry["show"].get<bool>();
}

QToolButton *menuButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(materialIcon(QStringLiteral("arrow_drop_down")));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(Qt::RightToLeft);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

void applyMatrixPreset(Device &device, const QString &presetId)
{
    const QString slot = padSlotId(presetId);
    // The controller recalls a matrix preset by storing its slot and applying it, in this order.
    for (const QString &command : {buildCreateMatrixPreset(slot), buildApplyMatrixPreset(slot)}) {
        qInfo().noquote() << QStringLiteral("KV752: ") + command;
        device.writeCommand(command);
    }
}

RoutingPage::RoutingPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_tiles(*m_device, context.streamEngines(), this)
{
    setObjectName(QStringLiteral("kv752RoutingPage"));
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
    connect(m_allButton->menu(), &QMenu::aboutToShow, this, [this] { fillAllMenu(m_allButton->menu()); });
    connect(m_presetsButton->menu(), &QMenu::aboutToShow, this, [this] { fillPresetsMenu(m_presetsButton->menu()); });
    connect(m_device.get(), &DeviceObject::refreshChanged, this, &RoutingPage::reload);
    streams::StreamEngineRegistry &engines = context.streamEngines();
    m_tiles.onTapped = [this, &engines](const Json &tile) {
        detachShown(this, openOutputDialog(this, m_device, engines, tile), QStringLiteral("The output dialog"));
    };
    reload();
}

void RoutingPage::reload()
{
    m_tiles.update();
    m_grid->reload();
}

void RoutingPage::fillAllMenu(QMenu *menu)
{
    menu->clear();
    for (const Json &input : portList(m_device->ports, "inputs")) {
        if (!input.is_object() || hidden(input))
            continue;
        const QString name = textAt(input, "aliasName").isEmpty() ? textAt(input, "trueName") : textAt(input, "aliasName");
        QAction *action = menu->addAction(name);
        action->setData(name);
        connect(action, &QAction::triggered, this, [this, name] { routeToAll(name); });
    }
}

void RoutingPage::routeToAll(const QString &encoder)
{
    const QString mode = pageOptionOn(m_device->settings, "audioRouting") ? QStringLiteral("audio") : QStringLiteral("matrix");
    const Json tiles = buildFlatRoutingTiles(portList(m_device->ports, "outputs"), portList(m_device->ports, "videoWalls"));
    for (const Json &tile : tiles) {
        if (isWallTile(tile))
            continue;
        const QString decoder = tile.contains("aliasName") ? textAt(tile, "aliasName") : textAt(tile, "trueName");
        m_device->routeImmediate(mode, decoder, encoder);
    }
}

void RoutingPage::fillPresetsMenu(QMenu *menu)
{
    menu->clear();
    for (const Json &scene : portList(m_device->ports, "scenes")) {
        if (!scene.is_object() || hidden(scene))
            continue;
        const QString value = padSlotId(scene.contains("presetId") ? textAt(scene, "presetId") : textAt(scene, "name"));
        const QString label = scene.contains("name") ? textAt(scene, "name") : QStringLiteral("Preset ") + value;
        QAction *action = menu->addAction(label);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { applyMatrixPreset(*m_device, value); });
    }
    if (menu->isEmpty())
        menu->addAction(QStringLiteral("No matrix presets"))->setEnabled(false);
}

} // namespace kelzo::kv752
