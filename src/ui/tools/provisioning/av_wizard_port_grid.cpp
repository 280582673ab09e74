/*
 * Draws the port cells, turns mouse and key input into taps and detail requests, and lays the
 * cells out in rows. The grid owns its cells as child widgets and reuses them by position,
 * forwarding their signals with the port number. Column count, gap and aspect follow the window's
 * size, while cell sizes follow the grid's own width, so heightForWidth and place must use the
 * same arithmetic. A cell's look is its only display state, and each change of it schedules a
 * repaint.
 */
#include "ui/tools/provisioning/av_wizard_port_grid.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/widgets/material_icon.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelzo::provisioning {

namespace {

using Kind = AvWizardPortCellLook::Kind;

struct Paint {
    QColor fill;
    QColor ink;
    QString icon;
};

Paint paintFor(Kind kind)
{
    const ColorScheme c = colorScheme();
    switch (kind) {
    case Kind::selected: {
        QColor fill = c.primary;
        fill.setAlphaF(0.28);
        return {fill, c.primary, QStringLiteral("check_box")};
    }
    case Kind::unselected:
        return {c.surfaceContainer, c.onSurfaceVariant, QStringLiteral("check_box_outline_blank")};
    case Kind::locked:
        return {QColor(0xFF5D4300u), QColor(0xFFFFC107u), QStringLiteral("lock")};
    case Kind::encoder:
        return {QColor(0xFF0D3C61u), QColor(0xFF64B5F6u), QStringLiteral("upload")};
    case Kind::decoder:
        return {QColor(0xFF004D40u), QColor(0xFF4DB6ACu), QStringLiteral("download")};
    case Kind::skip:
        // Leaves the switch for the shared return below, which also gives a value outside the enum
        // a defined look.
        break;
    }
    return {QColor(0xFF2A2A2Au), QColor(0xFF9E9E9Eu), QStringLiteral("remove")};
}

} // namespace

AvWizardPortCell::AvWizardPortCell(const AvWizardPortCellLook &look, bool compact, QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_hold.setSingleShot(true);
    m_hold.setInterval(kLongPress_ms);
    // Fires while the button is still held; the flag tells the coming release that this press has
    // been used up.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_longPressFired = true;
        Q_EMIT longPressed(m_look.port);
    });
    setLook(look, compact);
}

void AvWizardPortCell::setLook(const AvWizardPortCellLook &look, bool compact)
{
    m_look = look;
    m_compact = compact;
    // The name follows the port, not the position, so it changes when the grid gives a reused cell
    // another port.
    setObjectName(QStringLiteral("port%1").arg(look.port));
    setAccessibleName(QStringLiteral("Port %1").arg(look.port));
    update();
}

void AvWizardPortCell::paintEvent(QPaintEvent *)
{
    const Paint look = paintFor(m_look.kind);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the one-pixel outline on pixel centres and keeps it inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(hasFocus() ? QPen(colorScheme().primary, 2) : QPen(look.ink.darker(160), 1));
    p.setBrush(look.fill);
    // Icon, number and optional label are stacked and centred as one block. For a roomy cell 100
    // high the icon is 100 / 4 = 25, within 18 to 32; at 160 high it would be 40 and is held at
    // 32.
    p.drawRoundedRect(box, 6, 6);
    // Large cells of a wide window carry larger marks; compact cells start smaller.
    const int iconSize = std::clamp(height() / 4, m_compact ? 14 : 18, 32);
    QFont f = font();
    f.setPixelSize(std::clamp(height() / 6, m_compact ? TextSizes::labelMedium : TextSizes::labelLarge, 22));
    f.setBold(true);
    const bool hasLabel = !m_look.label.trimmed().isEmpty();
    const int lineHeight = QFontMetrics(f).height();
    QFont small = font();
    small.setPixelSize(std::clamp(height() / 9, int(TextSizes::labelSmall), 15));
    const int total = iconSize + 2 + lineHeight + (hasLabel ? QFontMetrics(small).height() : 0);
    // At least 2 pixels from the top, so a block taller than the cell runs over at the bottom and
    // the icon stays visible.
    int y = std::max(2, (height() - total) / 2);
    p.drawPixmap(QRect((width() - iconSize) / 2, y, iconSize, iconSize),
                 materialIconPixmap(look.icon, iconSize, look.ink, devicePixelRatioF()));
    y += iconSize + 2;
    p.setFont(f);
    p.setPen(colorScheme().onSurface);
    p.drawText(QRect(0, y, width(), lineHeight), Qt::AlignCenter, QString::number(m_look.port));
    if (hasLabel) {
        y += lineHeight;
        p.setFont(small);
        p.setPen(look.ink);
        const QString text = QFontMetrics(small).elidedText(m_look.label, Qt::ElideRight, width() - 6);
        p.drawText(QRect(3, y, width() - 6, QFontMetrics(small).height()), Qt::AlignCenter, text);
    }
}

