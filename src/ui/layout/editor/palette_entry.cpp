/*
 * Draws a palette row and turns mouse input on it into a button press, a scroll of the palette or
 * a component drag. The factory given to setDraggable() separates tap entries from draggable ones;
 * for the latter, the first movement past the drag distance picks drag or scroll. startDrag()
 * grabs mouse and keyboard, moves go on to the drop pointer, and both the release and cancelDrag()
 * finish in resetDrag(), which gives the grabs back. The drop pointer is held weakly, as the entry
 * does not own it.
 */
#include "ui/layout/editor/palette_entry.h"

#include "core/common/error_text.h"
#include "core/layout/editor/canvas_drop_pointer.h"
#include "ui/widgets/material_icon.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace kelzo::layout {

namespace {

constexpr int kIconSize = 18;
constexpr int kPadding = 8;
const QColor kEntryBackground(0x55, 0x55, 0x55);

} // namespace

PaletteEntry::PaletteEntry(const QString &label, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(label);
    setObjectName(QStringLiteral("palette_") + label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

PaletteEntry::~PaletteEntry()
{
    // The drop pointer never stays in a drag whose entry is gone.
    if (m_isDragging && m_pointer)
        m_pointer->cancel();
}

void PaletteEntry::setDraggable(std::function<ComponentPtr()> createComponent, CanvasDropPointer *pointer)
{
    m_createComponent = std::move(createComponent);
    m_pointer = pointer;
    // Tab now skips the entry, as there is nothing to press. During a drag the keys arrive through
    // the keyboard grab instead.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::OpenHandCursor);
}

void PaletteEntry::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    // The size hint grows from 40 to 52 with a subtitle, so the layout has to ask again. The
    // trailing text and icon leave it unchanged and need only a repaint.
    updateGeometry();
    update();
}

void PaletteEntry::setTrailingText(const QString &text)
{
    m_trailingText = text;
    update();
}

void PaletteEntry::setTrailingIcon(const QString &icon)
{
    m_trailingIcon = icon;
    update();
}

void PaletteEntry::setLabelColor(const QColor &color)
{
    m_labelColor = color;
    update();
}

QSize PaletteEntry::sizeHint() const
{
    return QSize(180, m_subtitle.isEmpty() ? 40 : 52);
}

void PaletteEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    if (!m_isDragging)
        painter.fillPath(path, isDown() ? kEntryBackground.lighter(120) : kEntryBackground);
    else
        painter.strokePath(path, QPen(QColor(255, 255, 255, 90), 1, Qt::DashLine));
    const bool enabled = isEnabled();
    QColor labelColor = m_labelColor.value_or(QColor(Qt::white));
    // The icon is tinted with the same colour, so it fades along with the label.
    if (!enabled)
        labelColor.setAlphaF(0.45f);
    const QPixmap icon = materialIconPixmap(m_icon, kIconSize, labelColor, devicePixelRatioF());
    const int iconTop = (height() - kIconSize) / 2;
    painter.drawPixmap(QRect(kPadding, iconTop, kIconSize, kIconSize), icon);
    // The right edge of the space still free, moved left by each trailing item. In an entry 180
    // wide it starts at 174; a trailing icon brings it to 152, and a text 30 wide to 116. The
    // label starts at 34, which leaves it 82.
    int right = width() - 6;
    if (!m_trailingIcon.isEmpty()) {
        QColor muted(Qt::white);
        muted.setAlphaF(0.7f);
        right -= kIconSize;
        painter.drawPixmap(QRect(right, iconTop, kIconSize, kIconSize),
                           materialIconPixmap(m_trailingIcon, kIconSize, muted, devicePixelRatioF()));
        right -= 4;
    }
    if (!m_trailingText.isEmpty()) {
        QFont small = font();
        small.setPixelSize(12);
        painter.setFont(small);
        painter.setPen(QColor(255, 255, 255, 180));
        const int width = QFontMetrics(small).horizontalAdvance(m_trailingText);
        painter.drawText(QRect(right - width, 0, width, height()), Qt::AlignVCenter | Qt::AlignRight, m_trailingText);
        right -= width + 6;
    }
    const int left = kPadding + kIconSize + 8;
    QFont labelFont = font();
    labelFont.setPixelSize(13);
    painter.setFont(labelFont);
    painter.setPen(labelColor);
    const QFontMetrics metrics(labelFont);
    const int room = std::max(0, right - left);
    if (m_subtitle.isEmpty()) {
        painter.drawText(QRect(left, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(text(), Qt::ElideRight, room));
        return;
    }
    // The two lines meet around the middle: at height 52 the label sits at the bottom of 6 to 30
    // and the subtitle at the top of 28 to 48.
    painter.drawText(QRect(left, 6, room, height() / 2 - 2), Qt::AlignBottom | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, room));
    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(QColor(255, 255, 255, 170));
    painter.drawText(QRect(left, height() / 2 + 2, room, height() / 2 - 6), Qt::AlignTop | Qt::AlignLeft,
                     QFontMetrics(small).elidedText(m_subtitle, Qt::ElideRight, room));
}

