/*
 * Lays out the page of a selected group and turns its clicks into device calls. The constructor
 * builds the widgets once; after that the device's changed signal runs reload(), which refreshes
 * m_tiles first and then derives the grid, the group buttons and the visible controls from it. A
 * group button just tells the device which group is selected. The group actions refresh m_tiles
 * again before they act, so they work on the device's current state and not on the last one drawn.
 */
#include "ui/devices/kv670/routing_page.h"
#include "ui/widgets/device_text.h"

#include "core/devices/framework/user_lock.h"
#include "core/devices/kv670/device.h"
#include "core/devices/kv670/family.h"
#include "core/devices/framework/page_lifecycle.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/output_controls.h"
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kv670/output_dialog.h"
#include "ui/widgets/detach_shown.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kelzo::kv670 {

namespace {

constexpr int kBarHeight = 50;

QToolButton *powerButton(const QString &name, const QColor &colour, const QString &tip, QWidget *parent)
{
    return avip::controlIconButton(QStringLiteral("power_settings_new"), tip, name, parent, colour);
}

} // namespace

// The member order in the header matters here: the preview lambda takes its raw pointer from
// m_device, and m_tiles is given m_live, so both must be initialised before their users.
// Destruction runs the other way round, so m_device is released after the members that use it.
RoutingPage::RoutingPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : QWidget(parent), m_services(services), m_device(std::move(device)),
      m_live([device = m_device.get()](const QString &ip) { return device->previewUrl(ip); }, this),
      m_tiles(*m_device, stillCache(pageServices(services)), m_live)
{
    setObjectName(QStringLiteral("kv670RoutingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    m_grid = new avip::TileGrid(m_tiles, this);
    layout->addWidget(m_grid, 1);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("groupControls"));
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_groupMenu = new QToolButton(bar);
    m_groupMenu->setObjectName(QStringLiteral("groupMenu"));
    m_groupMenu->setText(QStringLiteral("Group"));
    m_groupMenu->setPopupMode(QToolButton::InstantPopup);
    m_groupMenu->setMenu(new QMenu(m_groupMenu));
    m_groupMenu->setFocusPolicy(Qt::StrongFocus);
    setButtonKind(m_groupMenu, ButtonKind::normal);
    // The menu is filled as it opens, so it lists the encoders known at that moment and needs no
    // update in reload().
    connect(m_groupMenu->menu(), &QMenu::aboutToShow, this, [this] { fillGroupMenu(m_groupMenu->menu()); });

    m_groupBar = new QScrollArea(bar);
    m_groupBar->setObjectName(QStringLiteral("groupBar"));
    m_groupBar->setFrameShape(QFrame::NoFrame);
    m_groupBar->setWidgetResizable(true);
    m_groupBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_groupBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTransparent(m_groupBar);
    // Made without a parent, because setWidget() below hands its ownership to the scroll area.
    auto *buttons = new QWidget;
    m_groupRow = new QHBoxLayout(buttons);
    m_groupRow->setContentsMargins(0, 0, 0, 0);
    m_groupBar->setWidget(buttons);
    // Wheel events of a scroll area arrive at its viewport, so the filter is installed there;
    // eventFilter() compares against the same object.
    m_groupBar->viewport()->installEventFilter(this);

    auto *power = new QWidget(bar);
    auto *powerRow = new QHBoxLayout(power);
    powerRow->setContentsMargins(0, 0, 0, 0);
    powerRow->setSpacing(24);
    m_on = powerButton(QStringLiteral("groupOnButton"), QColor(0x43, 0xa0, 0x47), QStringLiteral("Group displays on"), power);
    m_standby = powerButton(QStringLiteral("groupStandbyButton"), QColor(0xe5, 0x39, 0x35), QStringLiteral("Group displays standby"), power);
    powerRow->addWidget(m_on);
    powerRow->addWidget(m_standby);
    connect(m_on, &QToolButton::clicked, this, [this] { switchGroup(CecAction::onetouchplay); });
    connect(m_standby, &QToolButton::clicked, this, [this] { switchGroup(CecAction::standby); });

    row->addWidget(m_groupMenu, 1, Qt::AlignCenter);
    row->addWidget(m_groupBar, 1);
    row->addWidget(power, 1, Qt::AlignCenter);
    layout->addWidget(bar);

    connect(m_device.get(), &DeviceObject::changed, this, &RoutingPage::reload);
    m_tiles.onTapped = [this](const avip::Output &output) {
        // The model gets the shared pointer, not a bare reference, so the device stays alive while
        // the dialog coroutine runs.
        auto model = std::make_shared<OutputDialog>(m_services, m_device, stillCache(pageServices(m_services)), m_live, output, this);
        detachShown(this, avip::execOutputDialog(this, m_device, std::move(model)), QStringLiteral("The output dialog"));
    };
    // Comes last, since it uses the grid, the group row and the three tool buttons created above.
    reload();
}

void RoutingPage::reload()
{
    // Must come first: the grid and rebuildGroupButtons() both read what this call stores.
    m_tiles.update(m_device->selectedGroup());
    m_grid->reload();
    rebuildGroupButtons();
    // The locks are looked up again at each reload, so a changed permission shows with the next
    // change of the device.
    m_groupMenu->setVisible(checkUserLock(m_services, m_device->item, QStringLiteral("groupTxRouting")));
    const bool cec = checkUserLock(m_services, m_device->item, QStringLiteral("cecAll"));
    m_on->setVisible(cec);
    m_standby->setVisible(cec);
    // Keyboard order: the tiles, "Group", the groups, the power buttons.
    QWidget *previous = m_groupMenu;
    // The group buttons were just created anew, so the chain has to be set again. With no group
    // buttons, previous is still m_groupMenu and Tab goes from there straight to the power
    // buttons.
    for (QPushButton *button : std::as_const(m_groupButtons)) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, m_on);
    setTabOrder(m_on, m_standby);
}

