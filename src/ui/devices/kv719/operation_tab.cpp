#include "ui/devices/kv719/operation_tab.h"

#include "ui/widgets/matrix/routing_chip.h"
#include "ui/widgets/picture_grid_fit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

namespace kelzo::kv719 {

namespace {

// The narrowest a card may be, whatever its texts need.
constexpr int kNarrowest = 160;

int pictureHeight(int width)
{
    return width * 9 / 16;
}

// The lines stand in the middle of a card wider and taller than they are.
void centreLines(RoutingChip *chip)
{
    if (chip->property("linesCentred").toBool())
        return;
    chip->setProperty("linesCentred", true);
    auto *lines = qobject_cast<QBoxLayout *>(chip->body()->layout());
    if (!lines)
        return;
    auto *name = chip->body()->findChild<QLabel *>(QStringLiteral("chipName"));
    if (QBoxLayout *first = lines->count() > 0 ? qobject_cast<QBoxLayout *>(lines->itemAt(0)->layout()) : nullptr;
        first && name && first->indexOf(name) >= 0) {
        first->setStretchFactor(name, 0);
        first->insertStretch(0, 1);
        first->addStretch(1);
    }
    if (auto *source = chip->body()->findChild<QLabel *>(QStringLiteral("chipConnection")))
        source->setAlignment(Qt::AlignCenter);
    lines->insertStretch(0, 1);
    lines->addStretch(1);
}

// A preview is as wide as its card, at 16:9, with its badge kept in the corner.
void fitPreview(RoutingChip *chip, int width)
{
    QWidget *frame = chip->preview();
    const QSize size(width, pictureHeight(width));
    if (!frame || (frame->minimumSize() == size && frame->maximumSize() == size))
        return;
    frame->setFixedSize(size);
    for (QLabel *badge : frame->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (!frame->layout() || frame->layout()->indexOf(badge) < 0)
            badge->move(width - 4 - badge->width(), 4);
}

} // namespace

OperationTab::OperationTab(MatrixDevice *device, MatrixOperationLook look, QWidget *parent)
    : MatrixOperationTab(device, std::move(look), parent),
      m_outputScroll(findChild<QScrollArea *>(QStringLiteral("outputScroll")))
{
    // The shared tab fits the chips to its own rule after every change it
    // makes; the cards are fitted again once it has.
    const auto refit = [this] { fitCards(); };
    connect(outputs(), &MatrixChipGrid::tapped, this, refit);
    connect(inputs(), &MatrixChipGrid::tapped, this, refit);
    connect(selectAllButton(), &QToolButton::clicked, this, refit);
    connect(disconnectButton(), &QToolButton::clicked, this, refit);
    if (device)
        connect(device, &DeviceObject::changed, this, refit);
    fitCards();
}

OperationTab::Fit OperationTab::fit(int count, int width, int height, int hGap, int vGap, int lines, int narrowest)
{
    if (count <= 0 || width <= 0)
        return {1, std::max(narrowest, 1), false};
    const PictureGridFit grid = fitPictureGrid(count, width, height, hGap, vGap, lines, narrowest);
    return {grid.columns, std::max(grid.cellWidth, 1), grid.allShown};
}

int OperationTab::narrowestCard() const
{
    int narrowest = kNarrowest;
    for (RoutingChip *chip : outputs()->chips())
        if (const QLayout *lines = chip->body()->layout())
            narrowest = std::max(narrowest, lines->minimumSize().width());
    return narrowest;
}

void OperationTab::resizeEvent(QResizeEvent *event)
{
    MatrixOperationTab::resizeEvent(event);
    fitCards();
}

bool OperationTab::eventFilter(QObject *watched, QEvent *event)
{
    const bool taken = MatrixOperationTab::eventFilter(watched, event);
    if (m_outputScroll && watched == m_outputScroll->viewport() && event->type() == QEvent::Resize)
        fitCards();
    return taken;
}

void OperationTab::fitCards()
{
    const QList<RoutingChip *> chips = outputs()->chips();
    if (m_fitting || !m_outputScroll || chips.isEmpty())
        return;
    QScopedValueRollback<bool> guard(m_fitting, true);
    // The gaps of the flowing rows, and the room kept for the scroll bar, as the shared tab has them.
    const QWidget *frame = window();
    const QSize windowSize = frame && frame != this ? frame->size() : QSize(1280, 800);
    const int hGap = std::max(1, windowSize.width() / 100);
    const int vGap = windowSize.height() / 100;
    const QWidget *viewport = m_outputScroll->viewport();
    const int width = viewport->width() - m_outputScroll->verticalScrollBar()->sizeHint().width();
    int lines = 0;
    for (RoutingChip *chip : chips)
        lines = std::max(lines, chip->body()->minimumSizeHint().height());
    const Fit fitted = fit(int(chips.size()), width, viewport->height(), hGap, vGap, lines, narrowestCard());
    // Chips that keep their own height still take up to twice it while
    // their rows leave room below them.
    const int rows = (int(chips.size()) + fitted.columns - 1) / fitted.columns;
    const int perRow = (viewport->height() - (rows - 1) * vGap) / rows;
    const int plain = fitted.filled ? pictureHeight(fitted.cardWidth) + lines : std::clamp(perRow, lines, 2 * lines);
    outputs()->setChipWidth(fitted.cardWidth);
    for (RoutingChip *chip : chips) {
        centreLines(chip);
        fitPreview(chip, fitted.cardWidth);
        chip->setFixedHeight(chip->hasPreview() ? pictureHeight(fitted.cardWidth) + lines : plain);
    }
    if (QLayout *flow = outputs()->layout())
        flow->invalidate();
    outputs()->updateGeometry();
}

} // namespace kelzo::kv719
