/*
 * Builds a port chip in one of two looks and keeps it in step with its owner. A marked chip is one
 * widget that paints its own fill, outline and number; a framed chip leaves painting and presses
 * to child press areas, one for the body and one for the optional preview. A press only emits a
 * signal: the selection changes when the owner calls setSelected, which restyles the chip. Both
 * build functions create the labels first and colour them afterwards, because the styling
 * functions work on widgets that must already exist.
 */
#include "ui/widgets/matrix/routing_chip.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/device_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace kelzo {

namespace {

const QColor kInputColour(0xFF, 0x98, 0x00);
const QColor kOutputColour(0x21, 0x96, 0xF3);
const QColor kLightBlue(0x90, 0xCA, 0xF9);
constexpr int kMarkSize = 24;
constexpr int kLabelHeight = 44;
constexpr int kChipLongPress_ms = 500;

// Which corners of a chip's part are rounded.
enum ChipCorner : unsigned {
    // Each corner has its own bit, so corners combine with |: top right and bottom right give 2 |
    // 8 = 10, and all four give 15.
    kChipTopLeft = 1,
    kChipTopRight = 2,
    kChipBottomLeft = 4,
    kChipBottomRight = 8,
    kChipAllCorners = 15,
};

// A rectangle whose chosen corners are rounded.
QPainterPath chipCornerPath(const QRectF &r, qreal radius, unsigned rounded)
{
    const auto corner = [&](ChipCorner c) { return (rounded & c) ? radius : 0.0; };
    const qreal tl = corner(kChipTopLeft), tr = corner(kChipTopRight);
    const qreal bl = corner(kChipBottomLeft), br = corner(kChipBottomRight);
    QPainterPath path;
    // The outline runs clockwise from the end of the top left corner. Qt measures arc angles
    // counter-clockwise from three o'clock, so a sweep of -90 turns clockwise. A square corner has
    // radius 0: the straight lines already meet there and its arc is skipped.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

// The green mark on a live preview.
QPixmap chipPlayBadge(qreal dpr)
{
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds
    // 28 x 28 pixels, while the code below still draws in a 14 x 14 square. The ratio must be set
    // before the painter opens for that to hold.
    QPixmap badge(QSize(14, 14) * dpr);
    badge.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, so the area outside the rounded square has to be
    // cleared.
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4C, 0xAF, 0x50));
    painter.drawRoundedRect(QRectF(0, 0, 14, 14), 4, 4);
    painter.drawPixmap(QRect(3, 3, 8, 8), materialIconPixmap(QStringLiteral("play_arrow"), 8, Qt::white, dpr));
    return badge;
}

// A pixelSize of 0 keeps the label's font size and changes only colour and weight.
void setChipLabelColor(QLabel *label, const QColor &color, bool bold, int pixelSize = 0)
{
    setTextColor(label, color);
    QFont font = label->font();
    font.setBold(bold);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    label->setFont(font);
}

// Takes presses for a framed chip: a short one is a tap, a held one a long
// press. It paints its own fill and outline, which follow the selection.
class PressArea : public QFrame
{
public:
    // Both callbacks are called without a check for being empty, so the creator must supply both.
    PressArea(std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress))
    {
        m_hold = new QTimer(this);
        m_hold->setSingleShot(true);
        m_hold->setInterval(kChipLongPress_ms);
        connect(m_hold, &QTimer::timeout, this, [this] { m_onLongPress(); });
        setCursor(Qt::PointingHandCursor);
    }

    void setLook(const QColor &fill, const QColor &border, int borderWidth, qreal radius, unsigned rounded)
    {
        m_fill = fill;
        m_border = border;
        m_borderWidth = borderWidth;
        m_radius = radius;
        m_rounded = rounded;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the path moves in by half the border width. With a
        // border of 2 it moves in by 1 and the whole stroke stays within the widget.
        const qreal half = m_borderWidth / 2.0;
        const QPainterPath path = chipCornerPath(QRectF(rect()).adjusted(half, half, -half, -half), m_radius, m_rounded);
        // Qt draws a pen of width 0 as a one pixel line, so having no border needs NoPen.
        painter.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        painter.drawPath(path);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The running timer is the only record of a press in progress: if it runs out, the press
        // becomes a long one.
        if (event->button() == Qt::LeftButton)
            m_hold->start();
        // Accepting the press and the release keeps them from the chip underneath, whose own
        // release handler would report a tap around the body.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // A stopped timer means that the long press has already been reported, or that no left
        // press began here. Either way the release must not count as a tap: one held for 600 ms
        // gives a long press at 500 ms and nothing on release.
        if (!m_hold->isActive())
            return;
        // The timer stops before the callback runs, so a slow tap handler cannot be followed by a
        // long press from the same press.
        m_hold->stop();
        m_onTap();
    }

