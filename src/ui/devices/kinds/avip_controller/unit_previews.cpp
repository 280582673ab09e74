#include "ui/devices/kinds/avip_controller/unit_previews.h"

#include "core/streams/stream_preview_load_policy.h"
#include "ui/streams/box_fit.h"
#include "ui/streams/stream_preview_player.h"

#include <QLinearGradient>
#include <QPainter>

namespace kelzo::avip {

QWidget *makeStreamPreview(streams::StreamEngineRegistry &engines, const QString &url, const QString &identity,
                           QWidget *parent)
{
    // Patient with slow units: reconnect after stalls without limit, and say so while waiting or failed.
    streams::StreamPreviewLoadPolicy policy;
    policy.reconnectOnStall = true;
    policy.openTimeoutSeconds = 60;
    policy.maxReconnectAttempts.reset();
    policy.showLoadingOverlay = true;
    policy.showFailure = true;
    // The player's own user agent is the one the units expect; no engine options.
    auto *player = new streams::StreamPreviewPlayer(engines, url, streams::BoxFit::cover, QString(), policy, parent);
    player->setObjectName(identity);
    player->setAttribute(Qt::WA_TransparentForMouseEvents);
    return player;
}

QColor demoTint(int index)
{
    static const QRgb colours[16] = {0x00000000, 0xFF4CAF50, 0xFF2196F3, 0xFFFFEB3B, 0xFFFF9800, 0xFF9C27B0,
                                     0xFF00BCD4, 0xFFE91E63, 0xFF795548, 0xFF9E9E9E, 0xFF009688, 0xFF3F51B5,
                                     0xFFCDDC39, 0xFFFFC107, 0xFFFF5722, 0xFF673AB7};
    const int at = ((index % 16) + 16) % 16;
    return QColor::fromRgba(colours[at]);
}

DemoCapture::DemoCapture(const QColor &tint, QWidget *parent) : QWidget(parent), m_tint(tint)
{
    setObjectName(QStringLiteral("demoCapture"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DemoCapture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A still of a lit stage: a warm sky over a dark floor, drawn to cover the tile.
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x5C, 0x8D, 0xC9));
    sky.setColorAt(0.55, QColor(0xE8, 0xC3, 0x8A));
    sky.setColorAt(0.56, QColor(0x3A, 0x2F, 0x2A));
    sky.setColorAt(1, QColor(0x1C, 0x18, 0x16));
    painter.fillRect(rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xF3, 0xD6, 200));
    const int sun = std::max(height() / 5, 4);
    painter.drawEllipse(QPoint(width() * 2 / 3, height() * 2 / 5), sun, sun);
    if (m_tint.alpha() > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(rect(), m_tint);
    }
}

} // namespace kelzo::avip
