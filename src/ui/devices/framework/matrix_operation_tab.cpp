/*
 * Turns taps on port chips into route changes. A tap on an output edits the picks, held in a
 * shared MatrixPicks, and sync() then redraws both grids, the notice and the buttons from the
 * picks and the device's port lists; a change reported by the device takes the same path. To send,
 * currentPicks() resolves the picks to the ports as the device lists them now, the picks are
 * cleared, and runChange() awaits the task of the routing capability. fitChips() runs after syncs
 * and resizes, since chip sizes depend on both the number of chips and the room.
 */
#include "ui/devices/framework/matrix_operation_tab.h"

#include "core/devices/framework/matrix_capabilities.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/matrix/presets_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo {

namespace {

constexpr int kHeaderButton = 48;
constexpr int kApplyBand = 56;

bool contains(const PortList &list, const MatrixPort &port)
{
    for (const MatrixPort &p : list)
        if (p.samePort(port))
            return true;
    return false;
}

// The content follows the viewport's width and never scrolls sideways, so chips wrap into rows and
// overflow only downwards.
QScrollArea *chipScroll(const QString &name, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// The change as it was, noting whether the device took it.
QCoro::Task<Outcome> noteOutcome(QCoro::Task<Outcome> change, std::shared_ptr<bool> taken)
{
    // runChange() returns no outcome, so the shared flag carries it to applyPicks(). If the change
    // throws, the flag keeps its initial false and counts as not taken.
    const Outcome outcome = co_await std::move(change);
    *taken = outcome.ok;
    co_return outcome;
}

QToolButton *headerButton(const QString &name, const QString &icon, const QColor &colour, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIcon(icon, colour));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFixedSize(kHeaderButton, kHeaderButton);
    return button;
}

} // namespace

MatrixChipGrid::MatrixChipGrid(PortRole role, const MatrixOperationLook &look, QWidget *parent)
    : ChipMatrix(parent), m_role(role), m_look(look)
{
    setObjectName(role == PortRole::output ? QStringLiteral("outputGrid") : QStringLiteral("inputGrid"));
    flow()->setCentredRows(true);
}

void MatrixChipGrid::display(const PortList &ports, const PortList &picked)
{
    // Set before the ports are shown, because createChip() and updateChip() ask isPicked(), which
    // reads this list.
    m_picked = picked;
    ++m_redraws;
    showPorts(ports);
}

void MatrixChipGrid::setChipWidth(int width)
{
    // fitChips() calls this on every sync and resize; stopping at an unchanged width spares a new
    // layout each time.
    if (width == m_width)
        return;
    m_width = width;
    // With 0 no chip is touched; the stored value only tells createChip() to leave new chips at
    // their own width.
    for (RoutingChip *chip : chips())
        if (width > 0)
            chip->setFixedWidth(width);
    relayout();
}

void MatrixChipGrid::setChipHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    for (RoutingChip *chip : chips())
        chip->setFixedHeight(height);
    relayout();
}

// The chips' new size takes effect now, not at the next resize.
void MatrixChipGrid::relayout()
{
    flow()->invalidate();
    flow()->setGeometry(rect());
    // Tells the surrounding scroll area that the size hint has changed, so its scroll range
    // follows the new rows.
    updateGeometry();
}

bool MatrixChipGrid::isPicked(const MatrixPort &port) const
{
    return contains(m_picked, port);
}

