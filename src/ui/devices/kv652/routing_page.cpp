/*
 * Shows the device's outputs and inputs as two columns of chips and turns taps into routing.
 * Tapping an output toggles its selection, and tapping an input then routes the selected outputs
 * to it. The selection lives in the device, not in the page: the device's changed signal leads to
 * refreshView, which brings both columns up to date. When opened, the page draws what the device
 * already knows, then reads all settings and starts a refresh timer that the destructor cancels.
 */
#include "ui/devices/kv652/routing_page.h"

#include "core/devices/framework/refresh_timer.h"
#include "core/devices/kv652/device.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/switch_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::kv652 {

namespace {

const QColor kRoutingOrange(0xFF, 0x98, 0x00);
const QColor kRoutingBlue(0x21, 0x96, 0xF3);
constexpr int kRoutingButton = 48;
constexpr int kRoutingInputColumn = 240;

// Both pointers are taken by value and guarded, as the device or the page may be destroyed during
// the read. Checking the page again afterwards matters: a page closed meanwhile has already
// cancelled its timer, and starting one now would leave it running.
QCoro::Task<void> kv652RoutingRead(QPointer<Device> device, QPointer<QWidget> page)
{
    if (!device)
        co_return;
    co_await device->getAllSettings();
    if (device && page)
        refreshTimer(QStringLiteral("routing"), device.data(), page.data(), 5);
}

// Hands back the scroll area as the result and its content widget and layout through the two out
// parameters, which must not be null.
QScrollArea *kv652ChipScroll(QWidget *parent, QWidget **holder, FlowLayout **flow)
{
    auto *scroll = new QScrollArea(parent);
    // The holder follows the viewport's width, and with no horizontal bar the chips wrap into rows
    // instead of running off to the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    *holder = new QWidget(scroll);
    *flow = new FlowLayout(*holder);
    (*flow)->setContentsMargins(4, 4, 4, 4);
    (*flow)->setSpacings(4, 4);
    (*flow)->setCentredRows(true);
    // The layout has to be in place before the holder is handed over; the scroll area owns the
    // holder from here on.
    scroll->setWidget(*holder);
    return scroll;
}

} // namespace

// The device is used directly during construction and must not be null; later code goes through
// the guarded pointer.
RoutingPage::RoutingPage(Device *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("kv652RoutingPage"));
    device->setLastViewed(QStringLiteral("routing"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 0, 8, 0);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Select Output"), this);
    title->setMinimumHeight(35);
    setTextRole(title, TextRole::titleMedium);
    header->addWidget(title);
    header->addStretch(1);
    m_unlink = new QToolButton(this);
    m_unlink->setObjectName(QStringLiteral("unlinkButton"));
    m_unlink->setAutoRaise(true);
    m_unlink->setFixedSize(kRoutingButton, kRoutingButton);
    m_unlink->setIconSize(QSize(24, 24));
    m_unlink->setIcon(materialIcon(QStringLiteral("link_off"), colorScheme().error));
    m_unlink->setToolTip(QStringLiteral("Disconnect the selected outputs"));
    // The row keeps its height while the button is hidden.
    QSizePolicy keep = m_unlink->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_unlink->setSizePolicy(keep);
    header->addWidget(m_unlink);
    m_selectAll = new QToolButton(this);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAll->setAutoRaise(true);
    m_selectAll->setFixedSize(kRoutingButton, kRoutingButton);
    m_selectAll->setIconSize(QSize(24, 24));
    m_selectAll->setIcon(materialIcon(QStringLiteral("select_all"), colorScheme().outline));
    m_selectAll->setToolTip(QStringLiteral("Select all outputs"));
    header->addWidget(m_selectAll);
    outer->addLayout(header);

    auto *body = new QHBoxLayout;
    body->setSpacing(8);
    m_outputScroll = kv652ChipScroll(this, &m_outputHolder, &m_outputFlow);
    m_outputScroll->setObjectName(QStringLiteral("outputChips"));
    m_inputScroll = kv652ChipScroll(this, &m_inputHolder, &m_inputFlow);
    m_inputScroll->setObjectName(QStringLiteral("inputChips"));
    // A starting width; resizeEvent adapts it to the window's shape.
    m_inputScroll->setFixedWidth(kRoutingInputColumn);
    body->addWidget(m_outputScroll, 1);
    body->addWidget(m_inputScroll);
    outer->addLayout(body, 1);

    connect(m_unlink, &QToolButton::clicked, this, [this] {
        if (m_device)
            detachShown(this, m_device->unlinkSelected(), QStringLiteral("Disconnecting the outputs"));
    });
    connect(m_selectAll, &QToolButton::clicked, this, [this] {
        if (m_device)
            m_device->selectAllOutputs();
    });
    // Connected before the read starts, so changes it reports reach the page. The draw in between
    // fills the columns without waiting for the switches.
    connect(device, &DeviceObject::changed, this, [this] { refreshView(); });
    refreshView();
    detachShown(this, kv652RoutingRead(device, this), QStringLiteral("Reading the switches"));
}

// The timer is cancelled by way of the device, so there is nothing to do if the device went first.
RoutingPage::~RoutingPage()
{
    if (m_device)
        cancelRefreshTimer(m_device.data());
}

