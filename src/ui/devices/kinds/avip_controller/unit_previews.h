#pragma once

// The pictures of an AV-over-IP controller's cards: a unit's live RTSP
// sub-stream through the shared stream player, the stand-in capture of a
// demo controller (tinted per wall source) and the placeholders.
#include <QColor>
#include <QString>
#include <QWidget>

namespace kelzo::streams {
class StreamEngineRegistry;
}

namespace kelzo::avip {

// The live picture of `url`, named by `identity` ("rtsp_video_" or "rtsp_preview_" and the URL).
QWidget *makeStreamPreview(streams::StreamEngineRegistry &engines, const QString &url, const QString &identity,
                           QWidget *parent);

// The tint of a demo wall picture, by the source encoder's place in the input list.
QColor demoTint(int index);

// What a demo controller shows in place of a stream: a still capture,
// multiplied by the tint (transparent leaves it as it is).
class DemoCapture : public QWidget
{
    Q_OBJECT
public:
    explicit DemoCapture(const QColor &tint = Qt::transparent, QWidget *parent = nullptr);
    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_tint;
};

} // namespace kelzo::avip
