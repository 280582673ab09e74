/*
 * Paints one cached picture and cross-fades to its successor. The constructor subscribes and takes
 * the picture already in the cache without a fade; later pictureChanged signals run take(), which
 * moves the old picture to m_outgoing and starts the animation. paintEvent() draws both layers
 * until the animation finishes and drops the old one.
 */
#include "ui/devices/kv670/still_preview.h"

#include "core/devices/kv670/still_cache.h"
#include "ui/streams/box_fit.h"
#include "ui/devices/kinds/avip_controller/preview_placeholder.h"

#include <QPainter>
#include <QPainterPath>

namespace kelzo::kv670 {

StillPreview::StillPreview(StillCache &cache, QString base, QWidget *parent)
    : QWidget(parent), m_cache(cache), m_base(std::move(base))
{
    setObjectName(QStringLiteral("stillPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade.setDuration(kFade_ms);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        m_fading = false;
        m_outgoing = QImage();
        update();
    });
    connect(&m_cache, &StillCache::pictureChanged, this, [this](const QString &base) {
        // The cache signals for any base, so those of other encoders are ignored here.
        if (base == m_base)
            take();
    });
    m_cache.subscribe(m_base);
    m_picture.loadFromData(m_cache.picture(m_base));
}

StillPreview::~StillPreview()
{
    m_cache.unsubscribe(m_base);
}

void StillPreview::take()
{
    QImage next;
    // A picture that does not decode shows as no picture.
    next.loadFromData(m_cache.picture(m_base));
    // The error tile has one look: a second failure does not fade.
    if (next.isNull() && m_picture.isNull())
        return;
    // A picture that arrives during a fade starts a new one from the previous target at full
    // strength. Stopping early does not emit finished, so m_fading stays set across the restart.
    m_outgoing = m_picture;
    m_picture = next;
    m_fading = true;
    m_fade.stop();
    m_fade.start();
}

void StillPreview::drawLayer(QPainter &painter, const QImage &picture) const
{
    if (picture.isNull()) {
        avip::paintNoImage(painter, rect(), devicePixelRatioF());
        return;
    }
    painter.drawImage(streams::fittedRect(picture.size(), rect(), streams::BoxFit::cover), picture);
}

void StillPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 10, 10);
    // Set before either layer is drawn, so both get the rounded corners and neither paints outside
    // them.
    painter.setClipPath(clip);
    if (m_fading) {
        // The old layer stays opaque and the new one covers it gradually: 150 ms into the 300 ms
        // its opacity is 0.5. Setting the opacity before this call would fade the old layer too.
        drawLayer(painter, m_outgoing);
        painter.setOpacity(m_fade.currentValue().toDouble());
    }
    drawLayer(painter, m_picture);
}

} // namespace kelzo::kv670
