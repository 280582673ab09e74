/*
 * Shows the picture that a shared cache polls for one address, and fades from the old content to
 * the new. The cache announces a change, refresh reads the cached entry and picks a state, and
 * display turns that into a layer and starts the fade. Without a picture a black tile with an icon
 * stands in, and the reason goes to the tooltip and the accessible description. Polling is started
 * and stopped in pairs for the address held at that moment.
 */
#include "ui/streams/still_image_view.h"

#include "ui/streams/box_fit.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <utility>

namespace kelzo::streams {

namespace {

// The tile's identity: repeated failures do not fade.
constexpr quint64 kTileIdentity = 0;
constexpr qreal kCornerRadius = 10;

} // namespace

StillImageView::StillImageView(GlobalImageCacheService &cache, const QString &address, QWidget *parent, int period_ms)
    : QWidget(parent), m_cache(&cache), m_address(address), m_period_ms(period_ms), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("stillImageView"));
    // Clicks pass through to the parent widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setDuration(kStillFade_ms);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fadeIn = value.toDouble();
        update();
    });
    // The outgoing picture is released once the new one covers it fully.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_previous = Layer{};
        m_fadeIn = 1.0;
        update();
    });
    // The cache reports changes for all its addresses, so the others are filtered out.
    connect(&cache, &GlobalImageCacheService::pictureChanged, this, [this](const QString &changed) {
        if (changed == m_address)
            refresh();
    });
    // The fade is fully set up by now, as refresh may start it straight away.
    subscribe();
    refresh();
}

StillImageView::~StillImageView()
{
    unsubscribe();
}

void StillImageView::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    // Must run before m_address changes, because it stops polling for whatever address is stored.
    unsubscribe();
    m_address = address;
    subscribe();
    refresh();
}

void StillImageView::subscribe()
{
    if (m_cache && !m_address.isEmpty())
        m_cache->startPolling(m_address, m_period_ms);
}

void StillImageView::unsubscribe()
{
    if (m_cache && !m_address.isEmpty())
        m_cache->stopPolling(m_address);
}

bool StillImageView::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

void StillImageView::refresh()
{
    if (m_address.isEmpty()) {
        display(State::noAddress, QStringLiteral("No picture address"), {});
        return;
    }
    const StillPicture still = m_cache ? m_cache->picture(m_address) : StillPicture{};
    // A held picture is preferred to a failure, so a failed poll does not replace it while the
    // cache still holds it.
    if (still.holdsPicture()) {
        QImage image = QImage::fromData(still.bytes);
        if (!image.isNull())
            display(State::shown, QString(), std::move(image));
        else
            display(State::failed, QStringLiteral("The answer is not a picture"), {});
    } else if (!still.failure.isEmpty()) {
        display(State::failed, still.failure, {});
    } else {
        display(State::waiting, QStringLiteral("Waiting for the first picture"), {});
    }
}

void StillImageView::display(State state, const QString &reason, QImage image)
{
    m_state = state;
    m_reason = reason;
    setToolTip(reason);
    setAccessibleDescription(reason);
    // Each decoded picture gets a new number, so even identical bytes fade in again. Without a
    // picture the number is the tile's, so going from waiting to failed updates the texts above
    // but starts no fade.
    const quint64 identity = image.isNull() ? kTileIdentity : ++m_pictures;
    if (identity == m_current.identity)
        return;
    // Only the outgoing layer stays beneath the one fading in.
    m_previous = std::exchange(m_current, Layer{std::move(image), identity});
    // Stopping halfway does not emit finished, so the layer just saved in m_previous is kept for
    // the new fade.
    m_fade->stop();
    m_fadeIn = 0.0;
    m_fade->start();
    update();
}

void StillImageView::paintLayer(QPainter &painter, const Layer &layer) const
{
    if (!layer.image.isNull()) {
        // Cover fills the widget and lets the longer side reach outside it, where the clip cuts it
        // off.
        painter.drawImage(fittedRect(layer.image.size(), rect(), BoxFit::cover), layer.image);
        return;
    }
    painter.fillRect(rect(), Qt::black);
    // A third of the shorter side, held between 16 and 48: a height of 90 in a wider widget gives
    // 30, one of 300 gives 48.
    const int side = std::clamp(std::min(width(), height()) / 3, 16, 48);
    const QPixmap icon =
        materialIconPixmap(QStringLiteral("image_not_supported"), side, QColor(Qt::gray), devicePixelRatioF());
    painter.drawPixmap(QRect(rect().center() - QPoint(side / 2, side / 2), QSize(side, side)), icon);
}

void StillImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    // The old layer is painted at full strength and the new one over it with growing opacity, so
    // the background does not show through midway.
    if (isFading())
        paintLayer(painter, m_previous);
    painter.setOpacity(isFading() ? m_fadeIn : 1.0);
    paintLayer(painter, m_current);
}

} // namespace kelzo::streams
