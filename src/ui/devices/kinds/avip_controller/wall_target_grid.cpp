/*
 * Draws a wall and its decoders as tappable cells and turns taps into a list of routing targets.
 * The cells hold no selection of their own: while painting they ask the grid, which looks into the
 * target list it shares with its owner through a shared pointer. A tap goes from the cell to
 * tapWholeWall or tapDecoder, which rewrites that list in place, asks for a repaint and then emits
 * targetsChanged, so a listener already reads the new choice. A change made to the list elsewhere
 * needs a repaint of its own.
 */
#include "ui/devices/kinds/avip_controller/wall_target_grid.h"
#include "ui/widgets/device_text.h"

#include "ui/base/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kelzo::avip {

namespace {

const QColor kWallTargetSelected(0x45, 0x5A, 0x64);
const QColor kWallSketchScreen(0x21, 0x96, 0xF3);

} // namespace

// One tappable cell: the whole wall, a decoder, or the marker of a cell without one.
class WallTargetGrid::Cell : public QWidget
{
public:
    enum class Kind { wholeWall, decoder, empty };

    Cell(Kind kind, QString name, WallTargetGrid *grid) : QWidget(grid), m_kind(kind), m_name(std::move(name)), m_grid(grid)
    {
        if (kind != Kind::empty)
            setCursor(Qt::PointingHandCursor);
        setMinimumSize(24, 16);
        setToolTip(plainToolTip(m_name));
    }
    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme();
        // The inset keeps the pen inside the cell and parts neighbours, since the grid lays them
        // out without spacing.
        QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
        if (m_kind != Kind::wholeWall) {
            // A decoder's screen keeps its 16:9 shape in its cell.
            const QSizeF screen = QSizeF(16, 9).scaled(box.size(), Qt::KeepAspectRatio);
            // Centred in the cell: a box of 160 by 120 gives a screen of 160 by 90, with 15 free
            // above and below.
            box = QRectF(box.center() - QPointF(screen.width() / 2, screen.height() / 2), screen);
        }
        if (m_kind == Kind::empty) {
            painter.setPen(QPen(kWallTargetSelected, 2));
            painter.drawRect(box);
            painter.drawLine(box.topLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomLeft());
            return;
        }
        const bool selected = m_grid->isSelected(m_kind == Kind::wholeWall ? m_grid->m_picture.wallName : m_name);
        painter.setPen(QPen(scheme.primary, 1));
        painter.setBrush(selected ? kWallTargetSelected : scheme.surface);
        painter.drawRoundedRect(box, 4, 4);
        QFont font = painter.font();
        painter.setPen(scheme.onSurface);
        if (m_kind == Kind::decoder) {
            // The name is scaled down until it fits.
            int size = TextSizes::bodyMedium;
            font.setPixelSize(size);
            // Stops at 7 pixels; a name still too wide is then elided. The 6 taken off the width
            // is the padding of 3 on either side.
            while (size > 7 && QFontMetrics(font).horizontalAdvance(m_name) > box.width() - 6)
                font.setPixelSize(--size);
            painter.setFont(font);
            painter.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignCenter,
                             QFontMetrics(font).elidedText(m_name, Qt::ElideRight, int(box.width()) - 6));
            return;
        }
        // The sketch of the wall's screens on the left, its name on the right.
        const WallPicture &picture = m_grid->m_picture;
        const QRectF left(box.left() + 6, box.top() + 6, box.width() / 2 - 12, box.height() - 12);
        // A wall without rows shows its name alone; the check also keeps the division below from a
        // zero.
        if (picture.sketchRows > 0) {
            const int columns = std::max(1, picture.sketchColumns);
            const qreal lineHeight = left.height() / picture.sketchRows;
            // The smaller of the column's share and the width at which a 16:9 screen fills the
            // line, with 4 for the gaps. Two rows of three in 120 by 40: lines of 20, a share of
            // 40, but 16 * 16 / 9 + 4 = 32.4 wins, so the screens are 28.4 by 16.
            const qreal cellWidth = std::min(left.width() / columns, (lineHeight - 4) * 16 / 9 + 4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kWallSketchScreen);
            for (int row = 0; row < picture.sketchRows; ++row)
                for (int column = 0; column < columns; ++column)
                    painter.drawRect(QRectF(left.left() + column * cellWidth + 2, left.top() + row * lineHeight + 2,
                                            cellWidth - 4, std::min(lineHeight - 4, (cellWidth - 4) * 9 / 16)));
        }
        font.setBold(true);
        font.setPixelSize(TextSizes::titleSmall);
        painter.setFont(font);
        painter.setPen(scheme.onSurface);
        const QRectF right(box.center().x(), box.top() + 4, box.width() / 2 - 6, box.height() - 8);
        painter.drawText(right, Qt::AlignCenter | Qt::TextWordWrap, picture.displayName);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the cell calls the tap off. A marker cell passes this check but
        // matches neither branch below.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        if (m_kind == Kind::wholeWall)
            m_grid->tapWholeWall();
        else if (m_kind == Kind::decoder)
            m_grid->tapDecoder(m_name);
    }

