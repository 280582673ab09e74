/*
 * Builds the drawn remote once, in the constructor, as a nested set of widgets: scroll area, host,
 * painted body, then the keys from top to bottom. Presses from ordinary keys and from the rocker
 * halves meet in tap(), which hands the RemoteKey to the handler in the options. Keys are found
 * again by their label through m_keys. The enabled state is read from the options at construction
 * and has no setter here, so a change of state means a new pad.
 */
#include "ui/remotes/appletv/apple_tv_graphic_pad.h"

#include "ui/base/theme.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/appletv/apple_tv_pad_keys.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::appletv {

namespace {

const QColor kOnGreen(0xFF34C759u);
const QColor kSleepRed(0xFFFF453Au);

// The card the keys sit on, drawn like the remote's own body.
class RemoteBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 22), 1));
        painter.setBrush(QColor::fromRgba(AppleTvRemoteColors::body));
        // The half-pixel inset keeps the 1-pixel outline inside the widget, because a pen is
        // centred on its path. A body 268 wide is outlined from 0.5 to 267.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 36, 36);
    }
};

// The round click pad behind its four arrows and the centre button.
class ClickPad : public QWidget
{
public:
    explicit ClickPad(QWidget *parent) : QWidget(parent)
    {
        // The keys on the click pad are placed by coordinates worked out from this same constant,
        // so a layout must not stretch or shrink it.
        setFixedSize(AppleTvGraphicPad::kClickPadSize, AppleTvGraphicPad::kClickPadSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 18), 1));
        painter.setBrush(QColor::fromRgba(AppleTvRemoteColors::clickPad));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// Fades the pad to its state over a short time: the scaffold builds the pad