void RoutingPage::rebuildGroupButtons()
{
    // Deleting a button also takes its item out of the row, which leaves the loop below the two
    // stretches to remove.
    qDeleteAll(m_groupButtons);
    m_groupButtons.clear();
    while (QLayoutItem *item = m_groupRow->takeAt(0))
        delete item;
    const avip::ControllerState &state = m_tiles.state();
    QList<avip::Group> shown;
    for (const avip::Group &group : state.groups)
        if (group.shown)
            shown << group;
    const int selected = m_tiles.group().sequence;
    m_groupRow->addStretch(1);
    // Buttons stand by sequence, not by their place in the list: shown groups with sequences 2, 1
    // and 3 give the buttons 1, 2, 3. Where two groups share a sequence, the first one wins.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Stands in for a position whose number no shown group has.
        avip::Group group{QStringLiteral("ungrouped"), 0, {}, true};
        for (const avip::Group &each : std::as_const(shown))
            if (each.sequence == i + 1) {
                group = each;
                break;
            }
        // Sequence 1 is the group that showUngrouped() switches on and off.
        if (!m_device->showUngrouped() && group.sequence == 1)
            continue;
        auto *button = new QPushButton(buttonText(group.name), m_groupBar->widget());
        button->setObjectName(QStringLiteral("group_%1").arg(group.sequence));
        button->setAutoDefault(false);
        setChosen(button, group.sequence == selected);
        // Copied out for the lambda, because group ends with this pass of the loop.
        const int sequence = group.sequence;
        connect(button, &QPushButton::clicked, this, [this, sequence] { m_device->selectGroup(sequence); });
        m_groupRow->addWidget(button);
        m_groupButtons << button;
    }
    m_groupRow->addStretch(1);
}

bool RoutingPage::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel moves the group buttons sideways.
    if (watched == m_groupBar->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar *bar = m_groupBar->horizontalScrollBar();
        // Turning the wheel away from the user gives a positive delta and moves left: with a delta
        // of 120 the bar goes from 200 to 80. A sideways delta takes precedence over a vertical
        // one, and setValue() keeps the result within the bar's range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
        // Consumes the event, so the scroll area does not handle the same turn a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RoutingPage::fillGroupMenu(QMenu *menu)
{
    avip::fillEncoderMenu(menu, m_device->controllerState().encoders, this, [this](const QString &name) { routeGroup(name); });
}

void RoutingPage::routeGroup(const QString &encoder)
{
    qInfo().noquote() << QStringLiteral("selectedTxUnit: ") + encoder;
    m_tiles.update(m_device->selectedGroup());
    // With separate audio routing on, a group route moves the audio alone; otherwise it uses the
    // mode for everything.
    const avip::RouteMode mode = m_tiles.state().audioRouting ? avip::RouteMode::audio : avip::RouteMode::all;
    // groupDecoders() returns its own list, so a reload set off by route() cannot change the list
    // under this loop. A group without shown decoders sends nothing.
    for (const avip::Decoder &decoder : m_tiles.groupDecoders())
        m_device->route(mode, decoder.name(), encoder);
}

void RoutingPage::switchGroup(CecAction action)
{
    m_tiles.update(m_device->selectedGroup());
    QStringList names;
    // This call identifies decoders by trueName, while route() above takes name(); the two must
    // not be swapped.
    for (const avip::Decoder &decoder : m_tiles.groupDecoders())
        names << decoder.trueName;
    m_device->groupCec(action, names);
}

} // namespace kelzo::kv670
