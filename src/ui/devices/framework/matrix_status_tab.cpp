/*
 * Lists a matrix's ports with their role, title and connections, under an optional strip of link
 * states and a button that filters the list by role. The filter lives in the device's view
 * options, not in the widgets: the button writes it there and then signals, and the tab's sync()
 * reads it back. sync() also runs on the device's route, name and status changes, refreshing the
 * strip, the button's text and the rows in one pass. Rows are filled by updateRow() alone, both
 * when new and when they stay.
 */
#include "ui/devices/framework/matrix_status_tab.h"

#include "core/devices/framework/matrix_capabilities.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/switch_link_graphic.h"
#include "ui/widgets/device_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

namespace {

// Pixel sizes shared by the size hint and the two rectangles used for painting, which must agree
// or the icon is cut off.
constexpr int kFilterIcon = 20;
constexpr int kFilterGap = 6;
constexpr int kFilterPadding = 6;

const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kBlue(0x21, 0x96, 0xF3);

QString defaultRowTitle(const MatrixPort &port)
{
    // Ports count from 0 and are shown from 1: port 2 named "Bar" gives "P3 Bar". With no name, or
    // one that is just "P3", the number stands alone and is not repeated.
    const QString number = QStringLiteral("P%1").arg(port.port + 1);
    return port.name.isEmpty() || port.name == number ? number : number + u' ' + port.name;
}

// A port that is not shown fails under every filter; without a filter all shown ports pass,
// management included.
bool passes(const MatrixPort &port, std::optional<PortRole> filter)
{
    return port.shown && (!filter || port.role == *filter);
}

} // namespace

StatusFilterButton::StatusFilterButton(MatrixDevice *device, QWidget *parent) : QToolButton(parent), m_device(device)
{
    setObjectName(QStringLiteral("filterButton"));
    setIcon(materialIcon(QStringLiteral("filter_list")));
    setIconSize(QSize(kFilterIcon, kFilterIcon));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    // setMenu() does not take ownership, so the menu is deleted through its parent, the button.
    auto *menu = new QMenu(this);
    const QList<QPair<QString, std::optional<PortRole>>> items{{QStringLiteral("All"), std::nullopt},
                                                               {QStringLiteral("Inputs"), PortRole::input},
                                                               {QStringLiteral("Outputs"), PortRole::output},
                                                               {QStringLiteral("Management"), PortRole::management}};
    for (const auto &[label, value] : items) {
        QAction *action = menu->addAction(label);
        // The init capture copies the value: `value` is a structured binding into the local list,
        // which is gone by the time an action is triggered.
        connect(action, &QAction::triggered, this, [this, value = value] { choose(value); });
    }
    setMenu(menu);
    updateText();
}

// Changes one field of a copy of the options, so the others keep their values. The signal has to
// come after the options are stored, because the tab's sync() reads the filter from the device.
void StatusFilterButton::choose(std::optional<PortRole> filter)
{
    if (!m_device)
        return;
    MatrixViewOptions options = m_device->viewOptions();
    options.statusFilter = filter;
    m_device->setViewOptions(options);
    updateText();
    Q_EMIT filterChanged();
}

void StatusFilterButton::updateText()
{
    if (m_device)
        setText(statusFilterText(m_device->viewOptions().statusFilter));
    // The size hint depends on the text's width, so the layout must ask for it again, or a longer
    // label would not get its room.
    updateGeometry();
}

// The text, then the icon: drawn here, as the style would put its menu arrow
// over the text and mirror nothing but the icon.
QRect StatusFilterButton::textRect() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return QRect(kFilterPadding, 0, textWidth, height());
}

QRect StatusFilterButton::iconRect() const
{
    // QRect::right() is the last pixel inside, hence the + 1. A text 40 wide covers x 6 to 45, so
    // the icon starts at 52.
    return QRect(textRect().right() + 1 + kFilterGap, (height() - kFilterIcon) / 2, kFilterIcon, kFilterIcon);
}

