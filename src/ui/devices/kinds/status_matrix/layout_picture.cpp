/*
 * Turns a layout entry into a picture in two steps. arrangementOf picks rectangles in units of one
 * 16:9 screen from the entry's category and title and pairs them with the inputs of its pattern;
 * paint then scales them to the area and draws screens, labels, wall outlines and the mark of
 * flipped walls. The widget's paintEvent and the static render both go through paint, so an image
 * and the widget show the same picture.
 */
#include "ui/devices/kinds/status_matrix/layout_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kelzo::sxmatrix {

namespace {

// One screen (or multiview window) in cells of 16:9; `input` from 0, none for an output left alone.
struct Pane {
    // Position and size in units of one screen, not pixels.
    QRectF cell;
    // Counted from 1, as it is shown in the label.
    int output = 0;
    std::optional<int> input;
};

// `grid` is the extent of all panes in the same units, gaps included; paint uses it to scale and
// centre.
struct Arrangement {
    QSizeF grid;
    QList<Pane> panes;
    bool multiview = false;
};

// Indexed by input from 0, so a pane's input must stay within 0 to 3.
constexpr QRgb kInputColours[4] = {0xFF1E88E5, 0xFF43A047, 0xFFFB8C00, 0xFF8E24AA};

// Drops the four characters of the flipped prefix, so a flipped wall finds the same arrangement as
// its plain twin.
QString baseTitle(const LayoutEntry &entry)
{
    QString title = entry.title;
    if (title.startsWith(QLatin1String("(F) ")))
        title = title.mid(4);
    return title;
}

// Titles are compared exactly. One that matches nothing falls through to four equal windows for a
// multiview, or to two rows of two screens otherwise.
Arrangement arrangementOf(const LayoutEntry &entry)
{
    const auto inputs = patternInputs(entry.pattern);
    // The order of the rectangles is the order of the outputs: the first is output 1 with
    // inputs[0], the fourth output 4 with inputs[3].
    const auto panes = [&inputs](std::initializer_list<QRectF> cells) {
        QList<Pane> list;
        int o = 0;
        for (const QRectF &cell : cells) {
            list.append({cell, o + 1, inputs[o]});
            ++o;
        }
        return list;
    };
    const QString title = baseTitle(entry);
    if (entry.category == LayoutCategory::multiView) {
        // The one screen is cut into 3 by 3 units whatever the windows; four equal strips are 0.75
        // units each.
        Arrangement a{{3, 3}, {}, true};
        if (title == QLatin1String("3x2 L"))
            a.panes = panes({{0, 0, 2, 3}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}});
        else if (title == QLatin1String("2x3 U"))
            a.panes = panes({{0, 0, 3, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}});
        else if (title == QLatin1String("4x1"))
            a.panes = panes({{0, 0, 3, 0.75}, {0, 0.75, 3, 0.75}, {0, 1.5, 3, 0.75}, {0, 2.25, 3, 0.75}});
        else if (title == QLatin1String("1x4"))
            a.panes = panes({{0, 0, 0.75, 3}, {0.75, 0, 0.75, 3}, {1.5, 0, 0.75, 3}, {2.25, 0, 0.75, 3}});
        else
            a.panes = panes({{0, 0, 1.5, 1.5}, {1.5, 0, 1.5, 1.5}, {0, 1.5, 1.5, 1.5}, {1.5, 1.5, 1.5, 1.5}});
        // Without a pattern the windows show the inputs in order.
        for (int o = 0; o < a.panes.size(); ++o)
            if (entry.pattern.isEmpty())
                a.panes[o].input = o;
        return a;
    }
    // Separate groups stand 0.25 apart: in "1x2, 2x1" a pair two units wide, the gap and a column
    // of one make 3.25.
    if (entry.category == LayoutCategory::videoWall) {
        if (title == QLatin1String("1x2, 2x1"))
            return {{3.25, 2}, panes({{0, 0.5, 1, 1}, {1, 0.5, 1, 1}, {2.25, 0, 1, 1}, {2.25, 1, 1, 1}})};
        if (title == QLatin1String("3x1"))
            return {{2.25, 3}, panes({{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {1.25, 1, 1, 1}})};
        if (title == QLatin1String("1x3"))
            return {{4.25, 1}, panes({{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3.25, 0, 1, 1}})};
        if (title == QLatin1String("4x1"))
            return {{1, 4}, panes({{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}})};
        if (title == QLatin1String("1x4"))
            return {{4, 1}, panes({{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}})};
    }
    // Four screens in two rows; separate screens stand apart, walls touch.
    const qreal gap = entry.category == LayoutCategory::matrix ? 0.15 : 0.0;
    // With the gap of 0.15 the second column starts at 1.15 and the grid is 2.15 wide.
    return {{2 + gap, 2 + gap}, panes({{0, 0, 1, 1}, {1 + gap, 0, 1, 1}, {0, 1 + gap, 1, 1}, {1 + gap, 1 + gap, 1, 1}})};
}

// Never below 8 pixels, whatever `size` asks for. The font stays set on the painter; paint's save
// and restore undo it.
void drawLabel(QPainter &p, const QRectF &box, const QString &text, qreal size, Qt::Alignment where = Qt::AlignCenter)
{
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(std::max(8, int(size)));
    p.setFont(font);
    p.drawText(box, int(where), text);
}

} // namespace

