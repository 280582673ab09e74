/*
 * Keeps one row per macro step and turns what the user does on a row into a signal with the row's
 * index; the step list itself is not changed here. showSteps discards the rows and builds them
 * anew, so an index captured by a connection holds until the next rebuild, and the owner has to
 * call it again once the steps differ. fitItems then sizes rows and list to each other.
 */
#include "ui/layout/macros/macro_editor_step_tiles.h"

#include "core/layout/macros/macro_step_list.h"
#include "core/layout/macros/macro_step_titles.h"
#include "ui/base/theme.h"
#include "ui/layout/macros/macro_step_tile.h"

#include <QResizeEvent>

namespace kelzo::layout {

namespace {

// The gap between two tiles. Half of it is set as the list's spacing, since that lies on both
// sides of a row: 3 below one and 3 above the next make 6.
constexpr int kTileSpacing = 6;

} // namespace

MacroEditorStepTiles::MacroEditorStepTiles(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("stepTiles"));
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSpacing(kTileSpacing / 2);
    setFocusPolicy(Qt::NoFocus);
    setTransparent(this);
    // The model reports the target row as it was before the move: dragging the first of three
    // tiles to the end gives start 0 and row 3, not 2.
    connect(model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) { emit stepMoved(start, row); });
}

void MacroEditorStepTiles::showSteps(const MacroStepList &list, const MacroStepTitles &titles)
{
    clear();
    for (int index = 0; index < list.steps.size(); ++index) {
        const MacroStep &step = list.steps.at(index);
        auto *item = new QListWidgetItem(this);
        // Without ItemIsDropEnabled a drop lands between rows; on a row that accepted drops it
        // could replace that row.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        const MacroStepKind kind = macroStepKind(step);
        if (kind == MacroStepKind::forLoop && m_loopBlock && !m_body) {
            setItemWidget(item, m_loopBlock(index));
            continue;
        }
        const QString title = m_body ? titles.bodyTileTitle(step) : titles.title(step);
        auto *tile = new MacroStepTile(MacroStepTitles::iconName(kind), title, m_body ? QString() : titles.subtitle(step),
                                       !m_body && list.selectedStepIndex == index);
        if (!m_body)
            connect(tile, &MacroStepTile::tapped, this, [this, index] { emit selectRequested(index); });
        connect(tile, &MacroStepTile::duplicateRequested, this, [this, index] { emit duplicateRequested(index); });
        connect(tile, &MacroStepTile::editRequested, this, [this, index] { emit editRequested(index); });
        connect(tile, &MacroStepTile::removeRequested, this, [this, index] { emit removeRequested(index); });
        setItemWidget(item, tile);
    }
    fitItems();
}

MacroStepTile *MacroEditorStepTiles::tile(int index) const
{
    QListWidgetItem *entry = item(index);
    return entry ? qobject_cast<MacroStepTile *>(itemWidget(entry)) : nullptr;
}

QWidget *MacroEditorStepTiles::rowWidget(int index) const
{
    QListWidgetItem *entry = item(index);
    return entry ? itemWidget(entry) : nullptr;
}

void MacroEditorStepTiles::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    fitItems();
}

void MacroEditorStepTiles::fitItems()
{
    // Tiles take the list's width; the list takes the tiles' height, so the
    // page scrolls rather than the list.
    int height = 0;
    // Spacing is taken off both sides here and added twice per row below: with a spacing of 3, two
    // tiles 40 high make 2 * (40 + 6) = 92.
    const int width = qMax(0, viewport()->width() - 2 * spacing());
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *entry = item(row);
        QWidget *widget = itemWidget(entry);
        const int tileHeight = widget ? widget->sizeHint().height() : 40;
        entry->setSizeHint(QSize(width, tileHeight));
        height += tileHeight + 2 * spacing();
    }
    setFixedHeight(height + 2 * frameWidth());
}

} // namespace kelzo::layout