private:
    Kind m_kind;
    QString m_name;
    WallTargetGrid *m_grid;
};

WallPicture wallPictureOf(const ControllerState &state, const Wall &wall, const QString &wallName, const QString &displayName,
                          const std::function<QString(const Decoder &)> &nameOf)
{
    WallPicture picture;
    picture.wallName = wallName;
    picture.displayName = displayName;
    picture.sketchRows = int(wall.rows.size());
    // The first row sets the width of the sketch; a missing or empty one counts as a single
    // column.
    picture.sketchColumns = wall.rows.isEmpty() || wall.rows.first().isEmpty() ? 1 : int(wall.rows.first().size());
    for (const QStringList &cells : wall.rows) {
        QStringList names;
        // An unresolved cell adds no entry, so later names move left: A, unknown, C becomes A, C.
        for (const QString &cell : cells)
            if (const Decoder *decoder = state.decoderNamed(cell))
                names << nameOf(*decoder);
        picture.decoders << names;
    }
    return picture;
}

// `targets` must point to a list, as painting and taps dereference it unchecked. The list is drawn
// as it comes, so the initial choice is up to the caller.
WallTargetGrid::WallTargetGrid(WallPicture picture, std::shared_ptr<WallTargets> targets, QWidget *parent)
    : QWidget(parent), m_picture(std::move(picture)), m_targets(std::move(targets))
{
    setObjectName(QStringLiteral("wallTargetGrid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(QStringLiteral("Output Selection"), this);
    setTextRole(heading, TextRole::strong);
    column->addWidget(heading);
    auto *wall = new Cell(Cell::Kind::wholeWall, m_picture.wallName, this);
    wall->setObjectName(QStringLiteral("wholeWallCard"));
    wall->setMaximumHeight(80);
    wall->setMinimumHeight(48);
    m_wallCard = wall;
    column->addWidget(wall, 1);
    column->addSpacing(8);
    auto *cells = new QGridLayout();
    cells->setSpacing(0);
    const int columns = m_picture.decoders.isEmpty() ? 1 : std::max<int>(1, int(m_picture.decoders.first().size()));
    for (int row = 0; row < m_picture.decoders.size(); ++row) {
        for (int c = 0; c < columns; ++c) {
            // The first row sets the columns; value() gives an empty name past the end of a
            // shorter row, which becomes a marker cell.
            const QString name = m_picture.decoders[row].value(c);
            auto *cell = new Cell(name.isEmpty() ? Cell::Kind::empty : Cell::Kind::decoder, name, this);
            if (!name.isEmpty())
                cell->setObjectName(QStringLiteral("decoderCell"));
            m_cells << cell;
            cells->addWidget(cell, row, c);
            cells->setRowStretch(row, 1);
        }
    }
    column->addLayout(cells, 3);
}

// The first decoder cell of that name, or null. Marker cells are passed over, so an empty name
// does not find one.
QWidget *WallTargetGrid::decoderCell(const QString &name) const
{
    for (Cell *cell : m_cells)
        if (cell->kind() == Cell::Kind::decoder && cell->name() == name)
            return cell;
    return nullptr;
}

bool WallTargetGrid::isSelected(const QString &name) const
{
    return std::any_of(m_targets->cbegin(), m_targets->cend(), [&](const WallTarget &target) { return target.name == name; });
}

// Replaces whatever was chosen, and emits the signal even when the whole wall was chosen already.
void WallTargetGrid::tapWholeWall()
{
    *m_targets = {WallTarget{m_picture.wallName, true}};
    update();
    for (Cell *cell : m_cells)
        cell->update();
    m_wallCard->update();
    Q_EMIT targetsChanged();
}

// The wall and single decoders exclude each other. From the whole wall, tapping A gives A, then B
// gives A and B, A again leaves B, and B again brings back the whole wall.
void WallTargetGrid::tapDecoder(const QString &name)
{
    WallTargets &targets = *m_targets;
    if (std::any_of(targets.cbegin(), targets.cend(), [](const WallTarget &target) { return target.wholeWall; })) {
        targets = {WallTarget{name, false}};
    } else if (isSelected(name)) {
        targets.removeIf([&](const WallTarget &target) { return target.name == name && !target.wholeWall; });
    } else {
        targets.append(WallTarget{name, false});
    }
    // Taking away the last decoder falls back to the whole wall. This comes before the repaint and
    // the signal, so neither meets an empty list.
    if (targets.isEmpty())
        targets.append(WallTarget{m_picture.wallName, true});
    for (Cell *cell : m_cells)
        cell->update();
    m_wallCard->update();
    Q_EMIT targetsChanged();
}

} // namespace kelzo::avip