void AvWizardPortCell::mousePressEvent(QMouseEvent *event)
{
    // A right press asks for the details at once and never reaches the base class, so it starts no
    // hold and no click.
    if (event->button() == Qt::RightButton) {
        Q_EMIT longPressed(m_look.port);
        event->accept();
        return;
    }
    m_longPressFired = false;
    if (event->button() == Qt::LeftButton)
        m_hold.start();
    QAbstractButton::mousePressEvent(event);
}

void AvWizardPortCell::mouseReleaseEvent(QMouseEvent *event)
{
    // Stopped before the flag is read: a release before the interval ends cancels the long press
    // and goes on to the base class as a normal click.
    m_hold.stop();
    if (m_longPressFired) {
        // The long press was the answer: no tap as well.
        setDown(false);
        m_longPressFired = false;
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void AvWizardPortCell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT longPressed(m_look.port);
        return;
    }
    // QAbstractButton clicks on Space by itself; Return and Enter are added here through the same
    // click(), so all three arrive as clicked.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

AvWizardPortGrid::AvWizardPortGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("portGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool AvWizardPortGrid::compact() const
{
    return AvWizardLayout::useCompactChrome(AvWizardLayout::windowSize(this));
}

int AvWizardPortGrid::columns() const
{
    return AvWizardLayout::portGridColumns(AvWizardLayout::windowSize(this).width());
}

void AvWizardPortGrid::setCells(const QList<AvWizardPortCellLook> &looks)
{
    const bool small = compact();
    // Surplus cells go from the end, so the remaining ones keep their positions and connections
    // and only need a new look.
    while (m_cells.size() > looks.size())
        delete m_cells.takeLast();
    for (qsizetype i = 0; i < looks.size(); ++i) {
        if (i < m_cells.size()) {
            m_cells[i]->setLook(looks[i], small);
            continue;
        }
        auto *cell = new AvWizardPortCell(looks[i], small, this);
        // The port is read at click time, not captured, because a later setCells may give this
        // same cell another port.
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { Q_EMIT tapped(cell->look().port); });
        connect(cell, &AvWizardPortCell::longPressed, this, &AvWizardPortGrid::longPressed);
        cell->show();
        m_cells << cell;
    }
    updateGeometry();
    place();
}

AvWizardPortCell *AvWizardPortGrid::cell(int port) const
{
    for (AvWizardPortCell *c : m_cells)
        if (c->look().port == port)
            return c;
    return nullptr;
}

// Rounds the rows up, then derives the cell height from the width left after the gaps. With 24
// cells in 12 columns, width 666 and gap 6: (24 + 11) / 12 = 2 rows, cells (666 - 66) / 12 = 50
// wide and floor(50 / 1.1) = 45 high, in all 2 * 45 + 6 = 96.
int AvWizardPortGrid::heightForWidth(int width) const
{
    const int cols = columns();
    const int rows = int((m_cells.size() + cols - 1) / cols);
    if (rows == 0)
        return 0;
    const double cellWidth = double(width - gap() * (cols - 1)) / cols;
    const int cellHeight = int(std::floor(cellWidth / aspect()));
    return rows * cellHeight + (rows - 1) * gap();
}

QSize AvWizardPortGrid::sizeHint() const
{
    const int w = std::max(240, width());
    return {w, heightForWidth(w)};
}

QSize AvWizardPortGrid::minimumSizeHint() const
{
    return {120, heightForWidth(std::max(120, width()))};
}

void AvWizardPortGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool AvWizardPortGrid::event(QEvent *event)
{
    // The column count follows the window, not this widget.
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
        // m_lastColumns is what place() last laid out with; a difference means the height hint is
        // stale although this widget's width may not have changed.
        if (columns() != m_lastColumns)
            updateGeometry();
    }
    return QWidget::event(event);
}

void AvWizardPortGrid::place()
{
    const int cols = columns();
    m_lastColumns = cols;
    const double cellWidth = double(width() - gap() * (cols - 1)) / cols;
    const int cellHeight = int(std::floor(cellWidth / aspect()));
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const int row = int(i / cols);
        const int col = int(i % cols);
        // Rounds each position from the exact fraction so that errors don't add up along a row. At
        // width 500 with 12 columns and gap 6 a cell is 36.17 wide; the last starts at
        // round(463.83) = 464 and, 36 wide, ends exactly at 500.
        const int x = int(std::lround(col * (cellWidth + gap())));
        const int y = row * (cellHeight + gap());
        m_cells[i]->setGeometry(x, y, int(std::floor(cellWidth)), cellHeight);
    }
    // Asks the parent layout for another height only when the current one doesn't fit the rows,
    // since this runs on each resize.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

} // namespace kelzo::provisioning
