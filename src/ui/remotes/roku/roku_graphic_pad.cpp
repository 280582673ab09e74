/*
 * Lays out a drawn remote as one scrollable column of key rows and forwards presses to the
 * callbacks in its options. The constructor creates the keys through addKey(), which registers
 * them by label and routes their clicks through tap(), where presses are dropped while the pad is
 * not enabled. Keys with a RemoteKey go to onSend and two others go by name to onKeypressName,
 * while a click on a pinned channel passes through tap() to onLaunch. The options are stored in
 * the pad and read at press time, so the small handlers capture the pad itself and not the local
 * variables of the constructor.
 */
#include "ui/remotes/roku/roku_graphic_pad.h"

#include "ui/base/theme.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/roku/roku_icon_button.h"
#include "ui/remotes/roku/roku_pad_parts.h"
#include "ui/remotes/roku/roku_services_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::roku {

namespace {

// The arrow and OK positions are computed from this size, so the keys follow when it changes; the
// offset of 30 from the edge is fixed.
constexpr int kDpadSize = 184;
constexpr int kPadWidth = 340;

// The round direction pad: a ring with four arrows and the OK key in its centre.
class Dpad : public QWidget
{
public:
    Dpad(const QColor &accent, QWidget *parent) : QWidget(parent), m_accent(accent)
    {
        setFixedSize(kDpadSize, kDpadSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = m_accent;
        border.setAlphaF(0.35);
        painter.setPen(QPen(border, 2));
        painter.setBrush(rokuKeyFill(false));
        // The pen is 2 wide and centred on the outline, so an inset of 1 keeps the whole stroke
        // inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor m_accent;
};

// Adds a captioned column to the given row and returns it, so that the caller can append keys
// below the caption. The layout belongs to that row; the caption gets the parent passed in.
QVBoxLayout *rocker(QWidget *parent, const QString &caption, QBoxLayout *into)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(makeRokuCaption(caption, parent), 0, Qt::AlignHCenter);
    into->addLayout(column);
    return column;
}

} // namespace

RokuGraphicPad::RokuGraphicPad(RokuGraphicPadOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("rokuGraphicPad"));
    const QColor accent = m_options.accentColor;
    m_scroll = fillWithPadScrollArea(this, QStringLiteral("rokuPadScroll"));

    auto *host = new QWidget(m_scroll);
    auto *centring = new QHBoxLayout(host);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(host);
    body->setMaximumWidth(kPadWidth);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centring->addStretch(1);
    // The stretch of 100 against 1 on both sides gives the body nearly all of a narrow pane. Once
    // it reaches its maximum of 340, the two outer stretches share the rest and keep it centred.
    centring->addWidget(body, 100, Qt::AlignTop);
    centring->addStretch(1);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(14);

    // Makes a click handler for a logical key. The key is copied into the handler, which runs long
    // after this constructor has returned, and an unset callback makes the press do nothing.
    const auto send = [this](RemoteKey key) {
        return [this, key] {
            if (m_options.onSend)
                m_options.onSend(key);
        };
    };
    // The same for keys that are sent by their ECP name instead of a RemoteKey.
    const auto byName = [this](const QString &name) {
        return [this, name] {
            if (m_options.onKeypressName)
                m_options.onKeypressName(name);
        };
    };

    // 1. Power, home, back, mute.
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    RokuIconButton *on = addKey(body, QStringLiteral("power_settings_new"), QStringLiteral("On"), 48, send(RemoteKey::powerOn));
    on->setColor(QColor(0xFF2E7D32u));
    // An empty hint leaves the tooltip of the button as it was.
    if (!m_options.powerOnHint.isEmpty())
        on->setToolTip(m_options.powerOnHint);
    RokuIconButton *off = addKey(body, QStringLiteral("power_off"), QStringLiteral("Off"), 48, send(RemoteKey::powerOff));
    off->setColor(QColor(0xFFD32F2Fu));
    if (!m_options.powerOffHint.isEmpty())
        off->setToolTip(m_options.powerOffHint);
    RokuIconButton *home = addKey(body, QStringLiteral("home"), QStringLiteral("Home"), 48, send(RemoteKey::home));
    home->setColor(accent);
    RokuIconButton *back = addKey(body, QStringLiteral("arrow_back"), QStringLiteral("Back"), 48, send(RemoteKey::back));
    back->setColor(accent);
    RokuIconButton *mute = addKey(body, QStringLiteral("volume_off"), QStringLiteral("Mute"), 48, send(RemoteKey::mute));
    // A stretch before each key and one after the last spread the five keys evenly over the row.
    for (RokuIconButton *key : {on, off, home, back, mute}) {
        top->addStretch(1);
        top->addWidget(key);
    }
    top->addStretch(1);
    column->addLayout(top);

