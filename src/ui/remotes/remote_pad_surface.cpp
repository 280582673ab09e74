/*
 * Lays out, paints and hit-tests the keys of a pad, all from one list of targets held in design
 * units. The graphic remote is built once, in the constructor, while the grid is built again for
 * each width; origin() and m_scale then turn design units into widget pixels for painting,
 * hit-testing and the accessible buttons alike. A mouse press picks a target by index, the two
 * timers or the release fire it, and fire() hands it to the key or extra callback. Whatever
 * changes the targets, the scale or the size must be followed by placeKeyButtons().
 */
#include "ui/remotes/remote_pad_surface.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QToolTip>
#include <algorithm>

namespace kelzo::remote_pad {

namespace {

// Design widths, before scaling. The graphic width equals the width RemotePad fits against, and
// the two have to change together or the fitted remote no longer matches its space.
constexpr qreal kGraphicWidth = 340;
constexpr qreal kGridMaxWidth = 640;
constexpr qreal kLabelHeight = 16;
constexpr qreal kLabelSpacing = 4;
constexpr qreal kSectionLabelHeight = 14;
const QColor kPowerOnGreen{0xFF2E7D32u};
const QColor kPowerOffRed{0xFFD32F2Fu};

QColor neutralSurface()
{
    // Asks for the colour scheme at each call instead of keeping a colour, so a repaint uses the
    // scheme of that moment.
    return colorScheme().surfaceContainer.lighter(190);
}

// A painted key as assistive technology meets it: a button named by the
// key's label, lying over the key. It draws nothing and lets the pointer
// through to the surface; pressing it (by accessibility) presses the key.
class KeyButton : public QAbstractButton
{
public:
    explicit KeyButton(QWidget *parent) : QAbstractButton(parent)
    {
        // Without this the buttons, which lie over the keys, would take the mouse presses, and the
        // surface's own hold and repeat handling would never see them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {}
};

struct GridTileSpec {
    const char *icon;
    QString label;
    RemoteKey key;
    // An invalid colour means the normal text colour; paintTarget() chooses it when it draws the
    // icon.
    QColor color;
    bool repeat;
};

// The fixed tiles in reading order, four to a row. The extras are numbered from the end of this
// list, and only the volume keys repeat while held. The power hints are not here; buildGrid() puts
// them in the tooltips.
QList<GridTileSpec> gridTiles(const QColor &accent)
{
    return {
        {"power_settings_new", QStringLiteral("On"), RemoteKey::powerOn, kPowerOnGreen, false},
        {"power_off", QStringLiteral("Off"), RemoteKey::powerOff, kPowerOffRed, false},
        {"home", QStringLiteral("Home"), RemoteKey::home, {}, false},
        {"arrow_back", QStringLiteral("Back"), RemoteKey::back, {}, false},
        {"keyboard_arrow_up", QStringLiteral("Up"), RemoteKey::up, {}, false},
        {"keyboard_arrow_down", QStringLiteral("Down"), RemoteKey::down, {}, false},
        {"keyboard_arrow_left", QStringLiteral("Left"), RemoteKey::left, {}, false},
        {"keyboard_arrow_right", QStringLiteral("Right"), RemoteKey::right, {}, false},
        {"circle", QStringLiteral("OK"), RemoteKey::select, accent, false},
        {"play_arrow", QStringLiteral("Play"), RemoteKey::playPause, accent, false},
        {"fast_rewind", QStringLiteral("Rev"), RemoteKey::rev, {}, false},
        {"fast_forward", QStringLiteral("Fwd"), RemoteKey::fwd, {}, false},
        {"volume_down", QStringLiteral("Vol \u2212"), RemoteKey::volDown, {}, true},
        {"volume_up", QStringLiteral("Vol +"), RemoteKey::volUp, {}, true},
        {"volume_off", QStringLiteral("Mute"), RemoteKey::mute, {}, false},
        {"info_outline", QStringLiteral("Info"), RemoteKey::info, {}, false},
        {"replay_10", QStringLiteral("Replay"), RemoteKey::instantReplay, {}, false},
    };
}

QString hintOr(const QString &hint, const QString &label)
{
    return hint.isEmpty() ? label : hint;
}

} // namespace

// The graphic remote is complete after this. A grid still has no targets, and so no buttons, until
// build() or a resize gives it a width.
PadSurface::PadSurface(const RemotePadOptions &options, QWidget *parent)
    : QWidget(parent), m_options(options), m_metrics(RemotePadMetrics::forZoom(options.zoom))
{
    setObjectName(graphic() ? QStringLiteral("remotePadGraphic") : QStringLiteral("remotePadGrid"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        // A long press of a repeating key: once now, then every 140 ms until release.
        if (m_pressed < 0)
            return;
        // Tells the release that the key has already fired, so that letting go of a held volume
        // key does not send one more step.
        m_held = true;
        fire(m_pressed);
        m_repeatTimer.start(RemotePad::kRepeatInterval_ms);
    });
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] {
        if (m_pressed >= 0)
            fire(m_pressed);
    });
    if (graphic())
        buildGraphic();
    placeKeyButtons();
}