private:
    QColor m_fill{Qt::black};
    QColor m_border{Qt::transparent};
    int m_borderWidth = 0;
    qreal m_radius = 8;
    unsigned m_rounded = kChipAllCorners;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer *m_hold;
};

} // namespace

// This constructor leaves m_look at its defaults, whose style is marked.
RoutingChip::RoutingChip(Kind kind, int number, const QString &name, const QString &source, bool selected,
                         int labelWidth, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_number(number), m_selected(selected)
{
    setObjectName(kind == Kind::input ? QStringLiteral("inputChip") : QStringLiteral("outputChip"));
    buildMarked(name, source, labelWidth);
}

// Lays out only the labels. The number mark is not a widget: the row keeps a gap of kMarkSize free
// after a left margin of 8, and paintEvent draws the mark at that same place, so the two must
// change together.
void RoutingChip::buildMarked(const QString &name, const QString &source, int labelWidth)
{
    m_body = this;
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(8);
    row->addSpacing(kMarkSize);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->setContentsMargins(0, 0, 0, 0);
    m_name = plainLabel(new QLabel(name, this));
    m_name->setObjectName(QStringLiteral("chipName"));
    setTextRole(m_name, TextRole::onMedia);
    labels->addWidget(m_name);
    if (m_kind == Kind::input) {
        m_name->setFixedWidth(labelWidth);
        m_name->setMaximumHeight(kLabelHeight);
        m_name->setWordWrap(true);
    } else {
        // An output's labels grow with their text between 40 and labelWidth. With a labelWidth of
        // 120, a name that wants 70 and a source that wants 95 get minimum widths of 70 and 95,
        // and both may stretch to 120.
        const int width = std::max(40, std::min(labelWidth, m_name->sizeHint().width()));
        m_source = plainLabel(new QLabel(QStringLiteral("\u2190 ") + source, this));
        m_source->setObjectName(QStringLiteral("chipSource"));
        // The source gets its smaller font before the loop below reads its size hint; otherwise
        // the width would be worked out for the wrong font.
        styleMarkedSource();
        for (QLabel *label : {m_name, m_source}) {
            label->setMinimumWidth(std::max(40, std::min(labelWidth, std::max(width, label->sizeHint().width()))));
            label->setMaximumWidth(std::max(40, labelWidth));
        }
        labels->addWidget(m_source);
    }
    row->addLayout(labels);
}

RoutingChip::RoutingChip(Kind kind, int number, const QString &name, const QString &source, bool selected,
                         RoutingChipLook look, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_number(number), m_selected(selected), m_look(std::move(look))
{
    setObjectName(kind == Kind::input ? QStringLiteral("inputChip") : QStringLiteral("outputChip"));
    if (m_look.style == RoutingChipLook::Style::framed) {
        buildFramed(name, source);
        return;
    }
    buildMarked(name, source, m_look.labelWidth);
}

void RoutingChip::styleMarkedSource()
{
    // The source is white at half strength on an unselected chip and at full strength on a
    // selected one.
    QColor sourceColor = Qt::white;
    if (!m_selected)
        sourceColor.setAlphaF(0.5f);
    setChipLabelColor(m_source, sourceColor, false, TextSizes::labelSmall);
}

// The body and the preview frame are both made here, so a press on either does the same thing. The
// callbacks hold the chip through a QPointer and do nothing once it is gone.
QWidget *RoutingChip::pressArea(QWidget *parent)
{
    QPointer<RoutingChip> self(this);
    return new PressArea([self] { if (self) self->tap(); },
                         [self] { if (self) Q_EMIT self->longPressed(); }, parent);
}

void RoutingChip::buildFramed(const QString &name, const QString &source)
{
    const bool input = m_kind == Kind::input;
    m_body = pressArea(this);
    m_body->setObjectName(QStringLiteral("chipBody"));
    auto *lines = new QVBoxLayout(m_body);
    lines->setContentsMargins(10, 4, 10, 4);
    lines->setSpacing(0);
    auto *first = new QHBoxLayout;
    first->setSpacing(4);
    if (!input) {
        m_icon = new QLabel(m_body);
        first->addWidget(m_icon);
    }
    m_name = plainLabel(new QLabel(name, m_body));
    m_name->setObjectName(QStringLiteral("chipName"));
    first->addWidget(m_name, 1);
    lines->addLayout(first);
    if (!input) {
        m_source = plainLabel(new QLabel(source, m_body));
        m_source->setObjectName(QStringLiteral("chipConnection"));
        lines->addWidget(m_source);
    } else {
        // An input's body is as high as the preview frame that setPreview puts beside it.
        m_body->setFixedHeight(45);
    }
    // The direction decides where a preview lands when setPreview inserts it at position 0: to the
    // left of an input's body, above an output's.
    QBoxLayout *outer = input ? static_cast<QBoxLayout *>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_body, 1);
    if (!input)
        outer->setAlignment(Qt::AlignBottom);
    // An input's 240 leaves 160 for the body next to an 80 wide preview; an output's 160 is
    // exactly the width of its preview.
    setFixedWidth(input ? 240 : 160);
    styleFramed();
}

// The fill, the border, the corners that meet the preview, and the label
// colours of a framed chip all follow the selection.
void RoutingChip::styleFramed()
{
    // Runs at the end of buildFramed and again after each change of selection or preview, since
    // the body's corners depend on whether a preview is there.
    const bool input = m_kind == Kind::input;
    const ColorScheme scheme = colorScheme();
    const QColor container = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    const QColor border = m_selected ? kindColor() : QColor(255, 255, 255, 31);
    const bool withPreview = m_preview != nullptr;
    // The body keeps square corners on the side where the preview touches it, and the preview
    // below rounds the opposite ones, so together they look like one rounded box.
    const unsigned bodyCorners = !withPreview ? kChipAllCorners
                                 : input      ? kChipTopRight | kChipBottomRight
                                              : kChipBottomLeft | kChipBottomRight;
    // A picked chip is filled with its role colour, so its labels (drawn in
    // the container colour) stand out against the fill.
    static_cast<PressArea *>(m_body)->setLook(m_selected ? kindColor() : container, border, m_selected ? 2 : 1, 8,
                                              bodyCorners);
    const QColor nameColor = m_selected ? container : kindColor();
    if (m_icon)
        m_icon->setPixmap(materialIconPixmap(m_look.outputIcon, 16, nameColor));
    setChipLabelColor(m_name, nameColor, true);
    // Only outputs have a source line. Unselected, it takes the input colour, because what it
    // names is an input.
    if (m_source)
        setChipLabelColor(m_source, m_selected ? scheme.surface : kInputColour, false);
    if (m_preview) {
        // The border widths here, 1 for an input and 2 for an output, must match the margins that
        // setPreview leaves around the player, or the player would cover the outline.
        static_cast<PressArea *>(m_preview.data())
            ->setLook(Qt::black, border, input ? 1 : 2, input ? 6 : 8,
                      input ? kChipTopLeft | kChipBottomLeft : kChipTopLeft | kChipTopRight);
    }
}

void RoutingChip::setPreview(QWidget *player)
{
    // Marked chips have no preview slot. Passing the player already shown changes nothing, so an
    // owner may repeat the call without the frame being rebuilt.
    if (m_look.style != RoutingChipLook::Style::framed || (player && player == m_player))
        return;
    // The old player is a child of the frame and is deleted with it. The frame is hidden at once
    // but deleted later, as the call may come from a press on that very frame.
    if (m_preview) {
        m_preview->hide();
        m_preview->deleteLater();
        m_preview = nullptr;
        m_player = nullptr;
    }
    if (player) {
        const bool input = m_kind == Kind::input;
        QWidget *frame = pressArea(this);
        frame->setObjectName(QStringLiteral("chipPreview"));
        const int w = input ? 80 : 160;
        const int h = input ? 45 : 90;
        const int b = input ? 1 : 2;
        frame->setFixedSize(w, h);
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(b, b, b, b);
        player->setParent(frame);
        // Presses pass through the player to the frame, so a tap on the picture counts as a tap on
        // the chip.
        player->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(player);
        // Changing a widget's parent hides it, so the player has to be shown again.
        player->show();
        auto *badge = new QLabel(frame);
        badge->setPixmap(chipPlayBadge(devicePixelRatioF()));
        badge->setFixedSize(14, 14);
        // Puts the badge 4 from the top and right edges: x is 80 - 4 - 14 = 62 on an input and 142
        // on an output. It is raised because it overlaps the player.
        badge->move(w - 4 - 14, 4);
        badge->raise();
        static_cast<QBoxLayout *>(QWidget::layout())->insertWidget(0, frame);
        m_preview = frame;
        m_player = player;
    }
    styleFramed();
}

void RoutingChip::setName(const QString &name)
{
    if (m_name->text() != name)
        m_name->setText(name);
}

void RoutingChip::setSource(const QString &source)
{
    // An input has no source label, so the call does nothing there. The comparison uses source(),
    // which leaves out the arrow of a marked chip.
    if (!m_source || this->source() == source)
        return;
    m_source->setText(m_look.style == RoutingChipLook::Style::framed ? source : QStringLiteral("\u2190 ") + source);
}

// Emits no signal, so an owner can call it from its handler for tapped without starting a loop.
void RoutingChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    if (m_look.style == RoutingChipLook::Style::framed) {
        styleFramed();
        return;
    }
    if (m_source)
        styleMarkedSource();
    // The fill and the mark of a marked chip are painted from m_selected, so they need a repaint
    // as well as the new source colour.
    update();
}