void PaletteEntry::mousePressEvent(QMouseEvent *event)
{
    if (!isDraggable()) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Positions are kept in global coordinates because scrolling moves the entry under the mouse,
    // which would distort local ones. The base class is not called, so a draggable entry never
    // goes down or clicks.
    m_pressGlobal = event->globalPosition();
    m_lastGlobal = event->globalPosition();
    m_pressScrolls = false;
    m_pressRefused = false;
}

void PaletteEntry::mouseMoveEvent(QMouseEvent *event)
{
    if (!isDraggable()) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPointF global = event->globalPosition();
    if (m_isDragging) {
        if (m_pointer)
            m_pointer->update(global);
        return;
    }
    // After Escape has cancelled a drag the button may still be held; with the press cleared, its
    // further moves do nothing until the next press.
    if (!m_pressGlobal || m_pressRefused)
        return;
    if (m_pressScrolls) {
        scrollBy(int(std::lround(global.y() - m_lastGlobal.y())));
        m_lastGlobal = global;
        return;
    }
    const QPointF moved = global - *m_pressGlobal;
    const int distance = QApplication::startDragDistance();
    // With a drag distance of 10, a move of (12, 8) starts a drag, and so does the tie (11, 11).
    // (12, 15) scrolls, and (6, 9) waits for more movement.
    if (std::abs(moved.x()) > distance && std::abs(moved.x()) >= std::abs(moved.y())) {
        startDrag(global);
    } else if (std::abs(moved.y()) > distance) {
        // Settled until the next press: turning sideways later does not start a drag.
        m_pressScrolls = true;
        scrollBy(int(std::lround(moved.y())));
        m_lastGlobal = global;
    }
}

void PaletteEntry::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isDraggable()) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_pressGlobal.reset();
    if (!m_isDragging)
        return;
    const QPointF global = event->globalPosition();
    // The drop may run code that deletes this entry, so the guard is checked before any member is
    // touched again.
    const QPointer<PaletteEntry> self(this);
    try {
        if (m_pointer)
            m_pointer->end(global);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Component palette: the drop failed: ") + errorText(error);
    }
    // Reached after a failed drop too; otherwise the entry would keep the mouse and keyboard
    // grabbed.
    if (self)
        resetDrag();
}

void PaletteEntry::keyPressEvent(QKeyEvent *event)
{
    if (m_isDragging && event->key() == Qt::Key_Escape) {
        event->accept();
        cancelDrag();
        return;
    }
    // Both Enter keys click here instead of relying on the base class, which still gets Space.
    if (!isDraggable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PaletteEntry::hideEvent(QHideEvent *event)
{
    // A hidden entry must not keep the grabs. Without a running drag this does nothing.
    cancelDrag();
    QAbstractButton::hideEvent(event);
}

void PaletteEntry::changeEvent(QEvent *event)
{
    // Another window took the focus: the grab is gone with it.
    if (event->type() == QEvent::ActivationChange && m_isDragging && !isActiveWindow())
        cancelDrag();
    QAbstractButton::changeEvent(event);
}

void PaletteEntry::startDrag(const QPointF &global)
{
    if (!isVisible() || !m_pointer)
        return;
    // One drag at a time: the running one is left alone.
    if (m_pointer->phase() == CanvasDropPointerPhase::dragging) {
        // Holds for the rest of this press, so no drag springs up under a held button when the
        // other one ends.
        m_pressRefused = true;
        return;
    }
    // Set first, since cancelDrag() does nothing without it and would leave the grabs in place.
    m_isDragging = true;
    grabMouse(Qt::ClosedHandCursor);
    grabKeyboard();
    update();
    const ComponentPtr component = m_createComponent();
    m_pointer->begin(component, global);
}

void PaletteEntry::cancelDrag()
{
    if (!m_isDragging)
        return;
    // Same guard as on release: cancelling may delete the entry.
    const QPointer<PaletteEntry> self(this);
    try {
        if (m_pointer)
            m_pointer->cancel();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Component palette: cancelling the drag failed: ") + errorText(error);
    }
    if (self)
        resetDrag();
}

void PaletteEntry::resetDrag()
{
    // Cleared even without a drag, so a press that is still held has no further effect.
    m_pressGlobal.reset();
    if (!m_isDragging)
        return;
    m_isDragging = false;
    releaseKeyboard();
    releaseMouse();
    update();
}

void PaletteEntry::scrollBy(int dy)
{
    // Only the nearest enclosing scroll area moves; without one the call does nothing.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(widget)) {
            // Subtracted so that the content follows the mouse: 15 pixels down takes a value of
            // 100 to 85. The scroll bar keeps the value within its range.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - dy);
            return;
        }
}

} // namespace kelzo::layout