// Keeps one button for each target, at the same index, and reuses the buttons between layouts, so
// an assistive tool's focus is not lost on every resize. Each click looks its target up by index
// at that moment, which is why the two lists must stay in the same order.
void PadSurface::placeKeyButtons()
{
    // Surplus buttons go from the end, so those that remain keep the index they were connected
    // with.
    while (m_keyButtons.size() > m_targets.size())
        delete m_keyButtons.takeLast();
    while (m_keyButtons.size() < m_targets.size()) {
        auto *button = new KeyButton(this);
        const int index = int(m_keyButtons.size());
        // A press through accessibility fires once, without the hold timer, even for a key that
        // repeats.
        connect(button, &QAbstractButton::clicked, this, [this, index] { fire(index); });
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        button->show();
        m_keyButtons << button;
    }
    const QPointF at = origin();
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        const Target &t = m_targets[i];
        QAbstractButton *button = m_keyButtons[i];
        button->setObjectName(QStringLiteral("padKey_") + t.label);
        button->setAccessibleName(t.label);
        // The description is left empty when it would only say the name a second time; a power key
        // with its own hint keeps it.
        button->setAccessibleDescription(t.tooltip == t.label ? QString() : t.tooltip);
        button->setEnabled(m_options.enabled);
        // Rounded outwards to whole pixels, so the button covers the whole key at fractional
        // scales too.
        button->setGeometry(QRectF(at + t.rect.topLeft() * m_scale, t.rect.size() * m_scale).toAlignedRect());
    }
}

// Returns the height needed at this width, in design units. The graphic remote has a fixed design,
// so it ignores the width and keeps its targets.
qreal PadSurface::build(qreal width)
{
    if (graphic())
        return m_naturalHeight;
    buildGrid(width);
    placeKeyButtons();
    return m_naturalHeight;
}

void PadSurface::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    placeKeyButtons();
    update();
}