QWidget *RoutingPage::inputColumn() const
{
    return m_inputScroll;
}

// The whole window decides the width: 1200 by 800 gives the inputs 240, while 800 by 1200 gives
// 800 / 4 = 200. A square window counts as tall.
void RoutingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QWidget *top = window();
    const int width = top->width() > top->height() ? kRoutingInputColumn : top->width() / 4;
    // An unchanged width is left alone to avoid another layout pass, and the lower bound keeps a
    // tiny window from giving 0.
    if (m_inputScroll->width() != width)
        m_inputScroll->setFixedWidth(std::max(width, 1));
}

// The kind is the string fillChips gave the chip, so the two must agree; anything but outPort is
// treated as an input. An input tapped with no output selected does nothing.
void RoutingPage::chipOnSelected(int position, const QString &kind)
{
    if (!m_device)
        return;
    if (kind == QLatin1String("outPort"))
        m_device->toggleOutput(position);
    else if (!m_device->selectedOutputs().isEmpty())
        detachShown(this, m_device->routeSelectedTo(position), QStringLiteral("Routing the outputs"));
}

// Serves both columns, each with its own flow, holder and chip list; the list is updated in place
// and is what the next call compares against. The device must be alive, which refreshView checks.
void RoutingPage::fillChips(FlowLayout *flow, QWidget *holder, bool outputs, QList<QPointer<SwitchChip>> &chips)
{
    struct Shown {
        int position;
        QString key;
        QString name;
        QString connected;
        bool selected;
    };
    const QString kind = outputs ? QStringLiteral("outPort") : QStringLiteral("inPort");
    // Outputs are looked up among ports of type Rx and inputs among those of type Tx.
    const QString type = outputs ? QStringLiteral("Rx") : QStringLiteral("Tx");
    const QList<int> &selected = outputs ? m_device->selectedOutputs() : m_device->selectedInputs();
    const QList<RoutingEndpoint> entries = outputs ? m_device->routingOutputs() : m_device->routingInputs();
    const QStringList keys = m_device->portKeys();
    QList<Shown> shown;
    for (const RoutingEndpoint &entry : entries) {
        const int position = entry.position;
        const int number = entry.portNumber;
        const QString &switchId = entry.switchId;
        // The chip shows the port map as it is now, not as the list was built.
        QString key;
        for (const QString &k : keys) {
            const PoePort port = m_device->poePort(k);
            // All three must match, since port 7 exists on more than one switch and may be of
            // either type. Without a match the key stays empty and the chip is still shown, with
            // an empty name.
            if (port.type == type && port.number == number && port.switchId == switchId) {
                key = k;
                break;
            }
        }
        shown << Shown{position, key, key.isEmpty() ? QString() : m_device->poePort(key).name,
                       QStringLiteral("[") + m_device->connectedPortsOf(key).join(QStringLiteral(", ")) + u']',
                       selected.contains(position)};
    }

    // The same chips in the same order are updated where they stand.
    bool same = shown.size() == chips.size();
    // A chip destroyed elsewhere reads as null and forces a rebuild. Selection and connections are
    // left out of the comparison because they can be set on an existing chip.
    for (qsizetype i = 0; same && i < shown.size(); ++i)
        same = chips[i] && chips[i]->property("position").toInt() == shown[i].position
               && chips[i]->property("portKey").toString() == shown[i].key
               && chips[i]->property("name").toString() == shown[i].name;
    // Tapping an output, for example, changes just its selected state, so the chips stay and the
    // one being tapped is not replaced.
    if (same) {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            chips[i]->setSelected(shown[i].selected);
            chips[i]->setConnections(shown[i].connected);
        }
        return;
    }
    // A chip may be the one whose tap led here: the old ones go once it returns.
    for (const QPointer<SwitchChip> &chip : std::as_const(chips))
        if (chip) {
            // Taken out of the flow and hidden at once, so the new chips do not share the space
            // with old ones awaiting deletion.
            flow->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
    chips.clear();
    for (const Shown &one : std::as_const(shown)) {
        auto *chip = new SwitchChip(one.position, outputs ? QStringLiteral("tv") : QStringLiteral("radio_button_unchecked"),
                                    outputs ? kRoutingBlue : kRoutingOrange, one.name, one.connected, one.selected,
                                    [this](bool, int p, const QString &k, const QVariant &) { chipOnSelected(p, k); },
                                    kind, {}, holder);
        // These three properties are what the next call compares, so they must hold the same
        // values the chip was built from.
        chip->setProperty("position", one.position);
        chip->setProperty("portKey", one.key);
        chip->setProperty("name", one.name);
        flow->addWidget(chip);
        // A child added to a parent that is already visible stays hidden until it is shown.
        chip->show();
        chips << chip;
    }
    holder->updateGeometry();
}

void RoutingPage::refreshView()
{
    if (!m_device)
        return;
    // Disconnecting applies to selected outputs, so the button appears when there is at least one.
    m_unlink->setVisible(!m_device->selectedOutputs().isEmpty());
    fillChips(m_outputFlow, m_outputHolder, true, m_outputChips);
    fillChips(m_inputFlow, m_inputHolder, false, m_inputChips);
}

} // namespace kelzo::kv652
