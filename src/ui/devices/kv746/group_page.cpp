#include "ui/devices/kv746/group_page.h"

#include "core/devices/kv746/commands.h"
#include "core/devices/kv746/device.h"
#include "ui/app/theme.h"
#include "ui/devices/kv746/group_pages.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::kv746 {

namespace {

const QColor kGroupCardBorder(0x61, 0x61, 0x61);

// The port numbers of a group's list; elements that are not whole numbers are dropped.
QList<int> groupNumbers(const Json &group, const char *key)
{
    QList<int> numbers;
    if (!group.is_object() || !group.contains(key) || !group[key].is_array())
        return numbers;
    for (const Json &element : group[key]) {
        const QString text = element.is_string() ? QString::fromStdString(element.get<std::string>())
                                                 : QString::fromStdString(element.dump());
        bool ok = false;
        const int number = text.toInt(&ok);
        if (ok)
            numbers << number;
    }
    return numbers;
}

// The shown ports of one side that belong to the group, ascending.
QList<int> shownMembers(const Json &ports, const char *side, const QList<int> &members)
{
    QList<int> numbers;
    if (!ports.is_object() || !ports.contains(side) || !ports[side].is_object())
        return numbers;
    for (const auto &[key, entry] : ports[side].items()) {
        bool ok = false;
        const int number = QString::fromStdString(key).toInt(&ok);
        if (ok && members.contains(number) && entry.is_object() && entry.contains("show") && entry["show"] == Json(true))
            numbers << number;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

Json *memberEntry(Json &ports, const char *side, int number)
{
    const std::string key = std::to_string(number);
    if (!ports.is_object() || !ports.contains(side) || !ports[side].is_object() || !ports[side].contains(key)
        || !ports[side][key].is_object())
        return nullptr;
    return &ports[side][key];
}

// Whether output `output` has its own volume in its entry.
bool hasOwnVolume(Json &ports, int output)
{
    const Json *entry = memberEntry(ports, "outputs", output);
    return output >= 1 && entry && entry->contains("vol") && (*entry)["vol"].is_array()
           && size_t(output - 1) < (*entry)["vol"].size();
}

// A routed input's button is filled with the primary colour; the others keep the plain look.
void showRouted(QPushButton *button, bool routed)
{
    if (routed) {
        setChosen(button, true);
    } else if (button->property("chosen").isValid()) {
        button->setProperty("chosen", QVariant());
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

} // namespace

// ---------------------------------------------------------------------------

VolumeSliderHorizontal::VolumeSliderHorizontal(std::shared_ptr<Device> device, int output, bool selected, QWidget *parent)
    : LevelStrip(std::move(device), QStringLiteral("outputs"), output - 1, parent, Qt::Horizontal),
      m_output(output),
      m_selected(selected)
{
    setObjectName(QStringLiteral("groupCard%1").arg(output));
    setTextRole(nameLabel(), TextRole::strong);
    m_inputs = new QLabel(this);
    m_inputs->setObjectName(QStringLiteral("inputsLine"));
    m_inputs->setContentsMargins(12, 0, 0, 0);
    rows()->insertWidget(1, m_inputs);
    rows()->insertStretch(2, 1);
    redraw();
}

void VolumeSliderHorizontal::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void VolumeSliderHorizontal::redraw()
{
    follow();
    QStringList numbers;
    const Json *entry = memberEntry(m_device->ports, "outputs", m_output);
    if (entry && entry->contains("in") && (*entry)["in"].is_array()) {
        for (const Json &input : (*entry)["in"]) {
            if (!input.is_number_integer())
                continue;
            const Json *inputEntry = memberEntry(m_device->ports, "inputs", input.get<int>() + 1);
            if (inputEntry && inputEntry->contains("show") && (*inputEntry)["show"] == Json(false))
                continue;
            numbers << QString::number(input.get<int>() + 1);
        }
    }
    m_inputs->setText(QStringLiteral("In: ") + numbers.join(QStringLiteral(", ")));
    update();
}

void VolumeSliderHorizontal::leftField()
{
    // Leaving the box shows the card's level again; Enter has sent a typed one already.
    showStored();
}

void VolumeSliderHorizontal::paintEvent(QPaintEvent *event)
{
    LevelStrip::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_selected ? 2.0 : 1.0;
    painter.setPen(QPen(m_selected ? colorScheme().primary : kGroupCardBorder, width));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}

void VolumeSliderHorizontal::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        Q_EMIT tapped();
        event->accept();
        return;
    }
    LevelStrip::mousePressEvent(event);
}

// ---------------------------------------------------------------------------

InputSelector::InputSelector(std::shared_ptr<Device> device, QWidget *parent)
    : QScrollArea(parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("inputSelector"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setTransparent(this);
    m_bank = new QWidget(this);
    m_rows = new QVBoxLayout(m_bank);
    m_rows->setContentsMargins(8, 4, 8, 4);
    m_rows->setSpacing(4);
    setWidget(m_bank);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<int> InputSelector::shownInputs(const QList<int> &groupInputs) const
{
    return shownMembers(m_device->ports, "inputs", groupInputs);
}

QPushButton *InputSelector::button(int input) const
{
    const qsizetype at = m_inputs.indexOf(input);
    return at < 0 ? nullptr : m_buttons.value(at);
}

bool InputSelector::routed(int input) const
{
    if (!m_selected)
        return false;
    const Json *entry = memberEntry(m_device->ports, "outputs", *m_selected);
    if (!entry || !entry->contains("in") || !(*entry)["in"].is_array())
        return false;
    for (const Json &value : (*entry)["in"])
        if (value == Json(input - 1))
            return true;
    return false;
}

void InputSelector::showFor(const QList<int> &groupInputs, std::optional<int> selected)
{
    m_selected = selected;
    const QList<int> inputs = shownInputs(groupInputs);
    if (inputs != m_inputs || m_buttons.isEmpty() != inputs.isEmpty()) {
        m_inputs = inputs;
        qDeleteAll(m_buttons);
        m_buttons.clear();
        // A row is a layout of its own: deleting it deletes the item.
        while (QLayoutItem *item = m_rows->takeAt(0))
            delete item;
        // The first row holds the larger half.
        const qsizetype first = (m_inputs.size() + 1) / 2;
        for (const auto &[from, to] : {std::pair{qsizetype(0), first}, std::pair{first, m_inputs.size()}}) {
            if (from >= to)
                continue;
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addStretch(1);
            for (qsizetype at = from; at < to; ++at) {
                const int input = m_inputs.at(at);
                auto *button = new QPushButton(m_bank);
                button->setObjectName(QStringLiteral("inputButton%1").arg(input));
                setButtonKind(button, ButtonKind::compact);
                connect(button, &QPushButton::clicked, this, [this, input] {
                    detachShown(this, routeInputToSelectedOutputs(input), QStringLiteral("Changing the mix"));
                });
                row->addWidget(button);
                // Shown now, so that the bank's height counts it at once.
                button->show();
                m_buttons << button;
            }
            row->addStretch(1);
            m_rows->addLayout(row);
        }
    }
    for (qsizetype at = 0; at < m_inputs.size(); ++at) {
        const int input = m_inputs.at(at);
        const Json *entry = memberEntry(m_device->ports, "inputs", input);
        const QString name = entry ? jsonText(*entry, "name") : QString();
        QPushButton *button = m_buttons.at(at);
        button->setText(name.isEmpty() ? QStringLiteral("Input %1").arg(input) : name);
        showRouted(button, routed(input));
    }
    setVisible(!m_inputs.isEmpty());
    m_bank->adjustSize();
    setFixedHeight(m_bank->sizeHint().height() + horizontalScrollBar()->sizeHint().height());
}

QCoro::Task<> InputSelector::routeInputToSelectedOutputs(int input)
{
    QPointer<InputSelector> self(this);
    const std::shared_ptr<Device> device = m_device;
    if (!m_selected) {
        qInfo().noquote() << QStringLiteral("InputSelector: No output selected.");
        co_return;
    }
    const int output = *m_selected;
    auto hold = device->holdPolling();
    Json *entry = memberEntry(device->ports, "outputs", output);
    if (!entry) {
        qInfo().noquote() << QStringLiteral("InputSelector: Output data not found for ID %1").arg(output);
        co_return;
    }
    const int index = input - 1;
    const Json oldIn = entry->contains("in") && (*entry)["in"].is_array() ? (*entry)["in"] : Json::array();
    Json newIn = Json::array();
    bool had = false;
    for (const Json &element : oldIn) {
        if (element == Json(index))
            had = true;
        else
            newIn.push_back(element);
    }
    if (!had)
        newIn.push_back(index);
    const QString set = device->cmdSet();
    const QStringList arguments{QString::number(index), QString::number(output - 1)};
    QString command;
    if (set == QLatin1String("rs232")) {
        (*entry)["in"] = newIn;
        command = device->generateCommand(arguments, had ? QStringLiteral("remove_source") : QStringLiteral("add_source"), set);
    } else if (set == QLatin1String("tcp")) {
        std::sort(newIn.begin(), newIn.end());
        (*entry)["in"] = newIn;
        // An output without its mix levels mixes every input at 0.
        const std::string key = std::to_string(output);
        Json scratch = {{"outputs", {{key, *entry}}}};
        Json &levels = scratch["outputs"][key]["routingVol"];
        if (!levels.is_array())
            levels = Json(std::vector<int>(size_t(std::max(device->inputCount(), 0)), 0));
        command = generateCommand(scratch, arguments, QStringLiteral("switch_source"), set);
    } else {
        (*entry)["in"] = newIn;
    }
    // The buttons and the card show the new mix before it is sent.
    device->bumpRefresh();
    if (command.isEmpty()) {
        qInfo().noquote() << QStringLiteral("InputSelector: No command generated for Output %1 (Mode: %2)").arg(output).arg(set);
        co_return;
    }
    qInfo().noquote() << QStringLiteral("InputSelector Routing (Output %1): ").arg(output) + command;
    const std::optional<QString> problem = co_await device->sendCommand(command);
    if (!problem)
        co_return;
    qInfo().noquote() << QStringLiteral("InputSelector TCP Error for Output %1: ").arg(output) + *problem;
    // The matrix kept its mix: so does the page, unless the mix changed again meanwhile.
    if (Json *now = memberEntry(device->ports, "outputs", output); now && (*now)["in"] == newIn) {
        (*now)["in"] = oldIn;
        device->bumpRefresh();
    }
    if (self)
        showNSnackbar(self, QStringLiteral("The mix change was not sent: ") + *problem);
}

// ---------------------------------------------------------------------------

GroupPage::GroupPage(AppContext &context, std::shared_ptr<Device> device, int position, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_position(position)
{
    Q_UNUSED(context);
    setObjectName(QStringLiteral("groupPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_error = new QLabel(QStringLiteral("Error: Could not load group data."), this);
    m_error->setObjectName(QStringLiteral("groupError"));
    m_error->setAlignment(Qt::AlignCenter);
    column->addWidget(m_error, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("groupCards"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    setTransparent(m_scroll);
    m_cardHolder = new QWidget(m_scroll);
    m_flow = new FlowLayout(m_cardHolder);
    m_flow->setContentsMargins(8, 8, 8, 8);
    m_flow->setSpacings(8, 8);
    m_flow->setCentredRows(true);
    m_scroll->setWidget(m_cardHolder);
    column->addWidget(m_scroll, 1);

    m_selector = new InputSelector(m_device, this);
    column->addWidget(m_selector);
    auto *rule = new QFrame(this);
    setDivider(rule);
    m_divider = rule;
    column->addWidget(m_divider);

    connect(m_device.get(), &DeviceObject::refreshChanged, this, [this] { redraw(); });
    redraw();
}

Json GroupPage::currentGroupData() const
{
    const QList<Json> groups = sortedGroups(m_device->settings);
    if (m_position >= 0 && m_position < groups.size() && groups.at(m_position).is_object())
        return groups.at(m_position);
    qInfo().noquote() << QStringLiteral("Warning: Group data not found or invalid for groupListIndex %1").arg(m_position);
    return Json{{"id", m_position}, {"name", "Invalid Group"}, {"inputs", Json::array()}, {"outputs", Json::array()}};
}

void GroupPage::setPosition(int position)
{
    if (position == m_position)
        return;
    m_position = position;
    redraw();
}

VolumeSliderHorizontal *GroupPage::card(int output) const
{
    for (VolumeSliderHorizontal *card : m_cards)
        if (card->output() == output)
            return card;
    return nullptr;
}

QSize GroupPage::cardSize(int pageWidth)
{
    return {int(pageWidth / (pageWidth > 500 ? 4.3 : 2.3)), 125};
}

void GroupPage::redraw()
{
    const Json group = currentGroupData();
    const bool invalid = group.is_object() && jsonText(group, "name") == QLatin1String("Invalid Group");
    m_error->setVisible(invalid);
    m_scroll->setVisible(!invalid);
    if (invalid) {
        m_selector->hide();
        m_divider->hide();
        return;
    }
    const QList<int> outputs = shownMembers(m_device->ports, "outputs", groupNumbers(group, "outputs"));
    m_inputs = groupNumbers(group, "inputs");
    bool sameCards = outputs == m_outputs && m_cardWidgets.size() == outputs.size();
    for (qsizetype at = 0; sameCards && at < outputs.size(); ++at)
        sameCards = hasOwnVolume(m_device->ports, outputs.at(at)) == bool(qobject_cast<VolumeSliderHorizontal *>(m_cardWidgets.at(at)));
    m_outputs = outputs;
    if (!sameCards) {
        buildCards();
    } else {
        for (VolumeSliderHorizontal *card : std::as_const(m_cards)) {
            card->setSelected(m_selected == card->output());
            card->redraw();
        }
    }
    // The on-screen keyboard covers the bank while it is open.
    const bool keyboard = QGuiApplication::inputMethod() && QGuiApplication::inputMethod()->isVisible();
    m_selector->showFor(m_inputs, m_selected);
    if (keyboard)
        m_selector->hide();
    m_divider->setVisible(!keyboard);
}

void GroupPage::buildCards()
{
    qDeleteAll(m_cardWidgets);
    m_cardWidgets.clear();
    m_cards.clear();
    for (const int output : std::as_const(m_outputs)) {
        if (!hasOwnVolume(m_device->ports, output)) {
            auto *err = new QLabel(QStringLiteral("Err"), m_cardHolder);
            err->setObjectName(QStringLiteral("errCard%1").arg(output));
            err->setAlignment(Qt::AlignCenter);
            m_flow->addWidget(err);
            err->show();
            m_cardWidgets << err;
            continue;
        }
        auto *card = new VolumeSliderHorizontal(m_device, output, m_selected == output, m_cardHolder);
        connect(card, &VolumeSliderHorizontal::tapped, this, [this, output] { select(output); });
        m_flow->addWidget(card);
        card->show();
        m_cardWidgets << card;
        m_cards << card;
    }
    sizeCards();
}

void GroupPage::sizeCards()
{
    // The page spans the window but for the frame around it.
    const QSize size = cardSize(width());
    for (QWidget *widget : std::as_const(m_cardWidgets)) {
        if (qobject_cast<VolumeSliderHorizontal *>(widget))
            widget->setFixedSize(size);
        else
            widget->setFixedSize(70, size.height());
    }
}

void GroupPage::select(int output)
{
    // One output at a time; tapping the selected one clears the choice.
    m_selected = m_selected == output ? std::nullopt : std::optional<int>(output);
    for (VolumeSliderHorizontal *card : std::as_const(m_cards))
        card->setSelected(m_selected == card->output());
    m_selector->showFor(m_inputs, m_selected);
}

void GroupPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeCards();
}

} // namespace kelzo::kv746
