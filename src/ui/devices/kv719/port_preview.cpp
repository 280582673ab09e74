/*
 * Builds the widget that plays a port's preview, together with its loading and error views.
 * makePreviewPlayer picks the player by the kind of address: a cached stream widget for engine
 * kinds, otherwise an MJPEG view stacked with a loading view that gives way to the picture or to
 * an error. PreviewLook can replace the default views, which draw themselves in proportion to
 * their size.
 */
#include "ui/devices/kv719/port_preview.h"

#include "core/devices/kv719/stream_address_kind.h"
#include "core/devices/kv719/stream_cache.h"
#include "core/streams/stream_url.h"
#include "ui/devices/kv719/stream_cached_view.h"
#include "ui/devices/kv719/stream_modal.h"
#include "ui/streams/mjpeg_view.h"
#include "ui/widgets/material_icon.h"

#include <QDebug>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

class AdaptiveView : public QWidget
{
public:
    AdaptiveView(bool error, QWidget *parent) : QWidget(parent), m_error(error)
    {
        // Lets clicks pass through to the widget beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (!error) {
            auto *spin = new QTimer(this);
            connect(spin, &QTimer::timeout, this, [this] {
                // Twelve steps of 30 degrees at 80 ms each make one turn in 960 ms.
                m_angle = (m_angle + 30) % 360;
                update();
            });
            spin->start(80);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.87)));
        const qreal s = qMin(width(), height());
        const QColor faint(255, 255, 255, int(255 * 0.38));
        if (!m_error) {
            const qreal d = 0.3 * s;
            QRectF ring(0, 0, d, d);
            ring.moveCenter(QRectF(rect()).center());
            p.setPen(QPen(faint, 2));
            // Qt counts arcs in sixteenths of a degree, counterclockwise, so the negative start
            // turns the ring clockwise. The arc spans 270 degrees and leaves a visible gap.
            p.drawArc(ring, -m_angle * 16, 270 * 16);
            return;
        }
        // With a shorter side of 100 the icon is held to 32, the text is 12 and the gap 3; a side
        // of 30 gives 16, 8 and 1.
        const int iconSize = int(qBound(16.0, 0.4 * s, 32.0));
        const int textSize = int(qBound(8.0, 0.12 * s, 12.0));
        const int gap = int(0.036 * s);
        QFont font = p.font();
        font.setPixelSize(textSize);
        const int textHeight = QFontMetrics(font).height();
        const int top = (height() - iconSize - gap - textHeight) / 2;
        const QPixmap icon = materialIconPixmap(QStringLiteral("videocam_off"), iconSize, faint);
        p.drawPixmap((width() - iconSize) / 2, top, icon);
        p.setFont(font);
        p.setPen(faint);
        const QString text = QFontMetrics(font).elidedText(QStringLiteral("Stream Error"), Qt::ElideRight, width());
        p.drawText(QRect(0, top + iconSize + gap, width(), textHeight * 2), Qt::AlignHCenter | Qt::AlignTop, text);
    }

private:
    bool m_error;
    int m_angle = 0;
};

} // namespace

QWidget *adaptiveLoadingView(QWidget *parent)
{
    return new AdaptiveView(false, parent);
}

QWidget *adaptiveErrorView(QWidget *parent)
{
    return new AdaptiveView(true, parent);
}

QWidget *makePreviewPlayer(const QString &address, StreamCache &cache, const PreviewLook &look, QWidget *parent)
{
    const StreamAddressKind kind = streamAddressKind(address);
    QWidget *player = nullptr;
    // This branch takes only fit and errorView from look; loadingView and onMjpegError apply to
    // the MJPEG branch.
    if (kind.engine) {
        player = new CachedStreamWidget(address, kind.label, cache, look.fit,
                                        look.errorView ? look.errorView : &adaptiveErrorView, parent);
    } else {
        auto *holder = new QWidget(parent);
        auto *stack = new QStackedLayout(holder);
        // StackAll keeps the layers visible together with the current one on top, so the loading
        // view covers the picture until loadingChanged reports false.
        stack->setStackingMode(QStackedLayout::StackAll);
        auto *mjpeg = new streams::MjpegView(address, look.fit, streams::kMjpegTimeout_ms, holder);
        QWidget *loading = look.loadingView ? look.loadingView(holder) : adaptiveLoadingView(holder);
        stack->addWidget(loading);
        stack->addWidget(mjpeg);
        stack->setCurrentWidget(loading);
        QObject::connect(mjpeg, &streams::MjpegView::loadingChanged, loading, [loading](bool busy) { loading->setVisible(busy); });
        // Copied because look is a reference that may be gone by the time an error is signalled.
        const auto onError = look.onMjpegError;
        const auto errorView = look.errorView;
        QObject::connect(mjpeg, &streams::MjpegView::errorOccurred, holder, [holder, stack, loading, onError, errorView](const QString &e) {
            qDebug().noquote() << QStringLiteral("MJPEG Stream error: ") + streams::redactStreamUrl(e);
            loading->hide();
            QWidget *error = errorView ? errorView(holder) : adaptiveErrorView(holder);
            // Only a StreamErrorView can show the reason; for another widget, such as the default
            // view, the cast gives null.
            if (auto *explained = qobject_cast<StreamErrorView *>(error))
                explained->setReason(e);
            stack->addWidget(error);
            stack->setCurrentWidget(error);
            if (onError)
                onError(e);
        });
        player = holder;
    }
    return player;
}

} // namespace kelzo::kv719
