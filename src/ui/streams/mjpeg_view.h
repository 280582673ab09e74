#pragma once

// A small MJPEG-over-HTTP viewer: reads the multipart stream, shows the
// newest picture with a fit on black, and reports loading and errors. No
// picture for the time-out ends it with an error.
#include "core/streams/mjpeg_stream_parser.h"
#include "ui/streams/box_fit.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kelzo::streams {

// How long a preview waits for the next picture before it reports the stream stalled.
inline constexpr int kMjpegTimeout_ms = 5000;

class MjpegView : public QWidget
{
    Q_OBJECT
public:
    MjpegView(const QString &url, BoxFit fit, int timeout_ms, QWidget *parent = nullptr);
    ~MjpegView() override;

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const QImage &picture() const { return m_picture; }

Q_SIGNALS:
    void loadingChanged(bool loading);
    void errorOccurred(const QString &message);
    void pictureShown();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void start();
    void onData();
    void fail(const QString &message);

    QString m_url;
    BoxFit m_fit;
    int m_timeout_ms;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timeout = nullptr;
    MjpegStreamParser m_parser;
    QImage m_picture;
    QString m_error;
    bool m_loading = true;
};

} // namespace kelzo::streams
