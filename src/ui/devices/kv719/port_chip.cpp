/*
 * Builds one chip for an input or output port, with a name body and, where a stream address is
 * found, a small live preview beside or above it. The look is fixed in the constructor from the
 * selected flag, the kind and the window's width. Body and preview are both press areas that send
 * a short press to tap and a held one to _handleTap. A tap only reports to the owner's callback,
 * while a held input opens its stream in a modal.
 */
#include "ui/devices/kv719/port_chip.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/stream_cache.h"
#include "ui/app/theme.h"
#include "ui/devices/kv719/port_actions.h"
#include "ui/devices/kv719/port_preview.h"
#include "ui/devices/kv719/stream_modal.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

constexpr int kLongPress_ms = 500;

// Takes presses: a short one is a tap, a held one a long press.
class PressArea : public QFrame
{
public:
    PressArea(std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress))
    {
        m_hold = new QTimer(this);
        m_hold->setSingleShot(true);
        m_hold->setInterval(kLongPress_ms);
        // Once this has fired, the single-shot timer is inactive, and that is how the release
        // knows not to add a tap to the long press.
        connect(m_hold, &QTimer::timeout, this, [this] {
            if (m_onLongPress)
                m_onLongPress();
        });
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only the left button starts the timer, so releasing another button finds it inactive and
        // does nothing.
        if (event->button() == Qt::LeftButton)
            m_hold->start();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (!m_hold->isActive())
            return;
        // Stopping the timer first keeps the long press from firing after a short one has been
        // handled.
        m_hold->stop();
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer *m_hold;
};

// Takes off at most one bracket at each end: "[Camera]" becomes "Camera", "[[A]]" becomes "[A]".
QString stripBrackets(QString text)
{
    if (text.startsWith(u'['))
        text.remove(0, 1);
    if (text.endsWith(u']'))
        text.chop(1);
    return text;
}

// Writes alpha first, as Qt style sheets read eight-digit colours: white with alpha 31 becomes
// #1fffffff. A plain name would lose the transparency.
QString css(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

} // namespace

SwitchChip::SwitchChip(int port, const QString &icon, const QColor &color, const QString &name,
                       const QString &connection, bool selected, OnSelected onSelected, const QString &kind,
                       Device *device, StreamCache *cache, const Json &record, PreviewPool *pool, QWidget *parent)
    : QWidget(parent), m_port(port), m_selected(selected), m_onSelected(std::move(onSelected)), m_kind(kind),
      m_device(device), m_cache(cache), m_record(record)
{
    setObjectName(isInput() ? QStringLiteral("inputChip") : QStringLiteral("outputChip"));
    // An unnamed port is labelled from 1, so port 0 shows as P1.
    m_shownName = name.isEmpty() ? QStringLiteral("P%1").arg(port + 1) : name;
    const ColorScheme scheme = colorScheme();
    // Falls back to the primary colour for themes that define no container colour.
    const QColor container = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    const QColor selectedColor = isInput() ? QColor(0xFF, 0x98, 0x00) : QColor(0x21, 0x96, 0xF3);
    const QColor border = selected ? selectedColor : QColor(255, 255, 255, 31);

    const QString address = _getStreamUrl();
    // Inputs drop their preview in windows up to 600 wide; outputs show theirs at any width. A
    // chip that is its own window counts as wide.
    const bool wideWindow = !window() || window() == this || window()->width() > 600;
    const bool withPreview = !address.isEmpty() && (!isInput() || wideWindow);

    auto *body = new PressArea([this] { tap(); }, [this] { _handleTap(); }, this);
    m_chip = body;
    body->setObjectName(QStringLiteral("chipBody"));
    // Next to a preview only the outer corners are rounded, so the two parts join in a straight
    // edge: on the right for an input, at the bottom for an output.
    const QString radius = !withPreview ? QStringLiteral("border-radius: 8px;")
                           : isInput()  ? QStringLiteral("border-top-right-radius: 8px; border-bottom-right-radius: 8px;")
                                        : QStringLiteral("border-bottom-left-radius: 8px; border-bottom-right-radius: 8px;");
    // A picked chip is filled with its role colour, so its labels (drawn in
    // the container colour) stand out against the fill.
    body->setStyleSheet(QStringLiteral("#chipBody { background: %1; border: %2px solid %3; %4 }")
                            .arg(css(selected ? selectedColor : container))
                            .arg(selected ? 2 : 1)
                            .arg(css(border), radius));
    const QColor nameColor = selected ? container : color;
    auto *lines = new QVBoxLayout(body);
    lines->setContentsMargins(10, 4, 10, 4);
    lines->setSpacing(0);
    auto *first = new QHBoxLayout;
    first->setSpacing(4);
    // An input has just its name; the icon and the connection line below belong to outputs.
    if (!isInput()) {
        auto *iconLabel = new QLabel(body);
        iconLabel->setPixmap(materialIconPixmap(icon, 16, nameColor));
        first->addWidget(iconLabel);
    }
    auto *nameLabel = new QLabel(m_shownName, body);
    nameLabel->setObjectName(QStringLiteral("chipName"));
    nameLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: %1; background: transparent;").arg(css(nameColor)));
    first->addWidget(nameLabel, 1);
    lines->addLayout(first);
    if (!isInput()) {
        m_connection = new QLabel(stripBrackets(connection), body);
        m_connection->setObjectName(QStringLiteral("chipConnection"));
        m_connection->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                        .arg(css(selected ? scheme.surface : QColor(0xFF, 0x98, 0x00))));
        lines->addWidget(m_connection);
    }
    if (isInput())
        body->setFixedHeight(45);

    // An input has its preview to the left of the body, an output above it. The cast gives both
    // branches of the conditional a common type.
    QBoxLayout *outer = isInput() ? static_cast<QBoxLayout *>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (withPreview) {
        m_preview = buildPreview(address, pool);
        outer->addWidget(m_preview);
    }
    outer->addWidget(body, 1);
    if (!isInput())
        outer->setAlignment(Qt::AlignBottom);
    // An output is as wide as its 160 preview; an input has 80 for the preview and 160 left for
    // the body.
    setFixedWidth(isInput() ? 240 : 160);
}

