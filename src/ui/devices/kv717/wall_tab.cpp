/*
 * Joins the wall grid and the shape and input boxes to the splicer's state. Choices and swaps
 * leave through the change function, which holds the poll and runs the device action. The grid and
 * the three shape boxes are redrawn on each changed signal of the device, while the input box is
 * filled once at construction. Columns, rows and cascade are counted from 1 in the state and from
 * 0 in the boxes, so values are shifted by one in both directions.
 */
#include "ui/devices/kv717/wall_tab.h"

#include "core/devices/kv717/device.h"
#include "ui/devices/kv717/choice_box.h"
#include "ui/devices/kv717/splicer_panel.h"
#include "ui/devices/kv717/wall_grid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::kv717 {

WallTab::WallTab(Device *device, SplicerChange change, QWidget *parent)
    : QWidget(parent), m_device(device), m_change(std::move(change))
{
    setObjectName(QStringLiteral("kv717WallTab"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *io = new SplicerPanel(QStringLiteral("I/O"), this);
    m_grid = new WallGrid(io);
    io->content()->addWidget(m_grid, 1);

    auto *side = new QVBoxLayout;
    auto *splicing = new SplicerPanel(QStringLiteral("Splicing Control"), this);
    auto *shape = new QGridLayout;
    shape->setHorizontalSpacing(12);
    const QStringList labels{QStringLiteral("Cols"), QStringLiteral("Rows"), QStringLiteral("Cascade")};
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = new QLabel(labels[i], splicing);
        label->setAlignment(Qt::AlignCenter);
        shape->addWidget(label, 0, i);
    }
    m_columns = new ChoiceBox(QStringLiteral("wallColumns"), ChoiceBox::counting(10), splicing, QStringLiteral("Horizontal"));
    m_rows = new ChoiceBox(QStringLiteral("wallRows"), ChoiceBox::counting(10), splicing, QStringLiteral("Vertical"));
    m_cascade = new ChoiceBox(QStringLiteral("wallCascade"), ChoiceBox::counting(16), splicing, QStringLiteral("Cascade"));
    shape->addWidget(m_columns, 1, 0);
    shape->addWidget(m_rows, 1, 1);
    shape->addWidget(m_cascade, 1, 2);
    splicing->content()->addLayout(shape);

    auto *inputPanel = new SplicerPanel(QStringLiteral("Input"), this);
    m_input = new ChoiceBox(QStringLiteral("wallInput"), Device::inputTypes(), inputPanel);
    m_input->setAccessibleName(QStringLiteral("Input"));
    inputPanel->content()->addWidget(m_input);

    side->addWidget(splicing);
    side->addWidget(inputPanel);
    side->addStretch(1);
    layout->addWidget(io, 1);
    layout->addLayout(side, 1);
    // Rows of the tab, top to bottom: the wall shape, the input, then the grid.
    setTabOrder(m_columns, m_rows);
    // Each call places its second widget right after its first, so these calls form a chain and
    // must stay in this order.
    setTabOrder(m_rows, m_cascade);
    setTabOrder(m_cascade, m_input);
    setTabOrder(m_input, m_grid);

    // The box value is one below the real count, so picking 3 columns arrives as 2 and is sent as
    // 3. The two dimensions that were not touched come from the device state, or are 1 when it has
    // no value yet.
    connect(m_columns, &QComboBox::activated, this, [this](int index) {
        const SplicerState &s = m_device->splicer();
        chooseShape(m_columns->itemData(index).toInt() + 1, s.rows().value_or(1), s.cascade().value_or(1));
    });
    connect(m_rows, &QComboBox::activated, this, [this](int index) {
        const SplicerState &s = m_device->splicer();
        chooseShape(s.columns().value_or(1), m_rows->itemData(index).toInt() + 1, s.cascade().value_or(1));
    });
    connect(m_cascade, &QComboBox::activated, this, [this](int index) {
        const SplicerState &s = m_device->splicer();
        chooseShape(s.columns().value_or(1), s.rows().value_or(1), m_cascade->itemData(index).toInt() + 1);
    });
    connect(m_input, &QComboBox::activated, this, [this](int index) {
        // Raises the index -1, which stands for no selection, to 0, so setInput() gets no negative
        // number.
        const int input = std::max(index, 0);
        Device *d = m_device;
        m_change(kHold_ms, [d, input] { return d->setInput(input); }, QStringLiteral("Input"));
    });
    connect(m_grid, &WallGrid::swapRequested, this, [this](int from, int to) {
        Device *d = m_device;
        m_change(kSwapHold_ms, [d, from, to] { return d->swapPositions(from, to); }, QStringLiteral("Swap"));
    });
    // Redraws the wall but not the input, so later reports from the device do not move the input
    // box while the tab exists.
    connect(m_device, &DeviceObject::changed, this, [this](DeviceChanges) { showWall(); });
    showWall();
    showInput();
}

// The device takes the shape as a whole, so a change to one box sends all three numbers. They are
// copied into the action, which therefore uses the values from the moment of the choice.
void WallTab::chooseShape(int columns, int rows, int cascade)
{
    Device *d = m_device;
    m_change(kHold_ms, [d, columns, rows, cascade] { return d->setWall(columns, rows, cascade); },
             QStringLiteral("Splicing"));
}

void WallTab::showWall()
{
    const SplicerState &s = m_device->splicer();
    // Shifts a count to its box value, 3 to 2, and passes a missing one on as missing, so an
    // unknown dimension is not shown as a real choice.
    const auto less = [](std::optional<int> v) { return v ? std::optional<int>(*v - 1) : std::nullopt; };
    m_columns->showValue(less(s.columns()));
    m_rows->showValue(less(s.rows()));
    m_cascade->showValue(less(s.cascade()));
    // Filled in position order from 1, which puts position p at index p - 1 as setWall() expects.
    QList<std::optional<int>> outputs;
    for (int p = 1; p <= kPositions; ++p)
        outputs << s.outputAt(p);
    // The grid counts groups from 0: cascade 2 becomes group 1, whose cells start at 9. Unknown
    // values draw a wall of one cell in group 0. Note the argument order: rows come first here,
    // but columns come first in chooseShape().
    m_grid->setWall(s.rows().value_or(1), s.columns().value_or(1), s.cascade().value_or(1) - 1, outputs);
}

// Passes the state's input on without a shift, as inputs count from 0 here.
void WallTab::showInput()
{
    m_input->showValue(m_device->splicer().input());
}

} // namespace kelzo::kv717
