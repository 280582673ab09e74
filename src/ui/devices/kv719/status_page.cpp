/*
 * Draws the port status of one device: a strip of link states, a role filter and a list with a row
 * per port. The filter writes its value into the device's settings and bumps the refresh counter;
 * the list hears that signal, reads the value back and brings its rows in line. Rows and strip are
 * updated in place where possible instead of being built anew. The texts from roleText() choose
 * the icons, and the filter menu stores the same spellings.
 */
#include "ui/devices/kv719/status_page.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
#include "ui/devices/kv719/preset_recall.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/switch_link_graphic.h"

#include "ui/app/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

QString filterMode(const Device &device)
{
    const QString mode = memberText(at(device.settings, {"options"}), "filterMode");
    // Nothing stored yet counts as "All", so the button has a text and the list a filter from the
    // start.
    return mode.isEmpty() ? QStringLiteral("All") : mode;
}

QString roleText(PortRole role)
{
    switch (role) {
    case PortRole::Input:
        return QStringLiteral("Input");
    case PortRole::Output:
        return QStringLiteral("Output");
    case PortRole::Management:
        break;
    }
    return QStringLiteral("Mgmt");
}

} // namespace

StatusPopupMenu::StatusPopupMenu(Device *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("filterButton"));
    m_button->setIcon(materialIcon(QStringLiteral("filter_list")));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setLayoutDirection(Qt::RightToLeft);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setAutoRaise(true);
    auto *menu = new QMenu(m_button);
    // Pairs of the shown label and the stored value: "Inputs" is what the user reads, "Input" is
    // what filterDevice() gets.
    const QList<QPair<QString, QString>> items{{QStringLiteral("All"), QStringLiteral("All")},
                                               {QStringLiteral("Inputs"), QStringLiteral("Input")},
                                               {QStringLiteral("Outputs"), QStringLiteral("Output")},
                                               {QStringLiteral("Management"), QStringLiteral("Mgmt")}};
    for (const auto &[label, value] : items) {
        QAction *action = menu->addAction(label);
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
    m_button->setMenu(menu);
    layout->addWidget(m_button);
    if (device)
        connect(device, &DeviceObject::refreshChanged, this, &StatusPopupMenu::updateText);
    updateText();
}

void StatusPopupMenu::choose(const QString &mode)
{
    if (!m_device)
        return;
    // The value must be in the settings before the bump, because listeners read it from there when
    // the signal arrives.
    m_device->settings["options"]["filterMode"] = mode.toStdString();
    m_device->bumpRefresh();
    updateText();
}

void StatusPopupMenu::updateText()
{
    if (m_device)
        m_button->setText(filterMode(*m_device));
}

PortLeadingIcon::PortLeadingIcon(const QString &role, QWidget *parent) : QWidget(parent), m_role(role)
{
    QString icon = QStringLiteral("settings_ethernet");
    QColor colour = Qt::gray;
    if (m_role == QLatin1String("Input")) {
        icon = QStringLiteral("input");
        colour = QColor(0xFF, 0x98, 0x00);
    } else if (m_role == QLatin1String("Output")) {
        icon = QStringLiteral("tv");
        colour = QColor(0x21, 0x96, 0xF3);
    }
    // A fixed size keeps the names of the rows in one column whatever the width of the role text.
    setFixedSize(64, 56);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(m_role, this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colour.name()));
    layout->addWidget(label);
    auto *mark = new QLabel(this);
    mark->setPixmap(materialIconPixmap(icon, 28, colour));
    mark->setAlignment(Qt::AlignCenter);
    layout->addWidget(mark);
}

StatusListView::StatusListView(Device *device, QWidget *parent) : DeviceView(device, parent, false)
{
    setObjectName(QStringLiteral("statusList"));
    redraw();
    if (device) {
        connect(device, &Device::changed, this, &StatusListView::sync);
        // The role filter and local edits bump the counter without a poll pass.
        connect(device, &DeviceObject::refreshChanged, this, &StatusListView::sync);
    }
}

QStringList StatusListView::rowTexts() const
{
    QStringList texts;
    for (const Row &row : m_rows)
        texts << row.name->text() + u' ' + row.connections->text();
    return texts;
}

void StatusListView::build(QWidget *content)
{
    Device &d = *device();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("statusScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    m_list = new QWidget(scroll);
    m_rowLayout = new QVBoxLayout(m_list);
    m_rowLayout->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);
    column->addWidget(makePresetsRow(&d, content));
    // These plain pointers belong to the list widget of an earlier build, so they are forgotten
    // without being touched; sync() then fills the new list from nothing.
    m_rows.clear();
    sync();
}

// The icon stays null here, which makes the first updateRow() create it.
StatusListView::Row StatusListView::makeRow(int number)
{
    Row made;
    made.number = number;
    made.widget = new QWidget(m_list);
    made.widget->setObjectName(QStringLiteral("statusRow"));
    auto *outer = new QVBoxLayout(made.widget);
    outer->setContentsMargins(0, 0, 0, 0);
    made.layout = new QHBoxLayout;
    made.layout->addSpacing(20);
    auto *lines = new QVBoxLayout;
    made.name = new QLabel(made.widget);
    made.name->setStyleSheet(QStringLiteral("font-weight: 500; font-size: 15px;"));
    lines->addWidget(made.name);
    made.connections = new QLabel(made.widget);
    made.connections->setObjectName(QStringLiteral("statusConnections"));
    setTextRole(made.connections, TextRole::muted);
    lines->addWidget(made.connections);
    made.layout->addLayout(lines, 1);
    outer->addLayout(made.layout);
    auto *divider = new QFrame(made.widget);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.12);"));
    outer->addWidget(divider);
    return made;
}