RoutingChip *MatrixChipGrid::createChip(const MatrixPort &port)
{
    const bool input = m_role == PortRole::input;
    RoutingChip *chip = nullptr;
    if (m_look.makeChip)
        chip = m_look.makeChip(port, isPicked(port), this);
    // Also reached when a family's makeChip returns null for a port. The number shown is port.port
    // + 1, so port 0 gets 1; chips from useMarkedChips() take port.port as it is.
    if (!chip)
        chip = new RoutingChip(input ? RoutingChip::Kind::input : RoutingChip::Kind::output, port.port + 1, portLabel(port),
                               port.connected.join(QStringLiteral(", ")), isPicked(port),
                               input ? m_look.inputChip : m_look.outputChip, this);
    // A chip made after the last fit must take the grid's size here, as setChipWidth() and
    // setChipHeight() do nothing when the value has not changed.
    if (m_width > 0)
        chip->setFixedWidth(m_width);
    if (m_height > 0)
        chip->setFixedHeight(m_height);
    // The port is captured as it was when the chip was made, so its details may be older than the
    // device's list; the pick handlers match it by samePort().
    connect(chip, &RoutingChip::tapped, this, [this, port] { Q_EMIT tapped(port); });
    connect(chip, &RoutingChip::longPressed, this, [this, port] { Q_EMIT held(port); });
    connect(chip, &RoutingChip::tappedAround, this, [this, port] { Q_EMIT tappedAround(port); });
    updateChip(chip, port);
    return chip;
}

void MatrixChipGrid::updateChip(RoutingChip *chip, const MatrixPort &port)
{
    if (m_look.updateChip) {
        m_look.updateChip(chip, port);
    } else {
        chip->setName(portLabel(port));
        chip->setSource(port.connected.join(QStringLiteral(", ")));
    }
    // Done after either branch, so a family's updateChip hook need not care about the selection.
    chip->setSelected(isPicked(port));
}

