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
    return mode.isEmpty() ? QStringLiteral("All") : mode;
}

const Json &recordOf(const Device &device, int number)
{
    return at(device.ports, {key(number)});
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
    m_device->settings["options"]["filterMode"] = mode.toStdString();
    m_device->bumpRefresh();
    updateText();
}

void StatusPopupMenu::updateText()
{
    if (m_device)
        m_button->setText(filterMode(*m_device));
}

PortLeadingIcon::PortLeadingIcon(Device *device, int row, QWidget *parent) : QWidget(parent)
{
    const QList<int> shown = device->filterDevice(filterMode(*device));
    const Json &record = row < shown.size() ? recordOf(*device, shown.at(row)) : Json::object();
    m_role = Device::parsePortMode(record.is_object() ? record : Json::object());
    QString icon = QStringLiteral("settings_ethernet");
    QColor colour = Qt::gray;
    if (m_role == QLatin1String("Input")) {
        icon = QStringLiteral("input");
        colour = QColor(0xFF, 0x98, 0x00);
    } else if (m_role == QLatin1String("Output")) {
        icon = QStringLiteral("tv");
        colour = QColor(0x21, 0x96, 0xF3);
    }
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

StatusListView::StatusListView(Device *device, QWidget *parent) : DeviceView(device, parent)
{
    setObjectName(QStringLiteral("statusList"));
    redraw();
}

QStringList StatusListView::rowTexts() const
{
    QStringList texts;
    for (QLabel *label : findChildren<QLabel *>(QStringLiteral("statusConnections")))
        if (!label->parentWidget()->parentWidget()->isHidden())
            texts << label->property("rowName").toString() + u' ' + label->text();
    return texts;
}

void StatusListView::build(QWidget *content)
{
    Device &d = *device();
    m_shown = d.filterDevice(filterMode(d));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("statusScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setAlignment(Qt::AlignTop);
    for (int i = 0; i < m_shown.size(); ++i) {
        const Json &found = recordOf(d, m_shown.at(i));
        const Json record = found.is_object() ? found : Json::object();
        auto *row = new QHBoxLayout;
        row->addWidget(new PortLeadingIcon(&d, i, list));
        row->addSpacing(20);
        auto *lines = new QVBoxLayout;
        const QString name = d.getPortName(record);
        auto *nameLabel = new QLabel(name, list);
        nameLabel->setStyleSheet(QStringLiteral("font-weight: 500; font-size: 15px;"));
        lines->addWidget(nameLabel);
        const bool input = Device::parsePortMode(record) == QLatin1String("Input");
        const QString arrow = input ? QStringLiteral("\u21D2") : QStringLiteral("\u21D0");
        auto *connections = new QLabel(arrow + u' ' + d.parseConnectedPorts(record).join(QStringLiteral(", ")), list);
        connections->setObjectName(QStringLiteral("statusConnections"));
        connections->setProperty("rowName", name);
        setTextRole(connections, TextRole::muted);
        lines->addWidget(connections);
        row->addLayout(lines, 1);
        rows->addLayout(row);
        auto *divider = new QFrame(list);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.12);"));
        rows->addWidget(divider);
    }
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    column->addWidget(makePresetsRow(&d, content));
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
    const auto drawStrip = [stripRow, &d, strip, &paths = m_paths] {
        if (!stripRow)
            return;
        while (QLayoutItem *item = stripRow->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        stripRow->addWidget(new SwitchLinkGraphic(paths, d.setLinkupGraphic(), d.ports, 2, false, strip), 0, Qt::AlignHCenter);
    };
    drawStrip();
    QPointer<Device> target(&d);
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