LayoutPicture::LayoutPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("layoutPicture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Without an entry the widget paints nothing.
void LayoutPicture::setEntry(std::optional<LayoutEntry> entry)
{
    m_entry = std::move(entry);
    update();
}

QImage LayoutPicture::render(const LayoutEntry &entry, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), entry);
    return image;
}

// Draws into any painter and leaves its state as it was. An area with no room left inside the
// margins gets nothing.
void LayoutPicture::paint(QPainter &p, const QRectF &area, const LayoutEntry &entry)
{
    const Arrangement a = arrangementOf(entry);
    const bool flipped = isFlipped(entry);
    // The flipped walls keep a strip on the right for their mark.
    const qreal badge = std::max(8.0, std::min(area.width(), area.height()) * 0.07);
    // In an area of 320 by 180 the badge is 180 * 0.07 = 12.6, so a flipped wall gives up 35.2 on
    // the right instead of 6.
    const QRectF inner = area.adjusted(6, 6, flipped ? -(2 * badge + 10) : -6, -6);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    // Cells keep the screens' 16:9.
    const qreal unit = std::min(inner.width() / (a.grid.width() * 16), inner.height() / (a.grid.height() * 9));
    const QSizeF cell(16 * unit, 9 * unit);
    const QPointF origin(inner.center().x() - a.grid.width() * cell.width() / 2,
                         inner.center().y() - a.grid.height() * cell.height() / 2);
    const auto place = [&](const QRectF &c) {
        return QRectF(origin.x() + c.x() * cell.width(), origin.y() + c.y() * cell.height(), c.width() * cell.width(),
                      c.height() * cell.height());
    };
    const bool walls = entry.category == LayoutCategory::videoWall;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal label = std::min(cell.width(), cell.height()) * 0.28;
    // Where an output's name goes on a wall: the corner of its screen furthest from the wall's middle.
    const auto wallCorner = [&](const Pane &pane) {
        QRectF bounds;
        for (const Pane &other : a.panes)
            if (other.input == pane.input)
                bounds = bounds.isNull() ? place(other.cell) : bounds.united(place(other.cell));
        const QPointF away = place(pane.cell).center() - bounds.center();
        // The tolerance of one pixel absorbs rounding. In a row of three the names go top left,
        // top centre and top right; a screen alone on its input gets top centre.
        const Qt::Alignment across = away.x() < -1 ? Qt::AlignLeft : away.x() > 1 ? Qt::AlignRight : Qt::AlignHCenter;
        return across | (away.y() > 1 ? Qt::AlignBottom : Qt::AlignTop);
    };
    for (const Pane &pane : a.panes) {
        const QRectF box = place(pane.cell).adjusted(1.5, 1.5, -1.5, -1.5);
        const QColor fill = pane.input ? QColor(kInputColours[*pane.input]) : QColor(0xFF424242);
        p.setPen(QPen(QColor(0xFFE0E0E0), 1.5));
        // A factor of 100 leaves the colour as it is; wall screens become a little darker.
        p.setBrush(fill.darker(walls && pane.input ? 115 : 100));
        p.drawRect(box);
        if (flipped && pane.input) {
            // The hatching is translucent and drawn as a second rectangle, so the input's colour
            // stays visible under it.
            p.setBrush(QBrush(QColor(255, 255, 255, 70), Qt::BDiagPattern));
            p.drawRect(box);
        }
        p.setPen(QColor(Qt::white));
        if (walls && pane.input) {
            // Too small to read beside the wall's input: left out.
            if (label * 0.55 >= 7)
                drawLabel(p, box.adjusted(4, 2, -4, -2), QStringLiteral("Out %1").arg(pane.output), label * 0.55, wallCorner(pane));
        } else {
            drawLabel(p, box, pane.input ? QStringLiteral("In %1").arg(*pane.input + 1) : QStringLiteral("Out %1").arg(pane.output),
                      label * (a.multiview ? 0.8 : 1.0));
        }
    }
    // A wall: the screens of one input outlined as one, the input named once in its middle.
    if (walls) {
        // Runs after the panes so that outline and name lie on top of them. The outline is the
        // bounding box of an input's screens; a pane without an input equals no number here and is
        // passed over.
        for (int input = 0; input < 4; ++input) {
            QRectF bounds;
            for (const Pane &pane : a.panes)
                if (pane.input == input)
                    bounds = bounds.isNull() ? place(pane.cell) : bounds.united(place(pane.cell));
            if (bounds.isNull())
                continue;
            p.setPen(QPen(QColor(Qt::white), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5));
            drawLabel(p, bounds, QStringLiteral("In %1").arg(input + 1), label * 1.3);
        }
    }
    if (a.multiview) {
        p.setPen(QPen(QColor(Qt::white), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(place(QRectF(QPointF(0, 0), a.grid)).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    // The flipped walls: a mirror mark in the corner.
    if (flipped) {
        // Fits the strip kept free above: 4 from the right edge, which leaves 6 to the picture's
        // inner area.
        const QRectF mark(area.right() - 2 * badge - 4, area.top() + 4, 2 * badge, 2 * badge);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFFD32F2F));
        p.drawEllipse(mark);
        p.setPen(QColor(Qt::white));
        drawLabel(p, mark, QStringLiteral("F"), badge * 1.1);
    }
    p.restore();
}

void LayoutPicture::paintEvent(QPaintEvent *)
{
    if (!m_entry)
        return;
    QPainter painter(this);
    paint(painter, QRectF(rect()), *m_entry);
}

} // namespace kelzo::sxmatrix
