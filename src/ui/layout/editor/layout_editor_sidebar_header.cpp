/*
 * Draws the sidebar's title bar and works as one large button. A click does not change the
 * collapsed flag here: the owner reacts to clicked() and calls setCollapsed(), which refreshes the
 * tip, the size and the chevron. The owner must also call it after changing the text, since the
 * tip is composed there.
 */
#include "ui/layout/editor/layout_editor_sidebar_header.h"

#include "ui/widgets/material_icon.h"

#include <QKeyEvent>
#include <QPainter>

namespace kelzo::layout {

namespace {

constexpr int kSideSpace = 4;
constexpr int kTitleSpace = 4;

} // namespace

LayoutEditorSidebarHeader::LayoutEditorSidebarHeader(const QString &title, bool isLeft, const QColor &background,
                                                     QWidget *parent)
    : QAbstractButton(parent), m_isLeft(isLeft), m_background(background)
{
    setText(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCollapsed(false);
}

void LayoutEditorSidebarHeader::setCollapsed(bool collapsed)
{
    // There is no early return for an unchanged state, because the constructor and a change of
    // title rely on the texts being rebuilt.
    m_collapsed = collapsed;
    const QString action = collapsed ? QStringLiteral("Show ") : QStringLiteral("Hide ");
    setToolTip(action + text());
    setAccessibleName(action + text());
    updateGeometry();
    update();
}

// The flags differ exactly when the chevron points left. A right sidebar that is open (false,
// false) and a left one that is collapsed (true, true) point right.
QString LayoutEditorSidebarHeader::chevronIconName() const
{
    // Left open and right collapsed point left: the way the sidebar moves.
    const bool pointsLeft = m_isLeft != m_collapsed;
    return pointsLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
}

QFont LayoutEditorSidebarHeader::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

// Adds 2 * 4 + 32 + 2 * 4 = 48 pixels to the title's width, so a title of 60 asks for 108. It
// measures with titleFont(), the font used for painting, or the collapsed header could cut its
// title.
QSize LayoutEditorSidebarHeader::sizeHint() const
{
    const int title = QFontMetrics(titleFont()).horizontalAdvance(text());
    return QSize(2 * kSideSpace + kChevronBox + 2 * kTitleSpace + title, kHeight);
}

void LayoutEditorSidebarHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // A darker edge under the bar for its raised look.
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_background.darker(160));
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(text());
    QRect chevron;
    QRect title;
    // The two sides mirror each other, with the chevron at the edge toward the canvas. In a left
    // header 200 wide, the title starts at 8 and the chevron's box at 164.
    if (m_isLeft) {
        title = QRect(kSideSpace + kTitleSpace, 0, titleWidth, height());
        chevron = QRect(width() - kSideSpace - kChevronBox, (height() - kChevronBox) / 2, kChevronBox, kChevronBox);
    } else {
        chevron = QRect(kSideSpace, (height() - kChevronBox) / 2, kChevronBox, kChevronBox);
        // QRect::right() is the last pixel inside the box, hence the + 1: 35 + 1 + 4 puts the
        // title at 40.
        title = QRect(chevron.right() + 1 + kTitleSpace, 0, titleWidth, height());
    }
    QColor iconColor(Qt::white);
    iconColor.setAlphaF(0.7f);
    const QPixmap icon = materialIconPixmap(chevronIconName(), kChevronIcon, iconColor, devicePixelRatioF());
    // center() rounds down: a box from 164 to 195 gives 179. Subtracting 9 rather than 10 starts
    // the icon at 170, with 6 pixels free on both sides.
    painter.drawPixmap(QRect(chevron.center() - QPoint(kChevronIcon / 2 - 1, kChevronIcon / 2 - 1),
                             QSize(kChevronIcon, kChevronIcon)),
                       icon);
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    // The space the title may really use, 156 pixels at a width of 200 on either side. A longer
    // title ends in an ellipsis and does not run into the chevron.
    const QRect room = m_isLeft ? QRect(title.left(), 0, chevron.left() - title.left(), height())
                                : QRect(title.left(), 0, width() - title.left() - kSideSpace, height());
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(titleFont()).elidedText(text(), Qt::ElideRight, room.width()));
}

void LayoutEditorSidebarHeader::keyPressEvent(QKeyEvent *event)
{
    // click() emits the same clicked() signal as the mouse, so the owner needs no separate path
    // for the keyboard. Other keys go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace kelzo::layout