void StatusListView::updateRow(Row &row, const MatrixPort &port)
{
    const QString role = roleText(port.role);
    if (!row.icon || role != row.role) {
        delete row.icon;
        row.role = role;
        row.icon = new PortLeadingIcon(role, row.widget);
        // Index 0 is in front of the spacing and the text lines; deleting the old icon has already
        // taken it out of the layout.
        row.layout->insertWidget(0, row.icon);
    }
    // An input connected to A and B gets the right arrow and "A, B"; outputs and management ports
    // get the left arrow.
    const QString arrow = port.role == PortRole::Input ? QStringLiteral("\u21D2") : QStringLiteral("\u21D0");
    const QString connections = arrow + u' ' + port.connected.join(QStringLiteral(", "));
    if (row.name->text() != port.name)
        row.name->setText(port.name);
    if (row.connections->text() != connections)
        row.connections->setText(connections);
}

void StatusListView::sync()
{
    // A signal can arrive while no list is built, or after the device is gone.
    if (!device() || !m_rowLayout)
        return;
    Device &d = *device();
    m_shown = d.filterDevice(filterMode(d));
    QHash<int, const MatrixPort *> byNumber;
    for (const MatrixPort &port : d.allPorts())
        byNumber.insert(port.port, &port);
    MatrixPort none;
    // Used for a listed number that allPorts() does not contain: such a row is drawn with the
    // "Mgmt" role.
    none.role = PortRole::Management;
    QList<Row> next;
    // A size change is noted here because a removal at the end would not show below: rows 1, 2, 3
    // against ports 1, 2 find both matches at index 0.
    bool reordered = m_shown.size() != m_rows.size();
    for (int number : std::as_const(m_shown)) {
        qsizetype found = -1;
        for (qsizetype j = 0; j < m_rows.size(); ++j) {
            if (m_rows.at(j).number == number) {
                found = j;
                break;
            }
        }
        // takeAt() shortens m_rows, so while the order holds the next match is at index 0. Rows 1,
        // 2, 3 against ports 1, 3, 2 find port 3 at index 1, which marks a reorder; a new row
        // counts too, with found at -1.
        Row row = found < 0 ? makeRow(number) : m_rows.takeAt(found);
        reordered = reordered || found != 0;
        const MatrixPort *port = byNumber.value(number);
        updateRow(row, port ? *port : none);
        next.append(row);
    }
    // What is left in m_rows has no listed port any more. Hiding comes first because deleteLater()
    // waits for the event loop and the row would stay on screen until then.
    for (const Row &gone : std::as_const(m_rows)) {
        gone.widget->hide();
        gone.widget->deleteLater();
    }
    m_rows = next;
    if (!reordered)
        return;
    // The rows are taken out and added again in the order of m_rows; removeWidget() does not
    // delete them.
    for (const Row &row : std::as_const(m_rows))
        m_rowLayout->removeWidget(row.widget);
    for (const Row &row : std::as_const(m_rows))
        m_rowLayout->addWidget(row.widget);
}

StatusPage::StatusPage(const AppPaths &paths, Device *device, QWidget *parent)
    : DeviceView(device, parent, false), m_paths(paths)
{
    setObjectName(QStringLiteral("statusPage"));
    redraw();
}

// The strip is the only part redrawn here; the menu and the list follow the
// device by themselves.
void StatusPage::build(QWidget *content)
{
    Device &d = *device();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    auto *strip = new QWidget(content);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    QPointer<QHBoxLayout> stripRow(stripLayout);
    // Shared because the lambda is copied into the connection below: both copies must see the same
    // last state and the same graphic.
    auto drawnFrom = std::make_shared<QByteArray>();
    auto drawn = std::make_shared<QPointer<SwitchLinkGraphic>>();
    // The captured references hold as long as the device and the AppPaths object live; the refresh
    // handler tests its guarded pointer before it calls this.
    const auto drawStrip = [stripRow, &d, strip, &paths = m_paths, drawnFrom, drawn] {
        if (!stripRow)
            return;
        // The strip shows the link states alone (a port's number keeps its
        // colour whatever it is routed to), so a route change leaves it be
        // and a link change redraws only its cell; building the strip anew
        // costs tens of milliseconds for a large switch.
        const QList<bool> links = d.setLinkupGraphic();
        QByteArray now;
        now.reserve(links.size());
        // One character per link, so up, down, up becomes "101"; an equal string ends the call
        // without any drawing.
        for (bool up : links)
            now += up ? '1' : '0';
        if (now == *drawnFrom)
            return;
        *drawnFrom = now;
        // A false result, or no graphic yet, leads to the full rebuild below.
        if (*drawn && (*drawn)->setLinkStates(links))
            return;
        while (QLayoutItem *item = stripRow->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        *drawn = new SwitchLinkGraphic(paths, links, d.ports, 2, false, strip);
        stripRow->addWidget(*drawn, 0, Qt::AlignHCenter);
    };
    drawStrip();
    QPointer<Device> target(&d);
    // With the strip as context the connection ends when the strip is deleted.
    connect(&d, &DeviceObject::refreshChanged, strip, [drawStrip, target] {
        if (target)
            drawStrip();
    });
    column->addWidget(strip);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_menu = new StatusPopupMenu(&d, content);
    row->addWidget(m_menu);
    column->addLayout(row);
    auto *divider = new QFrame(content);
    divider->setFixedHeight(2);
    divider->setStyleSheet(QStringLiteral("background: grey;"));
    column->addWidget(divider);
    m_list = new StatusListView(&d, content);
    column->addWidget(m_list, 1);
}

} // namespace kelzo::kv719