// Works down the design with `y` as the top of the next block; each step moves it on, so the order
// of the calls is the order on the remote. With labels the blocks add up to a height of 596, in
// the compact zoom to 392. Extras get no place here; only the grid shows them.
void PadSurface::buildGraphic()
{
    const RemotePadMetrics &m = m_metrics;
    m_targets.clear();
    m_sectionLabels.clear();
    m_designWidth = kGraphicWidth;
    const QColor accent = m_options.accentColor;
    // The 20 units under each key of a row that paintTarget() fills with its label: 4 of spacing
    // and 16 of text. The key's rectangle leaves them out, so a click on the label does not hit
    // the key.
    const qreal labelBlock = m.showLabels ? kLabelSpacing + kLabelHeight : 0;
    qreal y = 0;

    auto row = [&](QList<Target> keys, int size) {
        const qreal n = keys.size();
        // Equal gaps between the keys and at both edges: three keys of 56 leave 340 - 168 = 172,
        // so four gaps of 43, and the keys start at 43, 142 and 241.
        const qreal gap = (kGraphicWidth - n * size) / (n + 1);
        for (int i = 0; i < keys.size(); ++i) {
            Target t = keys[i];
            t.rect = QRectF(gap + i * (size + gap), y, size, size);
            t.iconSize = size > 48 ? 26 : 22;
            t.showLabel = m.showLabels;
            m_targets << t;
        }
        y += size + labelBlock;
    };
    auto key = [](const char *icon, const QString &label, RemoteKey k, QColor color = {}, bool repeat = false) {
        Target t;
        t.icon = QString::fromLatin1(icon);
        t.label = label;
        t.tooltip = label;
        t.key = k;
        t.color = color;
        t.repeat = repeat;
        return t;
    };
    auto section = [&](const QString &text) {
        // Without labels the heading takes no height either, so the compact rows move closer
        // together.
        if (!m.showLabels)
            return;
        m_sectionLabels << qMakePair(QRectF(0, y, kGraphicWidth, kSectionLabelHeight), text.toUpper());
        y += kSectionLabelHeight + m.labelGap;
    };

    Target on = key("power_settings_new", QStringLiteral("On"), RemoteKey::powerOn, kPowerOnGreen);
    on.tooltip = hintOr(m_options.powerOnHint, on.label);
    Target off = key("power_off", QStringLiteral("Off"), RemoteKey::powerOff, kPowerOffRed);
    off.tooltip = hintOr(m_options.powerOffHint, off.label);
    row({on, off, key("home", QStringLiteral("Home"), RemoteKey::home, accent),
         key("arrow_back", QStringLiteral("Back"), RemoteKey::back, accent)},
        m.buttonSize);

    y += m.sectionGap;
    const qreal d = m.dpadSize;
    m_dpad = QRectF((kGraphicWidth - d) / 2, y, d, d);
    const QPointF c = m_dpad.center();
    const qreal arrowIcon = 0.18 * d;
    const qreal arrowBox = arrowIcon + 12;
    // How far an arrow's centre lies from the ring's centre. For a ring of 200 the icon is 36 and
    // its box 48, so the reach is 100 - 24 - 4 = 72: the box ends 4 units inside the rim and
    // starts 48 from the centre, clear of the OK key's radius of 32.
    const qreal reach = d / 2 - arrowBox / 2 - 4;
    auto arrow = [&](const char *icon, const QString &label, RemoteKey k, QPointF offset) {
        Target t = key(icon, label, k, accent);
        t.shape = Target::Shape::arrow;
        t.iconSize = arrowIcon;
        t.rect = QRectF(c + offset - QPointF(arrowBox / 2, arrowBox / 2), QSizeF(arrowBox, arrowBox));
        m_targets << t;
    };
    arrow("keyboard_arrow_up", QStringLiteral("Up"), RemoteKey::up, {0, -reach});
    arrow("keyboard_arrow_down", QStringLiteral("Down"), RemoteKey::down, {0, reach});
    arrow("keyboard_arrow_left", QStringLiteral("Left"), RemoteKey::left, {-reach, 0});
    arrow("keyboard_arrow_right", QStringLiteral("Right"), RemoteKey::right, {reach, 0});
    Target ok = key("circle", QStringLiteral("OK"), RemoteKey::select, accent);
    ok.filled = true;
    const qreal okSize = 0.32 * d;
    ok.rect = QRectF(c - QPointF(okSize / 2, okSize / 2), QSizeF(okSize, okSize));
    ok.iconSize = okSize > 48 ? 26 : 22;
    // Added after the arrows on purpose: hit() searches from the end of the list, and painting
    // runs from its start, so the OK key is both found first and drawn on top.
    m_targets << ok;
    y += d;

    y += m.sectionGap;
    section(QStringLiteral("Playback"));
    Target play = key("play_arrow", QStringLiteral("Play/Pause"), RemoteKey::playPause, accent);
    play.filled = true;
    row({key("fast_rewind", QStringLiteral("Rev"), RemoteKey::rev), play,
         key("fast_forward", QStringLiteral("Fwd"), RemoteKey::fwd)},
        m.buttonSize);

    y += m.groupGap;
    section(QStringLiteral("Volume"));
    row({key("volume_down", QStringLiteral("Vol \u2212"), RemoteKey::volDown, {}, true),
         key("volume_off", QStringLiteral("Mute"), RemoteKey::mute),
         key("volume_up", QStringLiteral("Vol +"), RemoteKey::volUp, {}, true)},
        m.buttonSize);

    y += m.groupGap;
    row({key("info_outline", QStringLiteral("Info"), RemoteKey::info),
         key("replay_10", QStringLiteral("Replay"), RemoteKey::instantReplay)},
        m.smallButtonSize);
    m_naturalHeight = y;
}