    // 2. Volume rocker, direction pad, playback rocker.
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    QVBoxLayout *volume = rocker(body, QStringLiteral("VOL"), middle);
    volume->addWidget(addKey(body, QStringLiteral("volume_up"), QStringLiteral("Vol +"), 44, send(RemoteKey::volUp)));
    // The label holds the minus sign U+2212, not a hyphen, and key() needs exactly that character
    // to find this button.
    volume->addWidget(addKey(body, QStringLiteral("volume_down"), QStringLiteral("Vol \u2212"), 44, send(RemoteKey::volDown)));
    // The direction pad makes this row taller than the two keys need; the stretch takes up the
    // extra height below them.
    volume->addStretch(1);
    middle->addStretch(1);
    auto *dpad = new Dpad(accent, body);
    dpad->setObjectName(QStringLiteral("rokuDpad"));
    // The keys on the ring are placed by hand, as the direction pad has no layout. Subtracting 24,
    // half the diameter of 48, turns a centre into a top left corner: Up is centred at (92, 30)
    // and so moves to (68, 6), Right at (154, 92) moves to (130, 68).
    const auto arrow = [&](const QString &icon, const QString &label, RemoteKey key, QPoint centre) {
        RokuIconButton *button = addKey(dpad, icon, label, 48, send(key));
        button->setLook(RokuIconButton::Look::bare);
        button->setColor(accent);
        button->setIconSize(32);
        button->move(centre - QPoint(24, 24));
    };
    arrow(QStringLiteral("keyboard_arrow_up"), QStringLiteral("Up"), RemoteKey::up, {kDpadSize / 2, 30});
    arrow(QStringLiteral("keyboard_arrow_down"), QStringLiteral("Down"), RemoteKey::down, {kDpadSize / 2, kDpadSize - 30});
    arrow(QStringLiteral("keyboard_arrow_left"), QStringLiteral("Left"), RemoteKey::left, {30, kDpadSize / 2});
    arrow(QStringLiteral("keyboard_arrow_right"), QStringLiteral("Right"), RemoteKey::right, {kDpadSize - 30, kDpadSize / 2});
    RokuIconButton *ok = addKey(dpad, QString(), QStringLiteral("OK"), 58, send(RemoteKey::select));
    ok->setLook(RokuIconButton::Look::centre);
    ok->setColor(accent);
    // (184 - 58) / 2 puts the corner at 63, so the key spans 63 to 121 on both axes and clears the
    // Up arrow, which ends at 54.
    ok->move((kDpadSize - 58) / 2, (kDpadSize - 58) / 2);
    middle->addWidget(dpad, 0, Qt::AlignVCenter);
    middle->addStretch(1);
    QVBoxLayout *playback = rocker(body, QStringLiteral("PLAY"), middle);
    playback->addWidget(addKey(body, QStringLiteral("fast_rewind"), QStringLiteral("Rev"), 44, send(RemoteKey::rev)));
    RokuIconButton *play = addKey(body, QStringLiteral("play_arrow"), QStringLiteral("Play"), 44, send(RemoteKey::playPause));
    play->setLook(RokuIconButton::Look::filled);
    play->setColor(accent);
    playback->addWidget(play);
    playback->addWidget(addKey(body, QStringLiteral("fast_forward"), QStringLiteral("Fwd"), 44, send(RemoteKey::fwd)));
    playback->addStretch(1);
    column->addLayout(middle);

    // 3. Info row.
    auto *info = new QHBoxLayout;
    info->setSpacing(0);
    // The empty action makes addKey() connect nothing, so the click handler below is the single
    // one and does not pass through tap().
    RokuIconButton *type = addKey(body, QStringLiteral("keyboard"), QStringLiteral("Type"), 44, {});
    type->setColor(accent);
    // Opens the keyboard at once; it sends nothing itself.
    connect(type, &QAbstractButton::clicked, this, [this] {
        if (m_options.onType)
            m_options.onType();
    });
    // The list sets the order on screen: the four keys made here come first and Type, created
    // above for its own click handler, comes last.
    for (RokuIconButton *key :
         {addKey(body, QStringLiteral("info_outline"), QStringLiteral("Info"), 44, send(RemoteKey::info)),
          addKey(body, QStringLiteral("replay_10"), QStringLiteral("Replay"), 44, send(RemoteKey::instantReplay)),
          addKey(body, QStringLiteral("search"), QStringLiteral("Search"), 44, byName(QStringLiteral("Search"))),
          addKey(body, QStringLiteral("sensors"), QStringLiteral("Find"), 44, byName(QStringLiteral("FindRemote"))), type}) {
        info->addStretch(1);
        info->addWidget(key);
    }
    info->addStretch(1);
    column->addLayout(info);

    // 4. The pinned channels.
    m_strip = new RokuServicesStrip(
        m_options.favorites, m_options.iconBaseUrl,
        [this](const RokuApp &channel) {
            // The channel is copied into the action, and the launch is subject to the same enabled
            // test as the keys.
            tap([this, channel] {
                if (m_options.onLaunch)
                    m_options.onLaunch(channel);
            });
        },
        m_options.onEditChannels, m_options.enabled, m_options.icons, body);
    column->addWidget(m_strip);
    column->addStretch(1);

    // The scroll area takes ownership of host. QScrollArea needs the layout of its widget to be in
    // place before this call, so it follows the building of the rows.
    m_scroll->setWidget(host);
    setRokuPadEnabled(this, m_options.enabled);
}

// The label doubles as object name suffix and as the lookup key for key(), so it has to be unique
// on the pad: a second key with the same label would replace the first in m_keys.
RokuIconButton *RokuGraphicPad::addKey(QWidget *parent, const QString &icon, const QString &label, int diameter,
                                       std::function<void()> action)
{
    auto *button = new RokuIconButton(icon, label, diameter, parent);
    button->setObjectName(QStringLiteral("rokuKey_") + label);
    m_keys.insert(label, button);
    if (action)
        connect(button, &QAbstractButton::clicked, this, [this, action] { tap(action); });
    return button;
}

void RokuGraphicPad::tap(const std::function<void()> &action)
{
    // Callers pass a non-empty function; calling an empty std::function would throw.
    if (m_options.enabled)
        action();
}

} // namespace kelzo::roku