QSize StatusFilterButton::sizeHint() const
{
    // Adds up the same parts the rectangles use: for a text 40 wide, 6 + 40 + 6 + 20 + 6 = 78,
    // which leaves the padding free after an icon ending at 72. With a font 16 high the height is
    // 20 + 12 = 32.
    const int width = kFilterPadding + fontMetrics().horizontalAdvance(text()) + kFilterGap + kFilterIcon + kFilterPadding;
    return QSize(width, std::max(kFilterIcon, fontMetrics().height()) + 2 * kFilterPadding);
}

void StatusFilterButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The highlight is painted first so that text and icon lie on top. Focus counts as well as the
    // pointer, so keyboard users see where they are; a press doubles the opacity.
    if (underMouse() || isDown() || hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, isDown() ? 40 : 20));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    icon().paint(&painter, iconRect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

// A role other than input or output keeps the grey defaults. The look is settled here once, which
// is why updateRow() makes a new icon when a row's role differs.
PortRoleIcon::PortRoleIcon(PortRole role, QWidget *parent) : QWidget(parent), m_role(role)
{
    setObjectName(QStringLiteral("portRoleIcon"));
    QString icon = QStringLiteral("settings_ethernet");
    QColor colour = Qt::gray;
    if (role == PortRole::input) {
        icon = QStringLiteral("input");
        colour = kOrange;
    } else if (role == PortRole::output) {
        icon = QStringLiteral("tv");
        colour = kBlue;
    }
    // One size for all roles, so the titles of all rows start at the same place.
    setFixedSize(64, 56);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(statusFilterText(role), this);
    label->setAlignment(Qt::AlignCenter);
    setTextRole(label, TextRole::small);
    setTextColor(label, colour);
    layout->addWidget(label);
    auto *mark = new QLabel(this);
    mark->setPixmap(materialIconPixmap(icon, 28, colour));
    mark->setAlignment(Qt::AlignCenter);
    layout->addWidget(mark);
}

MatrixStatusTab::MatrixStatusTab(const AppPaths &paths, MatrixDevice *device, MatrixStatusLook look, QWidget *parent)
    : QWidget(parent), m_paths(paths), m_device(device), m_look(std::move(look))
{
    setObjectName(QStringLiteral("statusTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    // The holder is made even when the look wants no strip, and is just hidden then; drawStrip()
    // puts the graphic into its layout.
    m_stripHolder = new QWidget(this);
    auto *stripRow = new QHBoxLayout(m_stripHolder);
    stripRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stripHolder);
    m_stripHolder->setVisible(m_look.linkStrip);

    auto *filterRow = new QHBoxLayout;
    filterRow->addStretch();
    m_filter = new StatusFilterButton(device, this);
    // Choosing a filter redraws the rows through this connection, as the handler for device
    // changes below acts only on routes, names and status.
    connect(m_filter, &StatusFilterButton::filterChanged, this, &MatrixStatusTab::sync);
    filterRow->addWidget(m_filter);
    column->addLayout(filterRow);
    auto *rule = new QFrame(this);
    setDivider(rule);
    column->addWidget(rule);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("statusScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    m_list = new QWidget(scroll);
    m_rowLayout = new QVBoxLayout(m_list);
    m_rowLayout->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);
    if (m_look.presets && device && capability<PresetRecall>(device)) {
        m_presets = makeMatrixPresetsRow(device, this);
        column->addWidget(m_presets);
    }
    if (device)
        connect(device, &DeviceObject::changed, this, [this](DeviceChanges what) {
            if (what & (DeviceChange::routes | DeviceChange::names | DeviceChange::status))
                sync();
        });
    sync();
}

PortList MatrixStatusTab::rowPorts() const
{
    PortList ports;
    for (const Row &row : m_rows)
        ports << row.port;
    return ports;
}

// Title and connections as shown, joined by a space, in the order of rowPorts().
QStringList MatrixStatusTab::rowTexts() const
{
    QStringList texts;
    for (const Row &row : m_rows)
        texts << row.title->text() + u' ' + row.connections->text();
    return texts;
}

QList<PortRoleIcon *> MatrixStatusTab::rowIcons() const
{
    QList<PortRoleIcon *> icons;
    for (const Row &row : m_rows)
        icons << row.icon;
    return icons;
}

// Drawn anew only when the number of ports changes; a link change redraws its cell.
void MatrixStatusTab::drawStrip()
{
    if (!m_look.linkStrip || !m_device)
        return;
    // Takes all ports, not the filtered ones, so the strip stays the same whichever filter is
    // chosen.
    QList<LinkState> links;
    for (const MatrixPort &port : m_device->allPorts())
        links << port.link;
    // The graphic tells whether it could take the new states; if not, it is replaced below.
    if (m_strip && m_strip->setLinkStates(links))
        return;
    if (m_strip) {
        // Hidden at once, since deletion waits for the event loop and two strips would show side
        // by side until then.
        m_strip->hide();
        m_strip->deleteLater();
    }
    m_strip = new SwitchLinkGraphic(m_paths, links, m_stripHolder);
    m_stripHolder->layout()->addWidget(m_strip);
}

void MatrixStatusTab::sync()
{
    if (!m_device)
        return;
    ++m_redraws;
    drawStrip();
    // Before the rows, from the same options, so button and list agree even if the filter was
    // changed elsewhere.
    m_filter->updateText();
    const std::optional<PortRole> filter = m_device->viewOptions().statusFilter;
    PortList listed;
    for (const MatrixPort &port : m_device->allPorts())
        if (passes(port, filter))
            listed << port;
    syncPortRows(
        m_rows, listed, m_rowLayout, [this](const MatrixPort &port) { return makeRow(port); },
        [this](Row &row, const MatrixPort &port) { updateRow(row, port); });
}

// Lays out the fixed parts and leaves the role icon out; `icon` is still null, so the updateRow()
// call at the end makes it.
MatrixStatusTab::Row MatrixStatusTab::makeRow(const MatrixPort &port)
{
    Row made;
    made.port = port;
    made.widget = new QWidget(m_list);
    made.widget->setObjectName(QStringLiteral("statusRow"));
    auto *outer = new QVBoxLayout(made.widget);
    outer->setContentsMargins(0, 0, 0, 0);
    made.layout = new QHBoxLayout;
    // First item only for now: updateRow() inserts the icon at 0, which leaves the order icon,
    // gap, lines.
    made.layout->addSpacing(20);
    auto *lines = new QVBoxLayout;
    made.title = plainLabel(new QLabel(made.widget));
    made.title->setObjectName(QStringLiteral("statusTitle"));
    setTextRole(made.title, TextRole::strong);
    lines->addWidget(made.title);
    made.connections = plainLabel(new QLabel(made.widget));
    made.connections->setObjectName(QStringLiteral("statusConnections"));
    setTextRole(made.connections, TextRole::muted);
    lines->addWidget(made.connections);
    made.layout->addLayout(lines, 1);
    outer->addLayout(made.layout);
    auto *divider = new QFrame(made.widget);
    setDivider(divider);
    outer->addWidget(divider);
    updateRow(made, port);
    return made;
}

void MatrixStatusTab::updateRow(Row &row, const MatrixPort &port)
{
    // True for a new row, where deleting null does nothing, and for a row whose port has another
    // role. Deleting the old icon also takes it out of the layout, so the new one at 0 has the
    // place to itself.
    if (!row.icon || row.icon->role() != port.role) {
        delete row.icon;
        row.icon = new PortRoleIcon(port.role, row.widget);
        row.layout->insertWidget(0, row.icon);
    }
    const QString title = m_look.rowTitle ? m_look.rowTitle(port) : defaultRowTitle(port);
    // Points away from an input, towards the outputs it feeds, and the other way for any other
    // role. An input connected to "TV" and "Bar" reads "⇒ TV, Bar"; with no connections the arrow
    // stands alone.
    const QString arrow = port.role == PortRole::input ? QStringLiteral("\u21D2") : QStringLiteral("\u21D0");
    const QString connections = arrow + u' ' + port.connected.join(QStringLiteral(", "));
    if (row.title->text() != title)
        row.title->setText(title);
    if (row.connections->text() != connections)
        row.connections->setText(connections);
}

} // namespace kelzo
