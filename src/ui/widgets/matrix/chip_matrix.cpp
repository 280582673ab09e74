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

} // namespace

ChipMatrix::ChipMatrix(DeviceObjectPtr device, QWidget *parent) : QWidget(parent), m_flow(new FlowLayout(this))
{
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_device = std::move(device);
    if (m_device)
        m_refreshConnection = connect(m_device.get(), &DeviceObject::refreshChanged, this, &ChipMatrix::rebuild);
}

void ChipMatrix::setDevice(DeviceObjectPtr device)
{
    if (device != m_device) {
        disconnect(m_refreshConnection);
        m_device = std::move(device);
        if (m_device)
            m_refreshConnection = connect(m_device.get(), &DeviceObject::refreshChanged, this, &ChipMatrix::rebuild);
    }
    // The port map is read anew on every redraw, so a map a poll replaced is seen at once.
    rebuild();
}

QList<RoutingChip *> ChipMatrix::chips() const
{
    QList<RoutingChip *> list;
    for (int i = 0; i < m_flow->count(); ++i)
        if (auto *chip = qobject_cast<RoutingChip *>(m_flow->itemAt(i)->widget()))
            list.append(chip);
    return list;
}

int ChipMatrix::labelWidth() const
{
    return std::max(40, window()->width() / 4);
}

void ChipMatrix::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize windowSize = window()->size();
    m_flow->setSpacings(windowSize.width() / 100, windowSize.height() / 100);
}

void ChipMatrix::rebuild()
{
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        if (QWidget *chip = item->widget()) {
            // A chip may be rebuilt from inside its own tap.
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    if (!m_device)
        return;
    const std::string key = kind();
    const Json side = m_device->ports.is_object() && m_device->ports.contains(key) ? m_device->ports[key] : Json::object();
    const int count = side.is_object() ? int(side.size()) : 0;
    for (int i = 0; i < count; ++i) {
        RoutingChip *chip = createChip(i, side);
        m_flow->addWidget(chip);
        chip->show();
    }
    updateGeometry();
}

InputChipMatrix::InputChipMatrix(DeviceObjectPtr device, QWidget *parent) : ChipMatrix(std::move(device), parent)
{
    setObjectName(QStringLiteral("inputChipMatrix"));
    rebuild();
}

RoutingChip *InputChipMatrix::createChip(int index, const Json &portsOfKind)
{
    const Json &entry = entryOf(portsOfKind, index);
    const QString position = portText(entry.value("position", Json()));
    DeviceObject *device = this->device().get();
    const bool selected = device->choiceChipListInput.contains(position);
    auto *chip = new RoutingChip(RoutingChip::Kind::Input, index + 1, portText(entry.value("name", Json())), QString(),
                                 selected, labelWidth(), this);
    const QStringList outputs = parseConnectedPorts(entry, *device);
    chip->setToolTip(QStringLiteral("Outputs:\n") + (outputs.isEmpty() ? QStringLiteral("No Outputs") : outputs.join(QStringLiteral(", "))));
    QPointer<InputChipMatrix> self(this);
    connect(chip, &RoutingChip::tapped, this, [self, position](bool selected) {
        DeviceObjectPtr device = self ? self->device() : nullptr;
        if (!device)
            return;
        device->bumpRefresh();
        if (!device->choiceChipListInput.isEmpty())
            device->choiceChipListInput.clear();
        if (selected)
            device->choiceChipListInput.append(position);
        if (self)
            self->rebuild();
    });
    return chip;
}

OutputChipMatrix::OutputChipMatrix(DeviceObjectPtr device, QWidget *parent) : ChipMatrix(std::move(device), parent)
{
    setObjectName(QStringLiteral("outputChipMatrix"));
    rebuild();
}

RoutingChip *OutputChipMatrix::createChip(int index, const Json &portsOfKind)
{
    const Json &entry = entryOf(portsOfKind, index);
    const QString position = portText(entry.value("position", Json()));
    DeviceObject *device = this->device().get();
    const bool selected = device->choiceChipListOutput.contains(position);
    const QStringList connected = parseConnectedPorts(entry, *device);
    QString source = QStringLiteral("No Outputs");
    if (!connected.isEmpty() && !connected.first().isEmpty()) {
        const Json inputs = device->ports.value("inputs", Json::object());
        const Json &input = entryOf(inputs, connected.first().toInt() - 1);
        source = input.contains("name") ? portText(input["name"]) : QString::number(index + 1);
    }
    auto *chip = new RoutingChip(RoutingChip::Kind::Output, index + 1, portText(entry.value("name", Json())), source,
                                 selected, labelWidth(), this);
    QPointer<OutputChipMatrix> self(this);
    connect(chip, &RoutingChip::tapped, this, [self, position](bool selected) {
        DeviceObjectPtr device = self ? self->device() : nullptr;
        if (!device)
            return;
        device->bumpRefresh();
        if (device->choiceChipListOutput.contains(position))
            device->choiceChipListOutput.removeOne(position);
        else if (selected)
            device->choiceChipListOutput.append(position);
        if (self)
            self->rebuild();
    });
    return chip;
}

} // namespace kelzo
