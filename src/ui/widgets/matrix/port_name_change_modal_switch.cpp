#include "ui/widgets/matrix/port_name_change_modal_switch.h"

#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/matrix/chip_model.h"
#include "ui/app/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/editor_support.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kGrey(0x9E, 0x9E, 0x9E);

} // namespace

PortNameChangeModalSwitch::PortNameChangeModalSwitch(DeviceData &store, std::shared_ptr<SwitchPortDevice> device, QWidget *parent)
    : QDialog(parent), m_store(store), m_device(std::move(device))
{
    setObjectName(QStringLiteral("portNameChangeModalSwitch"));
    setWindowTitle(QStringLiteral("Port Settings"));
    setModal(true);
    QWidget *host = parent ? parent->window() : this;
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Port Settings"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *heading = new QHBoxLayout;
    QFont bold = font();
    bold.setBold(true);
    for (const QString &text : {QStringLiteral("Port"), QStringLiteral("Mode")}) {
        auto *label = new QLabel(text, this);
        label->setFont(bold);
        heading->addWidget(label);
        if (text == QLatin1String("Port"))
            heading->addStretch(1);
    }
    layout->addLayout(heading);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFixedSize(std::max(host->width() * 80 / 100, 300), std::max(host->height() * 40 / 100, 160));
    m_rows = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rows);
    scroll->setWidget(m_rows);
    layout->addWidget(scroll, 1);

    addResetSaveRow(this, layout, [this] { reset(); }, [this] { save(); });
    connect(m_device.get(), &DeviceObject::refreshChanged, this, &PortNameChangeModalSwitch::rebuild);
    rebuild();
}

void PortNameChangeModalSwitch::rebuild()
{
    for (QLineEdit *edit : std::as_const(m_fields))
        if (edit->isModified())
            m_typed.insert(int(m_fields.indexOf(edit)), edit->text());
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_fields.clear();
    m_modeButtons.clear();
    const Json ports = m_device->portList();
    for (int j = 0; j < int(ports.size()); ++j) {
        const Json &port = ports[size_t(j)];
        const QString descp = port.is_object() ? portText(port.value("descp", Json())) : QString();
        auto *row = new QWidget(m_rows);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(new QLabel(QStringLiteral("P%1").arg(j + 1), row));
        auto *edit = new QLineEdit(row);
        edit->setObjectName(QStringLiteral("descriptionField%1").arg(j + 1));
        edit->setPlaceholderText(descp);
        edit->setText(m_typed.value(j, descp));
        if (m_typed.contains(j))
            edit->setModified(true);
        rowLayout->addWidget(edit, 1);
        auto *button = new QToolButton(row);
        button->setObjectName(QStringLiteral("modeButton%1").arg(j + 1));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        updatePortModeButton(button, port);
        auto *menu = new QMenu(button);
        const std::pair<QString, QString> items[] = {{QStringLiteral("Inputs"), QStringLiteral("Input")},
                                                     {QStringLiteral("Outputs"), QStringLiteral("Output")},
                                                     {QStringLiteral("Management"), QStringLiteral("Mgmt")}};
        for (const auto &[text, role] : items)
            menu->addAction(text, this, [this, j, role = role] { onPortModeButtonTap(j, role); });
        button->setMenu(menu);
        rowLayout->addWidget(button);
        m_rowLayout->addWidget(row);
        m_fields.append(edit);
        m_modeButtons.append(button);
    }
    m_rowLayout->addStretch(1);
}

