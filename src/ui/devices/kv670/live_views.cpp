/*
 * Keeps one MJPEG viewer per transmitter alias and lets several LiveView tiles paint from it.
 * LiveViews::viewer() makes or replaces a viewer on demand, follow() drops those the given state
 * no longer supports, and a tile repaints on its viewer's signals. Both sides hold viewers through
 * QPointer, so a deleted viewer reads as null.
 */
#include "ui/devices/kv670/live_views.h"

#include "ui/streams/mjpeg_view.h"
#include "ui/devices/kinds/avip_controller/preview_placeholder.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace kelzo::kv670 {

LiveViews::LiveViews(std::function<QString(const QString &ip)> url, QWidget *holder) : m_url(std::move(url)), m_holder(holder) {}

LiveViews::~LiveViews()
{
    // A viewer already deleted along with its holder is null here, and deleting null does nothing.
    for (const Viewer &viewer : std::as_const(m_viewers))
        delete viewer.view.data();
}

void LiveViews::follow(const avip::ControllerState &state)
{
    // Stays empty in the demo or with previews off, so the loop below closes every viewer. If two
    // encoders share an alias, the first one's address counts.
    QHash<QString, QString> listed;
    if (state.previews && !state.demo)
        for (const avip::Encoder &encoder : state.encoders)
            if (!encoder.alias.isEmpty() && !encoder.ip.isEmpty() && !listed.contains(encoder.alias))
                listed.insert(encoder.alias, encoder.ip);
    for (auto it = m_viewers.begin(); it != m_viewers.end();) {
        // An unlisted alias yields an empty string, which cannot match a stored address because
        // viewer() refuses empty ones.
        if (listed.value(it.key()) == it->ip && it->view) {
            ++it;
            continue;
        }
        delete it->view.data();
        it = m_viewers.erase(it);
    }
}

streams::MjpegView *LiveViews::viewer(const avip::Encoder &encoder)
{
    if (encoder.alias.isEmpty() || encoder.ip.isEmpty() || !m_holder)
        return nullptr;
    // Inserts an empty entry for a new alias; its null view makes the next test fill it.
    Viewer &viewer = m_viewers[encoder.alias];
    if (!viewer.view || viewer.ip != encoder.ip) {
        delete viewer.view.data();
        viewer.ip = encoder.ip;
        viewer.view = new streams::MjpegView(m_url(encoder.ip), streams::BoxFit::cover, streams::kMjpegTimeout_ms, m_holder);
        viewer.view->setObjectName(QStringLiteral("mjpegViewer"));
        // The viewer itself stays hidden; the tiles draw its picture.
        viewer.view->hide();
    }
    return viewer.view;
}

LiveView::LiveView(streams::MjpegView *viewer, QWidget *parent) : QWidget(parent), m_viewer(viewer)
{
    setObjectName(QStringLiteral("livePreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const auto redraw = [this] { update(); };
    connect(viewer, &streams::MjpegView::pictureShown, this, redraw);
    connect(viewer, &streams::MjpegView::errorOccurred, this, redraw);
    connect(viewer, &streams::MjpegView::loadingChanged, this, redraw);
    // update() only schedules a paint, and by then m_viewer is null, so the tile falls back to the
    // no-image drawing.
    connect(viewer, &QObject::destroyed, this, redraw);
}

streams::MjpegView *LiveView::viewer() const
{
    return m_viewer;
}

void LiveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 10, 10);
    painter.setClipPath(clip);
    painter.fillRect(rect(), Qt::black);
    // An error outranks a picture: once there is error text, the last frame is no longer drawn.
    if (m_viewer && !m_viewer->picture().isNull() && m_viewer->errorText().isEmpty()) {
        painter.drawImage(streams::fittedRect(m_viewer->picture().size(), rect(), streams::BoxFit::cover), m_viewer->picture());
        return;
    }
    if (m_viewer && m_viewer->isLoading() && m_viewer->errorText().isEmpty()) {
        painter.setPen(Qt::lightGray);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Loading"));
        return;
    }
    avip::paintNoImage(painter, rect(), devicePixelRatioF());
}

} // namespace kelzo::kv670