// m_picks reads m_look, not `look`, which has been moved from by then. This needs m_look to stay
// declared before m_picks, since members are initialised in the order of declaration.
MatrixOperationTab::MatrixOperationTab(MatrixDevice *device, MatrixOperationLook look, QWidget *parent)
    : QWidget(parent), m_device(device), m_look(std::move(look)),
      m_picks(m_look.picks ? m_look.picks : std::make_shared<MatrixPicks>())
{
    setObjectName(QStringLiteral("operationTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);

    auto *header = new QHBoxLayout;
    header->addWidget(matrixTabTitle(m_look.title, this));
    header->addStretch();
    m_disconnect = headerButton(QStringLiteral("disconnectButton"), QStringLiteral("link_off"), colorScheme().error,
                                QStringLiteral("Disconnect the picked outputs"), this);
    // While nothing is picked its place stays empty, so the header keeps its height.
    QSizePolicy keep = m_disconnect->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_disconnect->setSizePolicy(keep);
    connect(m_disconnect, &QToolButton::clicked, this,
            [this] { detachShown(this, disconnectPicked(), QStringLiteral("Disconnecting")); });
    header->addWidget(m_disconnect);
    m_selectAll = headerButton(QStringLiteral("selectAllButton"), QStringLiteral("select_all"), Qt::gray,
                               QStringLiteral("Pick every output"), this);
    connect(m_selectAll, &QToolButton::clicked, this, &MatrixOperationTab::selectAll);
    header->addWidget(m_selectAll);
    column->addLayout(header);

    m_notice = noActivePortsNotice(m_look.emptyNotice, this);
    column->addWidget(m_notice);

    auto *body = new QHBoxLayout;
    m_body = body;
    m_outputScroll = chipScroll(QStringLiteral("outputScroll"), this);
    m_outputs = new MatrixChipGrid(PortRole::output, m_look, m_outputScroll);
    m_outputScroll->setWidget(m_outputs);
    body->addWidget(m_outputScroll, 1);
    // The chips are fitted to the area they flow in, whenever it changes.
    m_outputScroll->viewport()->installEventFilter(this);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("inputPanel"));
    setOutlined(panel);
    m_inputPanel = panel;
    auto *panelLayout = new QVBoxLayout(m_inputPanel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    if (!m_look.inputTitle.isEmpty())
        panelLayout->addWidget(matrixTabTitle(m_look.inputTitle, m_inputPanel));
    auto *inputScroll = chipScroll(QStringLiteral("inputScroll"), m_inputPanel);
    m_inputs = new MatrixChipGrid(PortRole::input, m_look, inputScroll);
    inputScroll->setWidget(m_inputs);
    panelLayout->addWidget(inputScroll);
    body->addWidget(m_inputPanel);
    column->addLayout(body, 1);
    if (m_look.applyButton) {
        // Added before the presets row, so the band lies between the chips and the presets;
        // placeApply() reads the button's height from where the layout put it.
        m_applyBand = new QSpacerItem(0, kApplyBand, QSizePolicy::Minimum, QSizePolicy::Fixed);
        column->addSpacerItem(m_applyBand);
    }

    // Without the capability, or without a device, m_presets stays null.
    if (m_look.presets && device && capability<PresetRecall>(device)) {
        m_presets = makeMatrixPresetsRow(device, this);
        column->addWidget(m_presets);
    }

    if (m_look.applyButton) {
        // Floats at the foot of the chips, in the middle.
        m_apply = new QPushButton(materialIcon(QStringLiteral("add_box"), colorScheme().onPrimary, 24),
                                  QStringLiteral("Apply"), this);
        m_apply->setObjectName(QStringLiteral("applyButton"));
        m_apply->setIconSize(QSize(24, 24));
        m_apply->setToolTip(QStringLiteral("Send the picked input to the picked outputs"));
        setButtonKind(m_apply, ButtonKind::prominent);
        // No layout manages this button, so it must be given its size here; placeApply() centres
        // it by its width and height.
        m_apply->adjustSize();
        m_apply->hide();
        connect(m_apply, &QToolButton::clicked, this,
                [this] { detachShown(this, applyPicks(), QStringLiteral("Changing the route")); });
    }

    connect(m_outputs, &MatrixChipGrid::tapped, this, &MatrixOperationTab::togglePick);
    connect(m_inputs, &MatrixChipGrid::tapped, this, [this](const MatrixPort &input) {
        if (m_look.applyButton)
            toggleInputPick(input);
        else
            detachShown(this, routePickedTo(input), QStringLiteral("Changing the route"));
    });
    for (MatrixChipGrid *grid : {m_outputs, m_inputs}) {
        connect(grid, &MatrixChipGrid::held, this, [this, grid](const MatrixPort &port) {
            // The chip is looked up when the press comes, not captured, as it may have been
            // replaced or removed since; then nothing happens. Without a hook, tap() stands in for
            // an ordinary tap.
            RoutingChip *chip = grid->chipOf(port);
            if (m_look.longPress && chip)
                m_look.longPress(chip, port, m_picks->outputs);
            else if (chip)
                chip->tap();
        });
        connect(grid, &MatrixChipGrid::tappedAround, this, [this, grid](const MatrixPort &port) {
            RoutingChip *chip = grid->chipOf(port);
            if (m_look.aroundTap && chip)
                m_look.aroundTap(chip, port, m_picks->outputs);
            else if (chip)
                chip->tap();
        });
    }
    if (device)
        connect(device, &DeviceObject::changed, this, [this](DeviceChanges what) {
            if (what & (DeviceChange::routes | DeviceChange::names | DeviceChange::status))
                sync();
        });
    // sync() ends with a fit of its own but returns early without a device, so the call after it
    // sizes such a tab.
    sync();
    fitChips();
}

int MatrixOperationTab::inputColumnWidth() const
{
    // Until the tab is placed in a window, window() is the tab itself, and 1280 x 800 is assumed,
    // giving 240. A window of 800 x 1280 gives 200; a square one counts as tall here.
    const QWidget *w = window();
    const QSize size = w && w != this ? w->size() : QSize(1280, 800);
    return size.width() > size.height() ? 240 : size.width() / 4;
}

bool MatrixOperationTab::stacked() const
{
    const QWidget *w = window();
    // Must be taller than wide: a square window keeps the inputs beside the outputs, and so does a
    // tab not yet in a window.
    return m_look.stackWhenTall && w && w != this && w->height() > w->width();
}

void MatrixOperationTab::sync()
{
    if (!m_device)
        return;
    const PortList &outputs = m_device->outputPorts();
    // Picks of ports the device no longer lists go.
    PortList kept;
    // Keeps the order of picking. as_const avoids detaching the implicitly shared list just to
    // read it.
    for (const MatrixPort &pick : std::as_const(m_picks->outputs))
        if (contains(outputs, pick))
            kept.append(pick);
    m_picks->outputs = kept;
    if (m_picks->input && !contains(m_device->inputPorts(), *m_picks->input))
        m_picks->input.reset();
    m_outputs->display(shownPorts(outputs), m_picks->outputs);
    // The single input pick is passed as a list of one or none, so both grids mark picks the same
    // way.
    m_inputs->display(shownPorts(m_device->inputPorts()), m_picks->input ? PortList{*m_picks->input} : PortList());
    m_notice->setVisible(m_look.emptyWhen == MatrixOperationLook::EmptyWhen::noPortAtAll
                             ? outputs.isEmpty() && m_device->inputPorts().isEmpty()
                             : noActivePorts(outputs));
    // Asked anew at each sync; without routing the disconnect, select-all and apply buttons are
    // all hidden.
    const bool routing = capability<MatrixRouting>(m_device.data()) != nullptr;
    m_disconnect->setVisible(routing && m_look.disconnect && !m_picks->outputs.isEmpty());
    m_selectAll->setVisible(routing);
    if (m_apply) {
        m_apply->setVisible(routing && !m_picks->outputs.isEmpty() && m_picks->input.has_value());
        placeApply();
    }
    fitChips();
}

// In the middle of its band, below the chips and above the presets.
void MatrixOperationTab::placeApply()
{
    if (!m_apply || !m_applyBand)
        return;
    // This is the place from the last layout pass, so the button must be moved again whenever the
    // tab or the chips' area is resized. In a tab 1000 wide, a button of 120 goes to x = 440.
    const QRect band = m_applyBand->geometry();
    m_apply->move((width() - m_apply->width()) / 2, band.center().y() - m_apply->height() / 2);
    // It overlaps widgets of the layout, so it is lifted above its siblings.
    m_apply->raise();
}

void MatrixOperationTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitChips();
    placeApply();
}

bool MatrixOperationTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_outputScroll->viewport() && event->type() == QEvent::Resize) {
        fitChips();
        // The presets row has moved with the chips' area.
        placeApply();
    }
    // The event is only observed; passing it on lets the scroll area handle its own resize.
    return QWidget::eventFilter(watched, event);
}