// Any kind other than inPort is treated as an output throughout the class.
bool SwitchChip::isInput() const
{
    return m_kind == QLatin1String("inPort");
}

// An input uses its own port number, taken from the record when it has one and from m_port
// otherwise. An output uses the number of the input that feeds it, so an output with no input
// gives an empty address.
QString SwitchChip::_getStreamUrl() const
{
    if (!m_device)
        return QString();
    try {
        qint64 n = m_port;
        if (isInput()) {
            if (hasValue(m_record, "inPort"))
                n = memberInt(m_record, "inPort");
        } else {
            // An empty record counts as none; the first entry of the device's ports with this
            // outPort and a switchId is then used instead.
            const Json *record = m_record.is_object() && !m_record.empty() ? &m_record : nullptr;
            if (!record) {
                for (auto it = m_device->ports.begin(); it != m_device->ports.end(); ++it) {
                    if (hasValue(it.value(), "outPort") && memberInt(it.value(), "outPort") == m_port
                        && hasValue(it.value(), "switchId")) {
                        record = &it.value();
                        break;
                    }
                }
            }
            if (!record || !hasValue(*record, "input"))
                return QString();
            n = memberInt(*record, "input");
        }
        return inputStreamUrl(*m_device, n);
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("KV719: Error getting stream URL: ") + QString::fromUtf8(error.what()));
        return QString();
    }
}

QString SwitchChip::shownConnection() const
{
    return m_connection ? m_connection->text() : QString();
}

QWidget *SwitchChip::buildPreview(const QString &address, PreviewPool *pool)
{
    const QColor selectedColor = isInput() ? QColor(0xFF, 0x98, 0x00) : QColor(0x21, 0x96, 0xF3);
    const QColor border = m_selected ? selectedColor : QColor(255, 255, 255, 31);
    auto *frame = new PressArea([this] { tap(); }, [this] { _handleTap(); }, this);
    frame->setObjectName(QStringLiteral("chipPreview"));
    const int w = isInput() ? 80 : 160;
    const int h = isInput() ? 45 : 90;
    // The border width is also the layout margin, so the player does not cover the border.
    const int b = isInput() ? 1 : 2;
    frame->setFixedSize(w, h);
    frame->setStyleSheet(QStringLiteral("#chipPreview { background: black; border: %1px solid %2; %3 }")
                             .arg(b)
                             .arg(css(border),
                                  isInput() ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
                                            : QStringLiteral("border-top-left-radius: 8px; border-top-right-radius: 8px;")));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(b, b, b, b);
    // A player from the pool is preferred, so a rebuilt chip can go on with a running stream; a
    // new one is made only when the pool has none for this address.
    QWidget *player = pool ? pool->take(previewKey(address)) : nullptr;
    if (!player && m_cache) {
        PreviewLook look;
        look.fit = streams::BoxFit::cover;
        look.errorView = &adaptiveErrorView;
        look.loadingView = &adaptiveLoadingView;
        QPointer<SwitchChip> self(this);
        // The weak pointer lets an error that arrives after the chip is gone pass without effect.
        look.onMjpegError = [self](const QString &) {
            if (self)
                self->m_mjpegError = true;
        };
        player = makePreviewPlayer(address, *m_cache, look, frame);
    }
    if (player) {
        // A pooled player still has another parent, so it is moved into this frame. Changing the
        // parent hides a widget, which is why show follows.
        player->setParent(frame);
        // Lets presses on the picture fall through to the frame, which tells taps from long
        // presses.
        player->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(player);
        player->show();
    }
    auto *badge = new QLabel(frame);
    badge->setPixmap(materialIconPixmap(QStringLiteral("play_arrow"), 8, Qt::white));
    badge->setFixedSize(14, 14);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #4CAF50; border-radius: 4px;"));
    // The badge is placed by hand so that it floats over the player, 4 from the right edge: x is
    // 142 on an output and 62 on an input. Raising it keeps it above the player added before.
    badge->move(w - 4 - 14, 4);
    badge->raise();
    return frame;
}

// Passes on the selected flag as it stands and does not flip it; changing the pick is up to the
// callback.
void SwitchChip::tap()
{
    if (m_onSelected)
        m_onSelected(m_selected, m_port, m_kind, m_device);
}

void SwitchChip::_handleTap()
{
    // Outputs and inputs without a stream fall back to a tap, so holding them is never without
    // effect when a callback is set.
    const QString address = isInput() ? _getStreamUrl() : QString();
    if (!address.isEmpty())
        _showStreamModal(address);
    else
        tap();
}

void SwitchChip::_showStreamModal(const QString &address)
{
    if (!m_cache)
        return;
    // The default label, such as P1, is replaced by an empty title; only a given name reaches the
    // modal.
    auto *modal = new StreamModal(address, m_shownName == QStringLiteral("P%1").arg(m_port + 1) ? QString() : m_shownName,
                                  *m_cache, window());
    modal->setObjectName(QStringLiteral("streamModal"));
    modal->show();
}

void SwitchChip::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // With exactly one output picked, releasing on an input outside its press areas acts as a long
    // press and opens the stream if there is one; with none or several picked it is a tap.
    if (isInput() && m_device && m_device->selectedOutputs.size() == 1)
        _handleTap();
    else
        tap();
}

} // namespace kelzo::kv719
