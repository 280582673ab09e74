#include "ui/widgets/matrix/chip_matrix.h"

#include "core/matrix/chip_model.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QResizeEvent>

namespace kelzo {

namespace {

const Json &entryOf(const Json &portsOfKind, int index)
{
    static const Json none = Json::object();
    const std::string key = std::to_string(index + 1);
    if (portsOfKind.is_object() && portsOfKind.contains(key) && portsOfKind[key].is_object())
        return portsOfKind[key];
    return none;
}

const char *sideKey(PortRole role)
{
    return role == PortRole::Input ? "inputs" : "outputs";
}

} // namespace

ChipMatrix::ChipMatrix(QWidget *parent) : QWidget(parent), m_flow(new FlowLayout(this))
{
    m_flow->setContentsMargins(0, 0, 0, 0);
}

QList<RoutingChip *> ChipMatrix::chips() const
{
    QList<RoutingChip *> list;
    for (const Shown &shown : m_shown)
        if (shown.chip)
            list.append(shown.chip);
    return list;
}

RoutingChip *ChipMatrix::chipOf(const MatrixPort &port) const
{
    for (const Shown &shown : m_shown)
        if (shown.port.samePort(port))
            return shown.chip;
    return nullptr;
}

void ChipMatrix::showPorts(const PortList &ports)
{
    QList<Shown> next;
    next.reserve(ports.size());
    bool reordered = ports.size() != m_shown.size();
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const MatrixPort &port = ports.at(i);
        qsizetype found = -1;
        for (qsizetype j = 0; j < m_shown.size(); ++j) {
            if (m_shown.at(j).chip && m_shown.at(j).port.samePort(port)) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            next.append({port, createChip(port)});
            reordered = true;
            continue;
        }
        Shown kept = m_shown.takeAt(found);
        reordered = reordered || found != 0;
        kept.port = port;
        updateChip(kept.chip, port);
        next.append(kept);
    }
    for (const Shown &gone : std::as_const(m_shown)) {
        if (!gone.chip)
            continue;
        // A chip may be dropped from inside its own tap.
        gone.chip->hide();
        gone.chip->deleteLater();
    }
    m_shown = next;
    if (!reordered)
        return;
    while (QLayoutItem *item = m_flow->takeAt(0))
        delete item;
    for (const Shown &shown : std::as_const(m_shown)) {
        m_flow->addWidget(shown.chip);
        shown.chip->show();
    }
    updateGeometry();
}

void ChipMatrix::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize windowSize = window()->size();
    m_flow->setSpacings(windowSize.width() / 100, windowSize.height() / 100);
}

PortMapChipMatrix::PortMapChipMatrix(DeviceObjectPtr device, PortRole role, QWidget *parent)
    : ChipMatrix(parent), m_role(role)
{
    setObjectName(role == PortRole::Input ? QStringLiteral("inputChipMatrix") : QStringLiteral("outputChipMatrix"));
    setDevice(std::move(device));
}

void PortMapChipMatrix::setDevice(DeviceObjectPtr device)
{
    if (device != m_device) {
        disconnect(m_refreshConnection);
        m_device = std::move(device);
        if (m_device)
            m_refreshConnection = connect(m_device.get(), &DeviceObject::refreshChanged, this, &PortMapChipMatrix::refresh);
    }
    // The port map is read anew every time, so a map a poll replaced is seen at once.
    refresh();
}

int PortMapChipMatrix::labelWidth() const
{
    return std::max(40, window()->width() / 4);
}

void PortMapChipMatrix::refresh()
{
    showPorts(portList());
}

PortList PortMapChipMatrix::portList() const
{
    PortList list;
    if (!m_device)
        return list;
    const DeviceObject &device = *m_device;
    const Json side = device.ports.is_object() && device.ports.contains(sideKey(m_role)) ? device.ports[sideKey(m_role)]
                                                                                           : Json::object();
    const int count = side.is_object() ? int(side.size()) : 0;
    const Json inputs = device.ports.is_object() ? device.ports.value("inputs", Json::object()) : Json::object();
    for (int i = 0; i < count; ++i) {
        const Json &entry = entryOf(side, i);
        MatrixPort port;
        port.role = m_role;
        port.port = i + 1;
        port.name = portText(entry.value("name", Json()));
        const QStringList connected = parseConnectedPorts(entry, device);
        if (m_role == PortRole::Input) {
            port.connected = connected;
        } else {
            // An output shows the name of the input feeding it.
            QString source = QStringLiteral("No Outputs");
            if (!connected.isEmpty() && !connected.first().isEmpty()) {
                const Json &input = entryOf(inputs, connected.first().toInt() - 1);
                source = input.contains("name") ? portText(input["name"]) : QString::number(i + 1);
            }
            port.connected = QStringList{source};
        }
        list.append(port);
    }
    return list;
}

bool PortMapChipMatrix::isPicked(const MatrixPort &port) const
{
    const Json side = m_device->ports.value(sideKey(m_role), Json::object());
    const QString position = portText(entryOf(side, port.port - 1).value("position", Json()));
    const QStringList &picks = m_role == PortRole::Input ? m_device->choiceChipListInput : m_device->choiceChipListOutput;
    return picks.contains(position);
}

RoutingChip *PortMapChipMatrix::createChip(const MatrixPort &port)
{
    const RoutingChip::Kind kind = m_role == PortRole::Input ? RoutingChip::Kind::Input : RoutingChip::Kind::Output;
    auto *chip = new RoutingChip(kind, port.port, port.name, port.connected.value(0), isPicked(port), labelWidth(), this);
    updateChip(chip, port);
    QPointer<PortMapChipMatrix> self(this);
    const int number = port.port;
    connect(chip, &RoutingChip::tapped, this, [self, number](bool selected) {
        if (self)
            self->picked(number, selected);
    });
    return chip;
}

void PortMapChipMatrix::updateChip(RoutingChip *chip, const MatrixPort &port)
{
    chip->setName(port.name);
    chip->setSelected(isPicked(port));
    if (m_role == PortRole::Input)
        chip->setToolTip(QStringLiteral("Outputs:\n")
                         + (port.connected.isEmpty() ? QStringLiteral("No Outputs") : port.connected.join(QStringLiteral(", "))));
    else
        chip->setSource(port.connected.value(0));
}

void PortMapChipMatrix::picked(int number, bool selected)
{
    DeviceObjectPtr device = m_device;
    if (!device)
        return;
    const Json side = device->ports.value(sideKey(m_role), Json::object());
    const QString position = portText(entryOf(side, number - 1).value("position", Json()));
    QPointer<PortMapChipMatrix> self(this);
    device->bumpRefresh();
    if (m_role == PortRole::Input) {
        if (!device->choiceChipListInput.isEmpty())
            device->choiceChipListInput.clear();
        if (selected)
            device->choiceChipListInput.append(position);
    } else if (device->choiceChipListOutput.contains(position)) {
        device->choiceChipListOutput.removeOne(position);
    } else if (selected) {
        device->choiceChipListOutput.append(position);
    }
    if (self)
        self->refresh();
}

InputChipMatrix::InputChipMatrix(DeviceObjectPtr device, QWidget *parent)
    : PortMapChipMatrix(std::move(device), PortRole::Input, parent)
{
}

OutputChipMatrix::OutputChipMatrix(DeviceObjectPtr device, QWidget *parent)
    : PortMapChipMatrix(std::move(device), PortRole::Output, parent)
{
}

} // namespace kelzo