// The output chips share each row's width; the inputs take the column's.
void MatrixOperationTab::fitChips()
{
    const bool below = stacked();
    if (m_look.stackWhenTall) {
        m_body->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // Stacked, the panel gets the same stretch as the outputs, so they share the height; side
        // by side it has 0 and only its fixed width counts.
        m_body->setStretchFactor(m_inputPanel, below ? 1 : 0);
    }
    const int column = inputColumnWidth();
    // Room for the scroll bar is kept whether it shows or not, so that no
    // chip ever lies under it.
    const int scrollBar = m_inputPanel->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_inputPanel);
    if (below) {
        // Undoes setFixedWidth() from the other branch, which sets both limits; otherwise the
        // panel would stay narrow after the window turns tall.
        m_inputPanel->setMinimumWidth(0);
        m_inputPanel->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        // A column of 240 gives chips of 232 in a panel of 256 plus the scroll bar.
        m_inputPanel->setFixedWidth(column + 16 + scrollBar);
        m_inputs->setChipWidth(column - 8);
    }
    const QWidget *w = window();
    const int gap = w && w != this ? std::max(1, w->width() / 100) : 8;
    const int available = m_outputScroll->viewport()->width() - m_outputScroll->verticalScrollBar()->sizeHint().width();
    const int count = int(m_outputs->chips().size());
    // A row of n chips has n - 1 gaps, hence the added gap. With 680 available, a gap of 10 and a
    // minimum of 160, 690 / 170 gives 4 columns, and each chip is 690 / 4 - 10 = 162 wide. With
    // just 2 chips there are 2 columns, and 335 is cut to the maximum of 240. At least one column
    // remains, however narrow the area.
    int columns = std::max(1, (available + gap) / (m_look.outputChipMinWidth + gap));
    if (count > 0)
        columns = std::min(columns, count);
    const int width = std::clamp((available + gap) / columns - gap, m_look.outputChipMinWidth, m_look.outputChipMaxWidth);
    m_outputs->setChipWidth(width);
    if (below)
        m_inputs->setChipWidth(width);
    // In a tall window the chips grow, up to twice their height, rather than
    // leave the area below them empty.
    if (count > 0 && !m_look.makeChip) {
        // Rounds up: 7 chips in 3 columns take 3 rows.
        const int rows = (count + columns - 1) / columns;
        // Taken from the hint, not from the current height, which an earlier fit may have fixed;
        // otherwise the chips could keep growing from fit to fit.
        const int natural = m_outputs->chips().first()->minimumSizeHint().height();
        // With a height of 500, a gap of 10 and 3 rows, the room is 156 each; chips with a natural
        // height of 70 stop at 140. If the room is less than natural, they keep 70 and the area
        // scrolls.
        const int room = (m_outputScroll->viewport()->height() - gap * rows) / rows;
        m_outputs->setChipHeight(std::clamp(room, natural, 2 * natural));
    }
}