void PortNameChangeModalSwitch::updatePortModeButton(QToolButton *button, const Json &port)
{
    const QString role = SwitchPortDevice::parsePortMode(port);
    QString icon = QStringLiteral("settings_ethernet");
    QColor color = kGrey;
    if (role == QLatin1String("Input")) {
        icon = QStringLiteral("input");
        color = kOrange;
    } else if (role == QLatin1String("Output")) {
        icon = QStringLiteral("tv");
        color = kBlue;
    }
    button->setText(role);
    button->setIcon(materialIcon(icon, color));
    button->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

QCoro::Task<> PortNameChangeModalSwitch::storeSettings(DeviceData &store, std::shared_ptr<SwitchPortDevice> device)
{
    if (device->item.isDemo())
        co_return;
    device->item.portnamelist = jsonEncode(device->settings);
    co_await storeRecord(store, device);
}

QCoro::Task<> PortNameChangeModalSwitch::onPortModeButtonTap(int index, QString role)
{
    QPointer<PortNameChangeModalSwitch> self(this);
    std::shared_ptr<SwitchPortDevice> device = m_device;
    const Json ports = device->portList();
    const QString descp = index < int(ports.size()) ? portText(ports[size_t(index)].value("descp", Json())) : QString();
    const bool taken = co_await device->setPortMode(descp, index, role);
    if (!self)
        co_return;
    showNSnackbar(messageHost(this), taken ? QStringLiteral("Change successful") : QStringLiteral("Change failed"));
    device->bumpRefresh();
    co_await storeSettings(m_store, device);
}

QCoro::Task<> PortNameChangeModalSwitch::save()
{
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<PortNameChangeModalSwitch> self(this);
    std::shared_ptr<SwitchPortDevice> device = m_device;
    DeviceData &store = m_store;
    // Every changed description goes into the settings before its request
    // starts; the requests run side by side and are all waited for.
    std::vector<QCoro::Task<bool>> sent;
    const int portCount = int(device->portList().size());
    for (int j = 0; j < m_fields.size() && j < portCount; ++j) {
        const QString text = m_fields[j]->text();
        Json &ports = device->settings[kSwitchPortListKey]["data"]["ports"];
        if (text.isEmpty() || text == portText(ports[size_t(j)].value("descp", Json())))
            continue;
        ports[size_t(j)]["descp"] = text;
        const QString role = SwitchPortDevice::parsePortMode(ports[size_t(j)]);
        sent.push_back(device->setPortMode(text, j, role));
    }
    m_typed.clear();
    bool allTaken = true;
    for (auto &task : sent)
        allTaken = (co_await std::move(task)) && allTaken;
    const QString tag = device->item.tag.get();
    if (self) {
        showNSnackbar(messageHost(this), (allTaken ? QStringLiteral("Change successful") : QStringLiteral("Change failed"))
                                             + QStringLiteral(" for ") + tag);
        for (QLineEdit *edit : std::as_const(m_fields))
            edit->setModified(false);
    }
    device->bumpRefresh();
    // The names are on the switch already: they are stored even when the dialog has closed.
    co_await storeSettings(store, device);
    if (!self)
        co_return;
    m_busy = false;
    m_result = Json{{"ports", device->ports}};
    accept();
}

QCoro::Task<> PortNameChangeModalSwitch::reset()
{
    if (m_busy)
        co_return;
    QPointer<PortNameChangeModalSwitch> self(this);
    std::shared_ptr<SwitchPortDevice> device = m_device;
    m_busy = true;
    const bool confirmed = co_await confirmReset(this, QStringLiteral("Continue to reset port names"));
    if (self)
        m_busy = false;
    if (!confirmed || !self)
        co_return;
    m_busy = true;
    device->init();
    m_typed.clear();
    bool taken = true;
    if (!device->item.isDemo())
        taken = co_await resetPortModes(device->context().http(), device->item.ipaddr.get(), device->portCount());
    if (!self)
        co_return;
    const QString tag = device->item.tag.get();
    showNSnackbar(messageHost(this), (taken ? QStringLiteral("Port names reset for ") : QStringLiteral("Port reset failed for ")) + tag);
    device->bumpRefresh();
    co_await storeSettings(m_store, device);
    if (!self)
        co_return;
    m_busy = false;
    m_result = Json{{"ports", device->ports}};
    accept();
}

} // namespace kelzo
