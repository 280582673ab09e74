/*
 * Fetches an MJPEG stream over HTTP and paints its newest decoded picture. Reply data goes through
 * the parser in onData, which stores the picture, restarts the time-out and asks for a repaint.
 * Every problem, including an orderly end of the reply, goes to fail, which reports once and drops
 * the connection. Nothing restarts a failed view.
 */
#include "ui/streams/mjpeg_view.h"

#include "core/streams/stream_url.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTimer>

namespace kelzo::streams {

MjpegView::MjpegView(const QString &url, BoxFit fit, int timeout_ms, QWidget *parent)
    : QWidget(parent), m_url(url.trimmed()), m_fit(fit), m_timeout_ms(timeout_ms)
{
    // Holds because paintEvent fills the whole widget with black first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_network = new QNetworkAccessManager(this);
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] { fail(QStringLiteral("MJPEG stream timed out")); });
    // Started on the next turn, so that the owner can connect its signals before an invalid
    // address is reported.
    QTimer::singleShot(0, this, [this] { start(); });
}

MjpegView::~MjpegView()
{
    // A view going away reports nothing: the abort would report the stream
    // as failed to an owner that may be going too (a player deleting its
    // children).
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void MjpegView::start()
{
    const QUrl url(m_url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        fail(QStringLiteral("Invalid stream URL"));
        return;
    }
    QNetworkRequest request(url);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!m_reply)
            return;
        const QByteArray type = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        const QByteArray lower = type.trimmed().toLower();
        // Without a type the boundary is learned from the body; any other type is not MJPEG.
        if (!lower.isEmpty() && !lower.startsWith("multipart/")) {
            fail(QStringLiteral("Not an MJPEG stream (") + QString::fromLatin1(type.left(60)) + QLatin1Char(')'));
            return;
        }
        m_parser.setContentType(type);
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &MjpegView::onData);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        if (!m_error.isEmpty() || !m_reply)
            return;
        // A live stream is not expected to finish, so an end without a network error is still
        // reported as a failure.
        if (m_reply->error() != QNetworkReply::NoError)
            fail(m_reply->errorString());
        else
            fail(QStringLiteral("MJPEG stream ended"));
    });
    // Runs from the request on, so connecting counts towards the wait for the first picture.
    m_timeout->start(m_timeout_ms);
}

void MjpegView::onData()
{
    if (!m_reply || !m_error.isEmpty())
        return;
    const QList<QByteArray> pictures = m_parser.feed(m_reply->readAll());
    // A parser error ends the view, even if the same data also completed pictures.
    if (!m_parser.error().isEmpty()) {
        fail(m_parser.error());
        return;
    }
    if (pictures.isEmpty())
        return;
    // Only the newest picture of a batch is worth decoding.
    const QImage image = QImage::fromData(pictures.last(), "JPEG");
    // A damaged picture is skipped and the last one stays. The time-out is not restarted, so a
    // stream of undecodable data still ends.
    if (image.isNull())
        return;
    m_picture = image;
    m_timeout->start(m_timeout_ms);
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadingChanged(false);
    }
    update();
    Q_EMIT pictureShown();
}

void MjpegView::fail(const QString &message)
{
    // The first error wins; later calls change nothing and emit nothing.
    if (!m_error.isEmpty())
        return;
    m_error = redactStreamUrl(message);
    m_timeout->stop();
    if (m_reply) {
        // m_reply is cleared and its signals disconnected before the abort, because aborting makes
        // the reply emit finished, which would lead back here.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    Q_EMIT errorOccurred(m_error);
}

void MjpegView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(m_picture.size(), rect(), m_fit), m_picture);
}

} // namespace kelzo::streams