// Lays the fixed tiles and then the extras out in four columns. The number and order of the tiles
// do not depend on the width, so a pressed index and the button indices still mean the same key
// after a rebuild.
void PadSurface::buildGrid(qreal width)
{
    const RemotePadMetrics &m = m_metrics;
    m_targets.clear();
    m_designWidth = std::clamp(width, 1.0, kGridMaxWidth);
    const qreal gap = m.groupGap;
    // Three gaps separate four columns. At a width of 410 with gaps of 14 a tile is (410 - 42) / 4
    // = 92 wide, and with labels 92 / 0.92 = 100 high. The lower bound keeps the tiles from
    // vanishing or turning negative in a very narrow widget.
    const qreal tileW = std::max(1.0, (m_designWidth - 3 * gap) / 4);
    const qreal tileH = tileW / (m.showLabels ? 0.92 : 1.05);
    const QList<GridTileSpec> fixed = gridTiles(m_options.accentColor);
    const int count = int(fixed.size() + m_options.extras.size());
    for (int i = 0; i < count; ++i) {
        Target t;
        t.shape = Target::Shape::tile;
        // Column and row come from the index: with those tiles, index 5 is column 1 of row 1, at x
        // 106 and y 114.
        t.rect = QRectF((i % 4) * (tileW + gap), (i / 4) * (tileH + gap), tileW, tileH);
        t.iconSize = 26;
        if (i < fixed.size()) {
            const GridTileSpec &spec = fixed[i];
            t.icon = QString::fromLatin1(spec.icon);
            t.label = spec.label;
            t.key = spec.key;
            t.color = spec.color;
            t.repeat = spec.repeat;
            t.tooltip = spec.key == RemoteKey::powerOn    ? hintOr(m_options.powerOnHint, t.label)
                        : spec.key == RemoteKey::powerOff ? hintOr(m_options.powerOffHint, t.label)
                                                          : t.label;
        } else {
            const RemotePadAction &action = m_options.extras[i - fixed.size()];
            t.icon = action.icon;
            t.label = action.label;
            t.tooltip = action.label;
            // The position within the extras, not within all tiles, because fire() uses it to
            // index the options' list.
            t.extra = int(i - fixed.size());
        }
        m_targets << t;
    }
    // Rounds up, so a partly filled last row counts: 17 tiles make 20 / 4 = 5 rows, which at 100
    // high with gaps of 14 take 556.
    const int rows = (count + 3) / 4;
    m_naturalHeight = rows * tileH + std::max(0, rows - 1) * gap;
}

// The top left corner of the drawing in widget pixels, centred in the spare space. A graphic
// remote of 340 by 596 in 400 by 700 starts at (30, 52). When the widget is smaller than the
// drawing the offset stops at 0, so the beginning stays visible.
QPointF PadSurface::origin() const
{
    const qreal w = m_designWidth * m_scale;
    const qreal h = m_naturalHeight * m_scale;
    return {std::max(0.0, (width() - w) / 2), std::max(0.0, (height() - h) / 2)};
}