// anew when keys start or stop being accepted.
void fadeTo(QWidget *pad, bool enabled)
{
    auto *effect = new QGraphicsOpacityEffect(pad);
    // The start is the opposite state: an enabled pad rises from 0.42 to 1.0, a disabled one sinks
    // from 1.0 to 0.42.
    effect->setOpacity(enabled ? AppleTvGraphicPad::kDisabledOpacity : 1.0);
    pad->setGraphicsEffect(effect);
    // The effect is the animation's parent, so replacing the effect or deleting the pad takes a
    // running fade with it.
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(AppleTvGraphicPad::kFade_ms);
    fade->setEndValue(enabled ? 1.0 : AppleTvGraphicPad::kDisabledOpacity);
    // Only the enabled pad drops its effect at the end. A disabled pad must keep it, as the effect
    // is what holds it dimmed.
    if (enabled)
        QObject::connect(fade, &QPropertyAnimation::finished, pad, [pad] { pad->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

AppleTvGraphicPad::AppleTvGraphicPad(AppleTvGraphicPadOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("appleTvGraphicPad"));
    m_scroll = fillWithPadScrollArea(this, QStringLiteral("appleTvPadScroll"));

    auto *host = new QWidget(m_scroll);
    auto *centring = new QHBoxLayout(host);
    centring->setContentsMargins(8, 8, 8, 8);
    m_body = new RemoteBody(host);
    m_body->setObjectName(QStringLiteral("appleTvRemoteBody"));
    m_body->setMaximumWidth(kBodyMaxWidth);
    // Together with the maximum this lets the body range from 220 (196 + 24) to 268 wide.
    m_body->setMinimumWidth(kClickPadSize + 24);
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    centring->addStretch(1);
    // Stretch 100 against 1 on either side gives the body nearly all the width until it reaches
    // its maximum; the two side stretches then share the rest and keep it centred.
    centring->addWidget(m_body, 100, Qt::AlignTop);
    centring->addStretch(1);

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(18, 20, 18, 24);
    column->setSpacing(20);

    // 1. On and Sleep at the two ends.
    auto *power = new QHBoxLayout;
    power->addWidget(addKey(new AppleTvRoundKey(QStringLiteral("power_settings_new"), QStringLiteral("On"), 40,
                                                m_options.powerOnHint, kOnGreen, false, m_body),
                            RemoteKey::powerOn));
    power->addStretch(1);
    power->addWidget(addKey(new AppleTvRoundKey(QStringLiteral("power_settings_new"), QStringLiteral("Sleep"), 40,
                                                m_options.powerOffHint, kSleepRed, false, m_body),
                            RemoteKey::powerOff));
    column->addLayout(power);

    // 2. The click pad.
    m_clickPad = new ClickPad(m_body);
    m_clickPad->setObjectName(QStringLiteral("appleTvClickPad"));
    const int centre = kClickPadSize / 2;
    // The distance from the rim to an arrow's centre: 52 / 2 + 6 = 32, which leaves 6 pixels
    // between the target and the pad's bounding edge.
    const int edge = AppleTvDirHit::kSize / 2 + 6;
    // Takes the centre of the target and moves its top left corner accordingly. Up is centred at
    // (98, 32), so it lands at (72, 6); Down is centred at (98, 164) and lands at (72, 138).
    const auto arrow = [&](const QString &icon, const QString &label, RemoteKey key, QPoint at) {
        QAbstractButton *hit = addKey(new AppleTvDirHit(icon, label, m_clickPad), key);
        hit->move(at - QPoint(AppleTvDirHit::kSize / 2, AppleTvDirHit::kSize / 2));
    };
    arrow(QStringLiteral("keyboard_arrow_up"), QStringLiteral("Up"), RemoteKey::up, {centre, edge});
    arrow(QStringLiteral("keyboard_arrow_down"), QStringLiteral("Down"), RemoteKey::down, {centre, kClickPadSize - edge});
    arrow(QStringLiteral("keyboard_arrow_left"), QStringLiteral("Left"), RemoteKey::left, {edge, centre});
    arrow(QStringLiteral("keyboard_arrow_right"), QStringLiteral("Right"), RemoteKey::right, {kClickPadSize - edge, centre});
    constexpr int kSelect = 64;
    // Select starts at 98 - 32 = 66 both ways and ends at 130. The Up target ends at 58, so 8
    // pixels stay free between them and no press is ambiguous.
    addKey(new AppleTvSelectKey(kSelect, m_clickPad), RemoteKey::select)->move(centre - kSelect / 2, centre - kSelect / 2);
    column->addWidget(m_clickPad, 0, Qt::AlignHCenter);

    // 3. Back and Home, evenly spaced.
    auto *navigation = new QHBoxLayout;
    navigation->addStretch(1);
    navigation->addWidget(addKey(new AppleTvRoundKey(QStringLiteral("chevron_left"), QStringLiteral("Back"), 52,
                                                     QString(), QColor(), false, m_body),
                                 RemoteKey::back));
    navigation->addStretch(1);
    navigation->addWidget(addKey(new AppleTvRoundKey(QStringLiteral("tv"), QStringLiteral("Home"), 52, QString(),
                                                     QColor(), false, m_body),
                                 RemoteKey::home));
    navigation->addStretch(1);
    column->addLayout(navigation);

    // 4. Play/Pause.
    column->addWidget(addKey(new AppleTvRoundKey(QStringLiteral("play_arrow"), QStringLiteral("Play/Pause"), 56,
                                                 QString(), QColor(), true, m_body),
                             RemoteKey::playPause),
                      0, Qt::AlignHCenter);

    // 5. The volume rocker.
    auto *rocker = new QWidget(m_body);
    rocker->setObjectName(QStringLiteral("appleTvVolumeRocker"));
    rocker->setFixedWidth(56);
    auto *halves = new QVBoxLayout(rocker);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    // The halves do not go through addKey(): they report taps and repeats through their own
    // callbacks, and connecting clicked as well would send a tap twice. The name and the m_keys
    // entry are therefore set here, in the same form.
    const auto half = [this, rocker](const QString &icon, const QString &label, bool upper, RemoteKey key) {
        auto *button = new AppleTvRockerHalf(
            icon, label, upper, [this, key] { tap(key); }, [this, key] { tap(key); }, rocker);
        button->setFixedSize(56, 60);
        button->setObjectName(QStringLiteral("appleTvKey_") + label);
        m_keys.insert(label, button);
        return button;
    };
    halves->addWidget(half(QStringLiteral("add"), QStringLiteral("Vol +"), true, RemoteKey::volUp));
    auto *divider = new QFrame(rocker);
    divider->setFixedHeight(1);
    divider->setFrameShape(QFrame::HLine);
    setDivider(divider);
    halves->addWidget(divider);
    // The label holds the minus sign U+2212, not a hyphen; a lookup through key() or rockerHalf()
    // must use the same character.
    halves->addWidget(half(QStringLiteral("remove"), QStringLiteral("Vol \u2212"), false, RemoteKey::volDown));
    column->addWidget(rocker, 0, Qt::AlignHCenter);

    // The host is handed over only after its layout is filled, since QScrollArea::setWidget
    // expects the layout to be in place.
    m_scroll->setWidget(host);
    // Disabling the pad disables its child keys too, and a rocker half that is repeating stops on
    // that change.
    setEnabled(m_options.enabled);
    fadeTo(this, m_options.enabled);
}

// Gives nullptr both for an unknown label and for a key that is not a rocker half, such as "Back".
AppleTvRockerHalf *AppleTvGraphicPad::rockerHalf(const QString &label) const
{
    return qobject_cast<AppleTvRockerHalf *>(m_keys.value(label));
}

// Needs the button's text to be set already, which the key constructors do, because the text
// becomes both the object name and the lookup entry. Labels must be unique: a second key with the
// same one would replace the first in m_keys. Returns the same button so that the caller can place
// it in one expression.
QAbstractButton *AppleTvGraphicPad::addKey(QAbstractButton *button, RemoteKey key)
{
    button->setObjectName(QStringLiteral("appleTvKey_") + button->text());
    m_keys.insert(button->text(), button);
    connect(button, &QAbstractButton::clicked, this, [this, key] { tap(key); });
    return button;
}

// The one gate before sending. It checks the options as well as relying on the widget state, and
// skips an empty handler, since calling an empty std::function throws.
void AppleTvGraphicPad::tap(RemoteKey key)
{
    if (m_options.enabled && m_options.onSend)
        m_options.onSend(key);
}

} // namespace kelzo::appletv