PortList MatrixOperationTab::currentPicks() const
{
    PortList now;
    if (!m_device)
        return now;
    // The picks form the outer loop, so the result keeps their order; a pick the device no longer
    // lists is left out.
    for (const MatrixPort &pick : m_picks->outputs)
        for (const MatrixPort &output : m_device->outputPorts())
            if (output.samePort(pick))
                now.append(output);
    return now;
}

void MatrixOperationTab::togglePick(const MatrixPort &output)
{
    PortList &picked = m_picks->outputs;
    for (qsizetype i = 0; i < picked.size(); ++i) {
        if (picked.at(i).samePort(output)) {
            picked.removeAt(i);
            sync();
            // Must leave at once: the list being walked has just lost an element.
            return;
        }
    }
    picked.append(output);
    sync();
}

// One input at a time: a tap on the picked one picks none.
void MatrixOperationTab::toggleInputPick(const MatrixPort &input)
{
    if (m_picks->input && m_picks->input->samePort(input))
        m_picks->input.reset();
    else
        m_picks->input = input;
    sync();
}

// Every output the device has, shown or not; a second press picks none.
void MatrixOperationTab::selectAll()
{
    if (!m_device)
        return;
    if (m_look.selectAllShown) {
        const PortList shown = shownPorts(m_device->outputPorts());
        const bool allPicked = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [this](const MatrixPort &port) {
            return std::any_of(m_picks->outputs.begin(), m_picks->outputs.end(),
                               [&port](const MatrixPort &picked) { return picked.samePort(port); });
        });
        // The shown list replaces the picks, so hidden outputs picked before are dropped.
        m_picks->outputs = allPicked ? PortList() : shown;
        sync();
        return;
    }
    const PortList &outputs = m_device->outputPorts();
    // Comparing the counts is enough: sync() removes picks the device no longer lists and
    // togglePick() adds no port twice, so equal sizes mean every output is picked.
    m_picks->outputs = m_picks->outputs.size() == outputs.size() ? PortList() : outputs;
    sync();
}

// The picks are cleared before the change is sent, so a second press while
// it is under way finds none and sends nothing.
QCoro::Task<void> MatrixOperationTab::routePickedTo(MatrixPort input)
{
    MatrixRouting *routing = m_device ? capability<MatrixRouting>(m_device.data()) : nullptr;
    // A list of its own, since the picks are cleared before it is sent. With nothing to send, the
    // method ends and the picks stay.
    const PortList outputs = currentPicks();
    if (!routing || outputs.isEmpty())
        co_return;
    m_picks->outputs.clear();
    sync();
    co_await runChange(routing->routeOutputs(outputs, input));
}