// The pointer leads into m_targets and is good only until the next build, so use it at once. An
// extra has no key and is never found here.
const Target *PadSurface::target(RemoteKey key) const
{
    for (const Target &t : m_targets)
        if (t.key == key)
            return &t;
    return nullptr;
}

const Target *PadSurface::extraTarget(int index) const
{
    // A negative index finds nothing, whatever the targets carry.
    for (const Target &t : m_targets)
        if (t.extra == index && index >= 0)
            return &t;
    return nullptr;
}

QPoint PadSurface::centreOf(const Target &target) const
{
    return (origin() + target.rect.center() * m_scale).toPoint();
}

int PadSurface::tileCount() const
{
    return graphic() ? 0 : int(m_targets.size());
}

int PadSurface::hit(const QPointF &widgetPos) const
{
    // The reverse of what paintEvent() does: first take off the offset, which is in pixels, then
    // divide by the scale.
    const QPointF p = (widgetPos - origin()) / m_scale;
    // The OK key sits inside the ring; it is found before the arrows around it.
    for (int i = int(m_targets.size()) - 1; i >= 0; --i) {
        const Target &t = m_targets[i];
        if (t.shape == Target::Shape::circle) {
            const QPointF d = p - t.rect.center();
            // Compares squared distances, so the corners of a round key's box do not count as the
            // key.
            if (d.x() * d.x() + d.y() * d.y() <= (t.rect.width() / 2) * (t.rect.width() / 2))
                return i;
        } else if (t.rect.contains(p)) {
            return i;
        }
    }
    return -1;
}

// The one way out for mouse, repeat and accessible presses. A target's key goes before its extra
// number, and a callback that is not set makes the press do nothing.
void PadSurface::fire(int index)
{
    if (index < 0 || index >= m_targets.size())
        return;
    // Haptic requests do nothing on a desktop.
    const Target t = m_targets[index];
    if (t.key) {
        if (m_options.onSend)
            m_options.onSend(*t.key);
    } else if (t.extra >= 0 && t.extra < m_options.extras.size() && m_options.onExtra) {
        m_options.onExtra(m_options.extras[t.extra]);
    }
}

// Back to rest, whether the press ended by release, by hiding or by a new press. Both timers must
// stop here, or a held volume key would go on sending.
void PadSurface::endPress()
{
    m_holdTimer.stop();
    m_repeatTimer.stop();
    m_pressed = -1;
    m_held = false;
    update();
}

void PadSurface::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    endPress();
    m_pressed = hit(event->position());
    // Only repeating keys start the timer; the others wait for the release however long they are
    // held. The delay is the platform's own press-and-hold time.
    if (m_pressed >= 0 && m_targets[m_pressed].repeat)
        m_holdTimer.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    update();
}

void PadSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Copied first because endPress() resets both. The key fires last, with the press already
    // cleared, and only if the pointer is still on the key it went down on; sliding off cancels a
    // press that has not yet fired.
    const int pressed = m_pressed;
    const bool held = m_held;
    endPress();
    if (pressed >= 0 && !held && hit(event->position()) == pressed)
        fire(pressed);
}

void PadSurface::hideEvent(QHideEvent *event)
{
    // A surface hidden during a press may never get the release, which would leave the key
    // repeating.
    endPress();
    QWidget::hideEvent(event);
}

void PadSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grid takes the width it really got, which can differ from the one RemotePad asked for.
    // The graphic remote only needs its buttons moved, because its centring depends on the size.
    if (!graphic())
        buildGrid(width());
    placeKeyButtons();
}

