/*
 * Draws the library table and turns mouse and keyboard input into taps, ticks and sorting. The
 * delegate reads cells through the model's roles; ticks go back through setData, taps leave as
 * rowTapped with the entry's hash, and header clicks are handed to the filter model. Pick mode
 * changes how input is read here: a click on the check box taps the row, and Space no longer
 * ticks. Column widths are worked out again from the viewport at each resize.
 */
#include "ui/media/media_table_view.h"

#include "ui/base/theme.h"
#include "ui/media/media_filter_model.h"
#include "ui/media/media_table_model.h"
#include "ui/widgets/material_icon.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace kelzo::media {

void MediaRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ColorScheme c = colorScheme();
    painter->save();
    // At most one background is painted, in the order detail, ticked, hovered; a ticked row that
    // is also open in the detail pane shows the detail tint.
    if (index.data(MediaTableModel::DetailRole).toBool()) {
        QColor tint = c.primary;
        tint.setAlphaF(0.35);
        painter->fillRect(option.rect, tint);
    } else if (index.data(MediaTableModel::TickedRole).toBool()) {
        painter->fillRect(option.rect, c.primaryContainer.lighter(160));
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(option.rect, c.surfaceContainer);
    }
    painter->restore();

    if (index.column() == MediaTableModel::CheckColumn) {
        // The box itself is left to the style, without the selected and hover states, which could
        // make it paint its own highlight over the tint above. When the model withholds
        // ItemIsUserCheckable, the box is drawn disabled.
        QStyleOptionViewItem box = option;
        box.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            box.state &= ~QStyle::State_Enabled;
        QStyledItemDelegate::paint(painter, box, index);
        return;
    }
    if (index.column() != MediaTableModel::TitleColumn) {
        // Plain text, drawn directly: the style's item drawing costs more than the whole row.
        const QRect text = option.rect.adjusted(6, 0, -6, 0);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(c.onSurface);
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        painter->drawText(text, align,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }

    painter->save();
    // The + 1 makes up for QRect::center() rounding down. In a cell 40 high starting at y 0 the
    // center is 19, so the box starts at 19 - 11 + 1 = 9 and leaves 9 pixels above and below its
    // 22.
    const QRect box(option.rect.left() + 4, option.rect.center().y() - kThumbSide / 2 + 1, kThumbSide, kThumbSide);
    const QVariant thumb = index.data(MediaTableModel::ThumbnailRole);
    // A thumbnail still loading gives an invalid variant and an entry without a picture gives a
    // null image; both end up null here and get the placeholder.
    const QImage image = thumb.value<QImage>();
    if (!image.isNull()) {
        // Drawn to cover the square box: its middle square.
        const int side = qMin(image.width(), image.height());
        // A 60×40 image gives a side of 40 and a source starting at x 10, y 0, so 10 columns are
        // cut from each side and nothing is stretched.
        const QRect source((image.width() - side) / 2, (image.height() - side) / 2, side, side);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(box), image, QRectF(source));
    } else {
        painter->drawPixmap(box.center() - QPoint(8, 8), noPicture(painter->device()->devicePixelRatioF()));
    }
    const QRect text = option.rect.adjusted(4 + kThumbSide + 8, 0, -4, 0);
    painter->setFont(option.font);
    painter->setPen(c.onSurface);
    painter->drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter),
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

QPixmap MediaRowDelegate::noPicture(qreal ratio) const
{
    // A window moved to a screen with another pixel ratio needs a new pixmap, or the icon would be
    // drawn scaled.
    if (m_noPicture.isNull() || !qFuzzyCompare(m_noPicture.devicePixelRatio(), ratio))
        m_noPicture = materialIconPixmap(QStringLiteral("broken_image"), 18, QColor(0x9E, 0x9E, 0x9E), ratio);
    return m_noPicture;
}

MediaTableView::MediaTableView(MediaFilterModel *rows, QWidget *parent) : QTableView(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("mediaTable"));
    // The model comes before the column set-up below, since the header has no sections to
    // configure until a model supplies the columns.
    setModel(rows);
    setItemDelegate(new MediaRowDelegate(this));
    // Without selection a click or arrow key still moves the current index, which is what
    // keyPressEvent acts on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    // No cell opens an editor. The check box can still be toggled with the mouse, because the
    // delegate handles that event itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView *header = horizontalHeader();
    header->setObjectName(QStringLiteral("mediaHeader"));
    header->setFixedHeight(32);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(24);
    // The title takes whatever width is left over; the fixed sections keep the sizes that
    // fitColumns gives them.
    for (int column = 0; column < MediaTableModel::ColumnCount; ++column)
        header->setSectionResizeMode(column, column == MediaTableModel::TitleColumn ? QHeaderView::Stretch : QHeaderView::Fixed);
    fitColumns();
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { m_rows->headerClicked(column); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // In browse mode the check box cell ticks; every other cell taps the row.
        if (!index.isValid() || (!m_pickMode && index.column() == MediaTableModel::CheckColumn))
            return;
        Q_EMIT rowTapped(index.data(MediaTableModel::ShaRole).toString());
    });
}

void MediaTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void MediaTableView::fitColumns()
{
    // The title keeps room to be read: in a narrow table the type and then
    // the source give way (the detail pane shows both).
    const int width = viewport()->width();
    const bool roomy = width >= 760;
    // One width for each Column in enum order; the title's 0 is a filler that the loop skips. At a
    // viewport width of 600 the fixed columns take 40 + 64 + 64 + 88 + 44 + 96 = 396, leaving 204
    // for the title. At 540 the type is hidden and the title gets 208.
    const int widths[] = {40, 0, roomy ? 88 : 64, roomy ? 76 : 64, roomy ? 104 : 88, roomy ? 56 : 44, roomy ? 104 : 96};
    QHeaderView *header = horizontalHeader();
    for (int column = 0; column < MediaTableModel::ColumnCount; ++column)
        if (column != MediaTableModel::TitleColumn)
            header->resizeSection(column, widths[column]);
    setColumnHidden(MediaTableModel::TypeColumn, width < 560);
    setColumnHidden(MediaTableModel::SourceColumn, width < 520);
}

void MediaTableView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // Keys with a modifier, or pressed while there is no current cell, go on to the base class, as
    // do the keys not handled here.
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            Q_EMIT rowTapped(current.data(MediaTableModel::ShaRole).toString());
            return;
        }
        if (event->key() == Qt::Key_Space && !m_pickMode) {
            // The current cell may be in another column, but only the check column accepts a tick,
            // so the change is aimed at that cell of the same row.
            const QModelIndex box = current.siblingAtColumn(MediaTableModel::CheckColumn);
            const bool ticked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
            model()->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace kelzo::media
