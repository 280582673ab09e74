/*
 * Shows the ECP keys as labelled chips, grouped under captions below the strip of pinned channels.
 * The grid builds one chip per key spec and gives it an action that calls back into the stored
 * options. A chip decides from its spec whether it sends once per click or repeats while held,
 * using one timer to detect the long press and another for the ticks. Chips are found again by
 * object name, so the name built in the chip constructor and the one in chip() must agree.
 */
#include "ui/remotes/roku/roku_grid_pad.h"

#include "ui/base/theme.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/roku/roku_pad_parts.h"
#include "ui/remotes/roku/roku_services_strip.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyleHints>
#include <QVBoxLayout>

namespace kelzo::roku {

namespace {

constexpr int kChipHeight = 36;
constexpr int kChipIcon = 16;
constexpr int kChipPadding = 12;
constexpr int kChipGap = 5;
constexpr int kGridWidth = 760;

// Shared by sizeHint() and paintEvent(): measuring with another weight than the one drawn would
// cut the label or leave a gap.
QFont chipFont(const QFont &base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

RokuChipKey::RokuChipKey(RokuEcpKeySpec spec, QColor accent, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_spec(std::move(spec)), m_accent(std::move(accent)), m_action(std::move(action))
{
    // A spec with no ECP name stands for the key that opens the keyboard, so it gets a fixed
    // suffix; chip() maps an empty name the same way.
    setObjectName(QStringLiteral("rokuChip_") + (m_spec.ecp.isEmpty() ? QStringLiteral("keyboard") : m_spec.ecp));
    setText(m_spec.label);
    setToolTip(m_spec.label);
    setAccessibleName(m_spec.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kChipHeight);
    m_hold.setSingleShot(true);
    m_repeat.setInterval(kRepeatInterval_ms);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        if (m_action)
            m_action();
    });
    if (!m_spec.repeat) {
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_action)
                m_action();
        });
        // A key that does not repeat leaves here, so its presses never start the hold timer.
        return;
    }
    // A short press sends once on release; a long press sends at its start
    // and then on every tick until it ends.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        // Marks the press as already sent, so that the click at its end does not send again. A
        // hold that lasts for three ticks sends four times: once here and three times from
        // m_repeat.
        m_held = true;
        if (m_action)
            m_action();
        startRepeat();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        // Reset on press as well as on click, because a press that ends outside the chip gives no
        // click and would leave the flag set for the next one.
        m_held = false;
        m_hold.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    });
    // QAbstractButton emits released before clicked, so m_held must be left alone here: the click
    // handler still has to read it.
    connect(this, &QAbstractButton::released, this, [this] {
        m_hold.stop();
        stopRepeat();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_held && m_action)
            m_action();
        m_held = false;
    });
}

void RokuChipKey::startRepeat()
{
    m_repeat.stop();
    m_repeat.start();
}

void RokuChipKey::stopRepeat()
{
    m_repeat.stop();
}

// A chip hidden while held down may not see the release, and its timers would go on sending.
void RokuChipKey::hideEvent(QHideEvent *event)
{
    m_hold.stop();
    stopRepeat();
    QAbstractButton::hideEvent(event);
}

QSize RokuChipKey::sizeHint() const
{
    const QFontMetrics metrics(chipFont(font()));
    // The fixed parts add up to 24 + 16 + 5 = 45, so a label 40 wide gives a chip of 85 by 36.
    // paintEvent() subtracts the same 45 from the width to get the text area.
    return {kChipPadding * 2 + kChipIcon + kChipGap + metrics.horizontalAdvance(m_spec.label), kChipHeight};
}

void RokuChipKey::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_spec.primary ? m_accent : rokuKeyFill(false);
    // darker(120) divides the brightness of the accent by 1.2; the other chips take the pressed
    // fill shared by the Roku keys.
    if (isDown())
        fill = m_spec.primary ? fill.darker(120) : rokuKeyFill(true);
    const QColor content = m_spec.primary ? scheme.onPrimary : scheme.onSurface;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    const QPixmap icon = materialIconPixmap(m_spec.icon, kChipIcon, content, devicePixelRatioF());
    painter.drawPixmap(QPoint(kChipPadding, (height() - kChipIcon) / 2), icon);
    painter.setFont(chipFont(font()));
    painter.setPen(content);
    const QRect textRect(kChipPadding + kChipIcon + kChipGap, 0, width() - kChipPadding * 2 - kChipIcon - kChipGap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_spec.label);
}

RokuGridPad::RokuGridPad(RokuGridPadOptions options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("rokuGridPad"));
    m_scroll = fillWithPadScrollArea(this, QStringLiteral("rokuPadScroll"));

    // Centred and at most a comfortable reading width on wide screens.
    auto *host = new QWidget(m_scroll);
    auto *centring = new QHBoxLayout(host);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(host);
    body->setMaximumWidth(kGridWidth);
    centring->addStretch(1);
    // Takes nearly all the width up to the maximum of 760, beyond which the side stretches centre
    // it.
    centring->addWidget(body, 100);
    centring->addStretch(1);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    m_strip = new RokuServicesStrip(m_options.favorites, m_options.iconBaseUrl, m_options.onLaunch,
                                    m_options.onEditChannels, m_options.enabled, m_options.icons, body);
    column->addWidget(m_strip);
    column->addSpacing(12);

    const QColor accent = m_options.accentColor;
    for (const RokuEcpGroup group : rokuEcpGroups()) {
        column->addWidget(makeRokuCaption(rokuEcpGroupTitle(group).toUpper(), body));
        column->addSpacing(6);
        auto *chips = new QWidget(body);
        auto *flow = new FlowLayout(chips);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacings(6, 6);
        QList<RokuEcpKeySpec> specs;
        // Keeps the order of the key table within a group.
        for (const RokuEcpKeySpec &spec : rokuEcpKeys())
            if (spec.group == group)
                specs.append(spec);
        // The chip that opens the keyboard comes after the keys of its group.
        if (group == RokuEcpGroup::keyboard)
            specs.append(rokuKeyboardChip());
        for (const RokuEcpKeySpec &spec : specs) {
            // An empty ECP name has nothing to send, so it selects the keyboard callback.
            // Otherwise the spec is copied into the action, since the list it comes from ends with
            // this pass of the loop.
            std::function<void()> action;
            if (spec.ecp.isEmpty())
                action = [this] {
                    if (m_options.onOpenKeyboard)
                        m_options.onOpenKeyboard();
                };
            else
                action = [this, spec] {
                    if (m_options.onKeySpec)
                        m_options.onKeySpec(spec);
                };
            flow->addWidget(new RokuChipKey(spec, accent, std::move(action), chips));
        }
        column->addWidget(chips);
        column->addSpacing(10);
    }
    column->addStretch(1);
    m_scroll->setWidget(host);
    setRokuPadEnabled(this, m_options.enabled);
}

// Returns null when no chip carries that name; an empty name finds the keyboard chip.
RokuChipKey *RokuGridPad::chip(const QString &ecp) const
{
    return findChild<RokuChipKey *>(QStringLiteral("rokuChip_") + (ecp.isEmpty() ? QStringLiteral("keyboard") : ecp));
}

QList<RokuChipKey *> RokuGridPad::chips() const
{
    // The search is recursive, which it has to be: the chips sit several levels down, inside the
    // scroll area and their group widgets.
    return findChildren<RokuChipKey *>();
}

} // namespace kelzo::roku