bool PadSurface::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // One widget paints all the keys, so the tooltip has to be looked up by position; between
        // keys an open one is hidden.
        const int i = hit(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(), m_targets[i].tooltip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Draws one key in design units; the painter already carries offset and scale. Tiles always show
// their label, round keys only when asked to, and an arrow has no background until it is pressed.
void PadSurface::paintTarget(QPainter &p, const Target &t, bool pressed) const
{
    const ColorScheme colors = colorScheme();
    const QColor text = colors.onSurface;
    QFont labelFont = font();
    labelFont.setPixelSize(TextSizes::labelSmall);
    QColor iconColor = t.color.isValid() ? t.color : text;
    QRectF iconRect = t.rect;

    if (t.shape == Target::Shape::tile) {
        p.setPen(Qt::NoPen);
        p.setBrush(pressed ? neutralSurface().lighter(140) : neutralSurface());
        p.drawRoundedRect(t.rect, 12, 12);
        const qreal labelH = kLabelHeight;
        const qreal blockH = t.iconSize + 4 + labelH;
        // Icon and label are centred as one block: 26 + 4 + 16 = 46 in a tile 100 high starts 27
        // down, which puts the label at 57.
        const qreal top = t.rect.top() + (t.rect.height() - blockH) / 2;
        iconRect = QRectF(t.rect.left(), top, t.rect.width(), t.iconSize);
        p.setFont(labelFont);
        p.setPen(text);
        const QRectF labelRect(t.rect.left() + 4, top + t.iconSize + 4, t.rect.width() - 8, labelH);
        // The label font must be set on the painter before this, because the shortening measures
        // with it. Brand labels of any length stay inside their tile this way.
        p.drawText(labelRect, Qt::AlignCenter, p.fontMetrics().elidedText(t.label, Qt::ElideRight, int(labelRect.width())));
    } else if (t.shape == Target::Shape::circle) {
        QColor fill = neutralSurface();
        if (t.filled) {
            fill = t.color.isValid() ? t.color : colors.primary;
            iconColor = colors.onPrimary;
            // A filled key stands a little higher than the others.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 110));
            p.drawEllipse(t.rect.translated(0, 2));
        }
        if (pressed)
            fill = fill.lighter(140);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(t.rect);
        if (t.showLabel) {
            p.setFont(labelFont);
            p.setPen(text);
            const QRectF labelRect(t.rect.center().x() - 45, t.rect.bottom() + kLabelSpacing, 90, kLabelHeight);
            p.drawText(labelRect, Qt::AlignCenter, t.label);
        }
    } else if (pressed) {
        p.setPen(Qt::NoPen);
        QColor glow = m_options.accentColor;
        glow.setAlphaF(0.25);
        p.setBrush(glow);
        p.drawEllipse(t.rect);
    }
    // The icon is a name drawn as text in the icon font, so this font must replace the label font
    // set above.
    p.setFont(materialIconFont(int(t.iconSize)));
    p.setPen(iconColor);
    p.drawText(iconRect, Qt::AlignCenter, t.icon);
}

void PadSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The surface is disabled along with the pad that contains it, so the whole drawing fades
    // without any key knowing about it.
    p.setOpacity(isEnabled() ? 1.0 : RemotePad::kDisabledOpacity);
    // Offset before scale: origin() is in widget pixels and would itself be scaled the other way
    // round.
    p.translate(origin());
    p.scale(m_scale, m_scale);
    const ColorScheme colors = colorScheme();

    if (graphic()) {
        // The ring: a soft shadow, the surface and a border in the accent.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(m_dpad.translated(0, 3).adjusted(-2, -2, 2, 2));
        QColor ring = m_options.accentColor;
        ring.setAlphaF(0.35);
        p.setPen(QPen(ring, 2));
        p.setBrush(neutralSurface());
        // A pen of 2 straddles its outline, so drawing 1 unit further in keeps the border within
        // the ring's rectangle.
        p.drawEllipse(m_dpad.adjusted(1, 1, -1, -1));
        QFont sectionFont = font();
        sectionFont.setPixelSize(TextSizes::labelSmall);
        sectionFont.setWeight(QFont::DemiBold);
        sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        p.setFont(sectionFont);
        p.setPen(colors.onSurfaceVariant);
        for (const auto &[rect, text] : m_sectionLabels)
            p.drawText(rect, Qt::AlignCenter, text);
    }
    for (int i = 0; i < m_targets.size(); ++i)
        paintTarget(p, m_targets[i], i == m_pressed);
}

} // namespace kelzo::remote_pad