void RoutingChip::tap()
{
    // Reports the state wanted and leaves m_selected alone: a tap on a selected chip emits false,
    // and the chip still looks selected until the owner calls setSelected.
    Q_EMIT tapped(!m_selected);
}

QString RoutingChip::name() const
{
    return m_name->text();
}

QString RoutingChip::source() const
{
    if (!m_source)
        return QString();
    // Drops the arrow and the space put in front of a marked chip's source, the two characters
    // that buildMarked and setSource add.
    return m_look.style == RoutingChipLook::Style::framed ? m_source->text() : m_source->text().mid(2);
}

QColor RoutingChip::kindColor() const
{
    return m_kind == Kind::input ? kInputColour : kOutputColour;
}

void RoutingChip::paintEvent(QPaintEvent *)
{
    if (m_look.style == RoutingChipLook::Style::framed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(outline, m_selected ? kindColor() : colorScheme().primaryContainer);
    painter.setPen(QPen(kindColor(), 1));
    painter.drawPath(outline);

    // Centred vertically: on a chip 52 high the mark starts at (52 - 24) / 2 = 14.
    const QRect mark(8, (height() - kMarkSize) / 2, kMarkSize, kMarkSize);
    QFont numberFont = font();
    numberFont.setPixelSize(12);
    numberFont.setBold(true);
    painter.setFont(numberFont);
    if (m_kind == Kind::input) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? QColor(Qt::white) : kInputColour);
        painter.drawEllipse(mark);
        painter.setPen(m_selected ? QColor(Qt::black) : QColor(Qt::white));
    } else {
        painter.drawPixmap(mark, materialIconPixmap(QStringLiteral("tv"), kMarkSize,
                                                    m_selected ? QColor(Qt::white) : kLightBlue, devicePixelRatioF()));
        // The painter keeps its own copy of the font, so the smaller size has to be set on it
        // again.
        numberFont.setPixelSize(10);
        painter.setFont(numberFont);
        painter.setPen(m_selected ? QColor(Qt::white) : kLightBlue);
    }
    // Raising only the top edge by 2 makes the box 26 high and moves its centre up by 1, which
    // lifts an output's number a little within the screen icon.
    painter.drawText(mark.adjusted(0, m_kind == Kind::output ? -2 : 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::number(m_number));
}

void RoutingChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the chip cancels the press.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // On a framed chip the press areas accept their own releases, so one that arrives here was
    // made beside them.
    if (m_look.style == RoutingChipLook::Style::framed)
        Q_EMIT tappedAround();
    else
        tap();
}

} // namespace kelzo