QCoro::Task<void> MatrixOperationTab::disconnectPicked()
{
    MatrixRouting *routing = m_device ? capability<MatrixRouting>(m_device.data()) : nullptr;
    const PortList outputs = currentPicks();
    if (!routing || outputs.isEmpty())
        co_return;
    m_picks->outputs.clear();
    sync();
    // No input, given as nullopt, is what makes this a disconnect; otherwise it runs like
    // routePickedTo().
    co_await runChange(routing->routeOutputs(outputs, std::nullopt));
}

// Both picks are cleared before the route is sent, so the button is gone
// and a second press cannot send it again.
QCoro::Task<void> MatrixOperationTab::applyPicks()
{
    MatrixRouting *routing = m_device ? capability<MatrixRouting>(m_device.data()) : nullptr;
    const PortList outputs = currentPicks();
    std::optional<MatrixPort> input;
    if (m_device && m_picks->input)
        for (const MatrixPort &port : m_device->inputPorts())
            if (port.samePort(*m_picks->input))
                input = port;
    // An input that has left the device's list is not found above, so nothing is sent and nothing
    // is cleared.
    if (!routing || outputs.isEmpty() || !input)
        co_return;
    // A copy by value, because clear() empties the shared object that a page may hold too.
    const MatrixPicks before = *m_picks;
    m_picks->clear();
    sync();
    if (!m_look.keepPicksOnFailure) {
        co_await runChange(routing->routeOutputs(outputs, *input));
        co_return;
    }
    QPointer<MatrixOperationTab> self(this);
    // The tab may be destroyed during the await. This pointer keeps the picks alive without it, so
    // they can be put back even then, for a page that hands them to its next tab.
    const std::shared_ptr<MatrixPicks> picks = m_picks;
    const auto taken = std::make_shared<bool>(false);
    co_await runChange(noteOutcome(routing->routeOutputs(outputs, *input), taken));
    // Unless the user picked anew meanwhile.
    if (*taken || !picks->outputs.isEmpty() || picks->input)
        co_return;
    *picks = before;
    if (self)
        self->sync();
}

QCoro::Task<void> MatrixOperationTab::runChange(QCoro::Task<Outcome> change)
{
    if (m_look.runChange) {
        // The tab may go while the change runs; this copy of the hook stays.
        const auto run = m_look.runChange;
        co_await run(std::move(change));
        co_return;
    }
    // The tab goes in as a QPointer, which turns null if it is destroyed while the change runs.
    co_await runMatrixAction(QPointer<QWidget>(this), QStringLiteral("Change failed"), std::move(change));
}

// Both hooks capture their helpers by value, as they live on in the look after this call. Setting
// makeChip also turns off the growth in height that fitChips() gives standard chips.
void MatrixOperationLook::useMarkedChips(int labelWidth)
{
    RoutingChipLook marked;
    marked.style = RoutingChipLook::Style::marked;
    marked.labelWidth = labelWidth;
    inputChip = marked;
    outputChip = marked;
    const auto joined = [](const QStringList &names) {
        return names.isEmpty() ? QStringLiteral("No Outputs") : names.join(QStringLiteral(", "));
    };
    makeChip = [marked, joined](const MatrixPort &port, bool picked, QWidget *parent) {
        const bool input = port.role == PortRole::input;
        auto *chip = new RoutingChip(input ? RoutingChip::Kind::input : RoutingChip::Kind::output, port.port, port.name,
                                     joined(port.connected), picked, marked, parent);
        if (input)
            chip->setToolTip(QStringLiteral("Outputs:\n") + joined(port.connected));
        return chip;
    };
    updateChip = [joined](RoutingChip *chip, const MatrixPort &port) {
        chip->setName(port.name);
        // An output's connections are its visible source line; an input's may be many, so they go
        // into the tooltip, rebuilt here whenever the chip is updated.
        if (port.role == PortRole::output)
            chip->setSource(joined(port.connected));
        else
            chip->setToolTip(QStringLiteral("Outputs:\n") + joined(port.connected));
    };
}

} // namespace kelzo
