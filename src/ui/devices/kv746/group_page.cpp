/*
 * Shows one port group as a flow of output cards above a bank of input buttons, and turns taps
 * into routing changes. Every change signal of the device leads to GroupPage::redraw(), which
 * finds the group by its position, keeps or rebuilds the cards, and hands the group's inputs and
 * the selected output to the selector. The page holds the selection and passes it to cards and
 * selector, so a tap goes card, page, selector. A click on an input asks the device for a new mix
 * and changes no button itself. Ports count from 1 here, a port's routes from 0.
 */
#include "ui/devices/kv746/group_page.h"

#include "core/devices/kv746/device.h"
#include "ui/base/theme.h"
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

// The shown ports of one side that belong to the group, ascending.
QList<int> shownMembers(const Device &device, AudioSide side, const QList<int> &members)
{
    QList<int> numbers;
    for (const int number : device.shownPorts(side))
        if (members.contains(number))
            numbers << number;
    // The device lists ports in an order of its own, so ascending order is made here. Callers
    // compare the result with their last list, and a mere reordering of ports then causes no
    // rebuild: shown ports 3, 1, 2 with members 1 and 3 give 1, 3 either way.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Whether output `output` has its own volume in its entry.
bool hasOwnVolume(const Device &device, int output)
{
    const std::optional<AudioPort> port = device.audioPort(AudioSide::outputs, output);
    // An output without an entry counts as having no volume of its own, so the page shows "Err"
    // for it.
    return port && port->hasOwnVolume();
}

// A routed input's button is filled with the primary colour; the others keep the plain look.
void showRouted(QPushButton *button, bool routed)
{
    if (routed) {
        setChosen(button, true);
    } else if (button->property("chosen").isValid()) {
        // An invalid QVariant removes the dynamic property, and the style has to be polished again
        // before a style sheet rule on it is re-evaluated. A button that never had the property
        // skips this work.
        button->setProperty("chosen", QVariant());
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

} // namespace

// ---------------------------------------------------------------------------

VolumeSliderHorizontal::VolumeSliderHorizontal(std::shared_ptr<Device> device, int output, bool selected, QWidget *parent)
    : LevelStrip(std::move(device), AudioSide::outputs, output - 1, parent, Qt::Horizontal),
      m_output(output),
      m_selected(selected)
{
    // The base got `output - 1`, while the name and m_output keep the number from 1: output 3 is
    // strip index 2 and "groupCard3".
    setObjectName(QStringLiteral("groupCard%1").arg(output));
    setTextRole(nameLabel(), TextRole::strong);
    m_inputs = new QLabel(this);
    m_inputs->setObjectName(QStringLiteral("inputsLine"));
    m_inputs->setContentsMargins(12, 0, 0, 0);
    // The line goes in as the second row, and the stretch behind it pushes the base's remaining
    // rows to the bottom of the card.
    rows()->insertWidget(1, m_inputs);
    rows()->insertStretch(2, 1);
    // Has to come after m_inputs is made, since it writes that label's text.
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
    // Routes hold input indices from 0, ports and the text count from 1: routes 0 and 2 read "In:
    // 1, 3". An input is left out only when its entry says it is not shown; one without an entry
    // is still listed. An output without an entry leaves the bare "In: ".
    if (const std::optional<AudioPort> port = m_device->audioPort(AudioSide::outputs, m_output)) {
        for (const int input : port->routes) {
            const std::optional<AudioPort> source = m_device->audioPort(AudioSide::inputs, input + 1);
            if (source && !source->shown)
                continue;
            numbers << QString::number(input + 1);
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
    // The base paints first so that the border lies on top of it.
    LevelStrip::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_selected ? 2.0 : 1.0;
    painter.setPen(QPen(m_selected ? colorScheme().primary : kGroupCardBorder, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle shrinks by half the pen's width. At width 2
    // the inset is 1, and the whole stroke stays inside the widget instead of being clipped.
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}

void VolumeSliderHorizontal::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Sent on the press, not the release. A slot must not delete the card, which is still
        // handling its own event; GroupPage::select() only restyles cards.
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
    return shownMembers(*m_device, AudioSide::inputs, groupInputs);
}

QPushButton *InputSelector::button(int input) const
{
    const qsizetype at = m_inputs.indexOf(input);
    // m_inputs and m_buttons run in parallel, so an input's place in one is its button's place in
    // the other. An input not in the bank gives nullptr.
    return at < 0 ? nullptr : m_buttons.value(at);
}

bool InputSelector::routed(int input) const
{
    // With no output selected no button is filled.
    if (!m_selected)
        return false;
    const std::optional<AudioPort> port = m_device->audioPort(AudioSide::outputs, *m_selected);
    return port && port->mixes(input);
}

void InputSelector::showFor(const QList<int> &groupInputs, std::optional<int> selected)
{
    m_selected = selected;
    const QList<int> inputs = shownInputs(groupInputs);
    // The buttons stay while the list of inputs is the same. Selecting an output or changing a mix
    // therefore does not rebuild them, which could otherwise delete a button while its click is
    // still being handled.
    if (inputs != m_inputs || m_buttons.isEmpty() != inputs.isEmpty()) {
        m_inputs = inputs;
        // The buttons are children of m_bank, not of the row layouts, so removing the rows alone
        // would leave them on screen.
        qDeleteAll(m_buttons);
        m_buttons.clear();
        // A row is a layout of its own: deleting it deletes the item.
        while (QLayoutItem *item = m_rows->takeAt(0))
            delete item;
        // The first row holds the larger half.
        const qsizetype first = (m_inputs.size() + 1) / 2;
        // Each pair is a half-open range of places. Five inputs give 0 to 3 and 3 to 5, so rows of
        // three and two; a single input gives 0 to 1 and an empty second range, which makes no
        // row.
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
                // Captures the port number, not the place in the bank.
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
    // Runs for kept buttons too, so a renamed input or a changed route shows without a rebuild. An
    // input with no entry or an empty name reads "Input 4", by its number.
    for (qsizetype at = 0; at < m_inputs.size(); ++at) {
        const int input = m_inputs.at(at);
        const std::optional<AudioPort> port = m_device->audioPort(AudioSide::inputs, input);
        const QString name = port ? port->name : QString();
        QPushButton *button = m_buttons.at(at);
        button->setText(name.isEmpty() ? QStringLiteral("Input %1").arg(input) : name);
        showRouted(button, routed(input));
    }
    setVisible(!m_inputs.isEmpty());
    m_bank->adjustSize();
    // Room for the horizontal scroll bar is reserved even while it is not needed, so its
    // appearance does not cover the buttons; the vertical bar is always off.
    setFixedHeight(m_bank->sizeHint().height() + horizontalScrollBar()->sizeHint().height());
}

QCoro::Task<> InputSelector::routeInputToSelectedOutputs(int input)
{
    // The selector may be deleted while the coroutine waits. The guarded pointer tells whether it
    // still exists, and the local shared pointer keeps the device alive until the answer is in.
    // After the wait no member may be touched without checking `self`.
    QPointer<InputSelector> self(this);
    const std::shared_ptr<Device> device = m_device;
    if (!m_selected) {
        qInfo().noquote() << QStringLiteral("InputSelector: No output selected.");
        co_return;
    }
    // Output and wanted state are read before the wait, so selecting another card meanwhile does
    // not redirect this change. If input 2 is already in output 1, the call is setMixed(1, 2,
    // false).
    const std::optional<QString> problem = co_await device->setMixed(*m_selected, input, !routed(input));
    if (problem && self)
        showNSnackbar(self, QStringLiteral("The mix change was not sent: ") + *problem);
}

// ---------------------------------------------------------------------------

GroupPage::GroupPage(ServiceProvider &services, std::shared_ptr<Device> device, int position, QWidget *parent)
    : QWidget(parent), m_device(std::move(device)), m_position(position)
{
    Q_UNUSED(services);
    setObjectName(QStringLiteral("groupPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The label and the scroll area share the same place in the column; redraw() shows exactly one
    // of them.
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

    connect(m_device.get(), &DeviceObject::changed, this, [this] { redraw(); });
    // Needs every widget above, as it shows or hides all of them.
    redraw();
}

std::optional<PortGroup> GroupPage::currentGroup() const
{
    const QList<PortGroup> groups = m_device->groups();
    // Groups may have been deleted since the position was set. With three groups, position 3 finds
    // none.
    if (m_position >= 0 && m_position < groups.size())
        return groups.at(m_position);
    qInfo().noquote() << QStringLiteral("Warning: Group data not found or invalid for groupListIndex %1").arg(m_position);
    return std::nullopt;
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
    // An output shown as "Err" has no entry in m_cards and gives nullptr, like one outside the
    // group.
    for (VolumeSliderHorizontal *card : m_cards)
        if (card->output() == output)
            return card;
    return nullptr;
}

QSize GroupPage::cardSize(int pageWidth)
{
    // The fraction leaves room for margins and gaps. A page 1000 wide gets cards of 232, and four
    // of them with three gaps and two margins of 8 take 968; a page 500 wide gets cards of 217.
    return {int(pageWidth / (pageWidth > 500 ? 4.3 : 2.3)), 125};
}

void GroupPage::redraw()
{
    const std::optional<PortGroup> group = currentGroup();
    const bool invalid = !group;
    m_error->setVisible(invalid);
    m_scroll->setVisible(!invalid);
    // The cards are kept, hidden with the scroll area, and are compared again once the group can
    // be found.
    if (invalid) {
        m_selector->hide();
        m_divider->hide();
        return;
    }
    const QList<int> outputs = shownMembers(*m_device, AudioSide::outputs, group->outputs);
    // Kept unfiltered, because InputSelector::showFor() drops the hidden inputs itself.
    m_inputs = group->inputs;
    // Cards are reusable when the outputs match and each place holds the right kind of widget. An
    // output that loses its volume leaves the list equal but needs "Err" instead of its card, so
    // it forces a rebuild. The size check keeps the loop's index in range.
    bool sameCards = outputs == m_outputs && m_cardWidgets.size() == outputs.size();
    for (qsizetype at = 0; sameCards && at < outputs.size(); ++at)
        sameCards = hasOwnVolume(*m_device, outputs.at(at)) == bool(qobject_cast<VolumeSliderHorizontal *>(m_cardWidgets.at(at)));
    m_outputs = outputs;
    if (!sameCards) {
        buildCards();
    } else {
        // Refreshing in place keeps the text of a volume box that is being edited.
        for (VolumeSliderHorizontal *card : std::as_const(m_cards)) {
            card->setSelected(m_selected == card->output());
            card->redraw();
        }
    }
    // The on-screen keyboard covers the bank while it is open.
    const bool keyboard = QGuiApplication::inputMethod() && QGuiApplication::inputMethod()->isVisible();
    // showFor() sets the selector's visibility itself, so hiding it for the keyboard has to come
    // afterwards.
    m_selector->showFor(m_inputs, m_selected);
    if (keyboard)
        m_selector->hide();
    m_divider->setVisible(!keyboard);
}

void GroupPage::buildCards()
{
    // m_cardWidgets holds every card and "Err" text, m_cards only the cards among them. Deleting
    // through the first frees each widget once; the second is just cleared.
    qDeleteAll(m_cardWidgets);
    m_cardWidgets.clear();
    m_cards.clear();
    for (const int output : std::as_const(m_outputs)) {
        if (!hasOwnVolume(*m_device, output)) {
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
    // New widgets have no fixed size yet, and a rebuild brings no resize event of the page to set
    // it.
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
    // The inputs are unchanged, so this only refreshes the buttons for the new output. Nothing is
    // sent to the device.
    m_selector->showFor(m_inputs, m_selected);
}

void GroupPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeCards();
}

} // namespace kelzo::kv746
