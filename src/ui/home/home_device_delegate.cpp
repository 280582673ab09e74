/*
 * Measures, paints and answers tooltips for the rows of the home device list. parts() is the
 * single source of the row's geometry: sizeHint, paint and helpEvent all call it with the same
 * edit mode, so what is measured, drawn and hit agrees. Text goes through wrappedLines both when
 * measured and when drawn, and sizeHint adds up the same gaps that paint steps over; a change to
 * one needs the same change in the other. Rows without a product get no height and are not
 * painted. Product pictures are made on first use and kept in m_pictures.
 */
#include "ui/home/home_device_delegate.h"

#include "core/data/product_item.h"
#include "platform/app_paths.h"
#include "ui/base/control_pages.h"
#include "ui/base/theme.h"
#include "ui/home/home_device_model.h"
#include "ui/home/home_device_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/product_list_tile.h"

#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

namespace kelzo {

namespace {

constexpr int kSideMargin = 16;
constexpr int kRowGap = 8;
constexpr int kHandleWidth = 32;
constexpr int kPictureWidth = 80;
constexpr int kTrailingWidth = 64;
constexpr int kSpacing = 8;
constexpr int kTextPadding = 6;
constexpr int kLineGap = 2;
// Limits each text of a row both in measuring and in drawing.
constexpr int kMaxLines = 2;

struct RowFonts {
    QFont caption, address, tag, note;
};

RowFonts rowFonts(const QFont &base)
{
    // The address keeps the view's own font size; the other three get a fixed pixel size.
    RowFonts f{base, base, base, base};
    f.caption.setPixelSize(TextSizes::bodySmall);
    f.tag.setPixelSize(TextSizes::titleMedium);
    f.note.setPixelSize(TextSizes::bodySmall);
    return f;
}

// The text broken into at most `maxLines` lines of `width`, the last one
// shortened with an ellipsis when more text follows.
QStringList wrappedLines(const QFont &font, const QString &text, int width, int maxLines)
{
    // Empty text and a width of zero or less also give one entry, so a blank address still takes a
    // line's height and very narrow rows need no layout.
    const QFontMetrics metrics(font);
    // No glyph is wider than the font's widest: a short text fits unmeasured.
    if (text.isEmpty() || width <= 0 || qsizetype(metrics.maxWidth()) * text.size() <= width
        || metrics.horizontalAdvance(text) <= width)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = lines.size() == maxLines - 1;
        const int end = line.textStart() + line.textLength();
        // The last line is elided from all the text still left, not just from its own part, so the
        // ellipsis shows that more follows. simplified() turns line breaks into spaces to keep it
        // on one line.
        if (last && end < text.size())
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        else
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{text} : lines;
}

int linesHeight(const QFont &font, const QString &text, int width)
{
    // Has to count lines with the same limit as drawLines, or rows would be too short or too tall
    // for their text.
    return int(wrappedLines(font, text, width, kMaxLines).size()) * QFontMetrics(font).lineSpacing();
}

// Draws the lines from the top of `box`; gives the height drawn.
int drawLines(QPainter *painter, const QRect &box, const QFont &font, const QColor &color, const QString &text,
              Qt::Alignment horizontal)
{
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(color);
    int y = box.top();
    // Only the box's width limits the text; its height is neither checked nor clipped, so the row
    // must have been sized for these lines.
    for (const QString &line : wrappedLines(font, text, box.width(), kMaxLines)) {
        painter->drawText(QRect(box.left(), y, box.width(), metrics.lineSpacing()), int(horizontal | Qt::AlignVCenter), line);
        y += metrics.lineSpacing();
    }
    return y - box.top();
}

struct TextBoxes {
    QRect model, address;
    int firstLineHeight = 0;
};

TextBoxes firstLine(const QRect &text)
{
    TextBoxes boxes;
    // The model name gets three fifths of the width left after the gap: of 408 px, 240 go to the
    // name, 8 to the gap and 160 to the address.
    const int modelWidth = (text.width() - kSpacing) * 3 / 5;
    boxes.model = QRect(text.left(), text.top(), modelWidth, text.height());
    boxes.address = QRect(text.left() + modelWidth + kSpacing, text.top(), text.width() - modelWidth - kSpacing, text.height());
    return boxes;
}

} // namespace

HomeDeviceDelegate::HomeDeviceDelegate(const AppPaths &paths, QObject *parent) : QStyledItemDelegate(parent), m_paths(paths)
{
}

HomeDeviceDelegate::Parts HomeDeviceDelegate::parts(const QRect &itemRect, bool editMode)
{
    const int columnWidth = qMin(kColumnMaxWidth, itemRect.width());
    // In a view 1200 px wide the column starts at 100 and is 1000 wide; a view narrower than the
    // maximum is filled.
    const QRect column(itemRect.left() + (itemRect.width() - columnWidth) / 2, itemRect.top(), columnWidth, itemRect.height());
    // Half the gap goes above and half below, so neighbouring cards lie 8 px apart.
    QRect inner = column.adjusted(kSideMargin, kRowGap / 2, -kSideMargin, -kRowGap / 2);
    Parts p;
    if (editMode) {
        p.handle = QRect(inner.left(), inner.top(), kHandleWidth, inner.height());
        // QRect::right() is the last pixel inside, hence the + 1 here and below. The card itself
        // gets narrower in the edit mode, and the picture and text move right with it.
        inner.setLeft(p.handle.right() + 1 + kSpacing / 2);
    }
    p.card = inner;
    p.picture = QRect(inner.left(), inner.top(), kPictureWidth, inner.height());
    p.trailing = QRect(inner.right() + 1 - kTrailingWidth, inner.top(), kTrailingWidth, inner.height());
    // With a 1000 px column starting at 100 and no handle, the picture ends at 195, the trailing
    // part starts at 1020 and the text gets 808 px from 204. In a 150 px row the sum is -42, which
    // becomes 0.
    p.text = QRect(p.picture.right() + 1 + kSpacing, inner.top() + kTextPadding,
                   qMax(0, p.trailing.left() - kSpacing - p.picture.right() - 1 - kSpacing), inner.height() - 2 * kTextPadding);
    return p;
}

QSize HomeDeviceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row stays in the model but takes no space; paint skips it by the same test.
    if (!index.data(HomeDeviceModel::HasProductRole).toBool())
        return QSize(0, 0);
    const auto *area = qobject_cast<const QAbstractScrollArea *>(option.widget);
    // The row's width comes from the viewport when there is one, since wrapping, and with it the
    // height, depends on that width.
    const int width = area ? area->viewport()->width() : option.rect.width();
    // Only the widths of these parts are used, so the height of 1000 has no effect.
    const Parts p = parts(QRect(0, 0, width, 1000), m_editMode);
    const RowFonts fonts = rowFonts(option.font);
    const TextBoxes first = firstLine(p.text);
    // With a 20 px first line and a 22 px tag the sum is 6 + 20 + 2 + 22 + 6 = 56, which the
    // minimum raises to 64, and the row becomes 72. If the address wraps to 40 px, the sum is 76
    // and the row 84.
    int height = kTextPadding
                 + qMax(linesHeight(fonts.caption, index.data(HomeDeviceModel::ModelNameRole).toString(), first.model.width()),
                        linesHeight(fonts.address, index.data(HomeDeviceModel::AddressRole).toString(), first.address.width()))
                 + kLineGap + linesHeight(fonts.tag, index.data(Qt::DisplayRole).toString(), p.text.width());
    if (index.data(HomeDeviceModel::NoControlPageRole).toBool())
        height += kLineGap + linesHeight(fonts.note, kNoControlPageText, p.text.width());
    height += kTextPadding;
    return QSize(width, qMax(kMinRowHeight, height) + kRowGap);
}

void HomeDeviceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.data(HomeDeviceModel::HasProductRole).toBool())
        return;
    // Runs in the middle of painting and again at every repaint of the row, so the callback must
    // bear repetition.
    if (m_rowDrawn)
        m_rowDrawn(index.row());
    const ColorScheme c = colorScheme();
    const Parts p = parts(option.rect, m_editMode);
    const RowFonts fonts = rowFonts(option.font);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor fill = c.primaryContainer;
    // Selection wins over hovering when both apply.
    if (option.state & QStyle::State_Selected)
        fill = fill.lighter(170);
    else if (option.state & QStyle::State_MouseOver)
        fill = fill.lighter(135);
    QPainterPath card;
    card.addRoundedRect(QRectF(p.card), 10, 10);
    painter->fillPath(card, fill);
    const auto *view = qobject_cast<const HomeDeviceView *>(option.widget);
    // The ring needs more than the focus state: the view must also report keyboard focus. It lies
    // 1 px outside the card, inside the row gap, with the radius enlarged to match.
    if ((option.state & QStyle::State_HasFocus) && view && view->hasFocus() && view->keyboardFocus()) {
        painter->setPen(QPen(c.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(p.card).adjusted(-1, -1, 1, 1), 11, 11);
    }

    if (m_editMode)
        painter->drawPixmap(p.handle.center() - QPoint(14, 14),
                            materialIconPixmap(QStringLiteral("drag_indicator"), 28, QColor(255, 255, 255, 204)));

    const QPixmap shot = picture(index);
    // The clip crops a picture wider than its box to the middle; the inner restore lifts it before
    // the mark and the texts are drawn.
    painter->save();
    painter->setClipRect(p.picture);
    painter->drawPixmap(p.picture.left() + (p.picture.width() - shot.width()) / 2,
                        p.picture.top() + (p.picture.height() - shot.height()) / 2, shot);
    painter->restore();
    if (index.data(HomeDeviceModel::OnlineRole).toBool())
        painter->drawPixmap(p.picture.left(), p.picture.bottom() + 1 - 20,
                            materialIconPixmap(QStringLiteral("link"), 20, QColor(0x4C, 0xAF, 0x50)));

    const TextBoxes first = firstLine(p.text);
    const int modelHeight = drawLines(painter, first.model, fonts.caption, QColor(255, 255, 255, 204),
                                      index.data(HomeDeviceModel::ModelNameRole).toString(), Qt::AlignLeft);
    const int addressHeight = drawLines(painter, first.address, fonts.address, c.onPrimaryContainer,
                                        index.data(HomeDeviceModel::AddressRole).toString(), Qt::AlignRight);
    QRect below = p.text;
    // The tag starts under the taller half of the first line, and the note under the lines the tag
    // really used, as sizeHint assumed.
    below.setTop(p.text.top() + qMax(modelHeight, addressHeight) + kLineGap);
    below.setTop(below.top() + drawLines(painter, below, fonts.tag, c.onPrimaryContainer,
                                         index.data(Qt::DisplayRole).toString(), Qt::AlignLeft)
                 + kLineGap);
    if (index.data(HomeDeviceModel::NoControlPageRole).toBool())
        drawLines(painter, below, fonts.note, c.tertiary, kNoControlPageText, Qt::AlignLeft);

    painter->drawPixmap(p.trailing.center() - QPoint(12, 12),
                        materialIconPixmap(QStringLiteral("edit_note"), 24, QColor(255, 255, 255, 204)));
    painter->restore();
}

bool HomeDeviceDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.data(HomeDeviceModel::HasProductRole).toBool()) {
        const Parts p = parts(option.rect, m_editMode);
        if (p.trailing.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Edit device"), view);
            return true;
        }
        if (m_editMode && p.handle.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Drag to reorder"), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QPixmap HomeDeviceDelegate::picture(const QModelIndex &index) const
{
    const ProductItem product = index.data(HomeDeviceModel::ProductRole).value<ProductItem>();
    // Products with equal image and category share one pixmap, kept as long as the delegate. A
    // picture that came to depend on another field would need that field in the key.
    const QString key = product.image + QLatin1Char('|') + product.category;
    auto found = m_pictures.constFind(key);
    if (found != m_pictures.cend())
        return *found;
    const QPixmap made = productRowPicture(m_paths, product, kMinRowHeight);
    m_pictures.insert(key, made);
    return made;
}

} // namespace kelzo
