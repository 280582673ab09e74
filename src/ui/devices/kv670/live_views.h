#pragma once

// The live MJPEG viewers of a KV-670 page, one per transmitter, shared by
// every tile that shows it: made when a tile first shows the transmitter,
// closed once it is no longer listed (renamed, dropped, or its address
// changed) or previews are switched off, and all closed with the page.
#include "core/devices/kinds/avip_controller/avip_state.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace kelzo::streams {
class MjpegView;
}

namespace kelzo::kv670 {

class LiveViews
{
public:
    // `url` gives a transmitter's stream address from its IP address.
    LiveViews(std::function<QString(const QString &ip)> url, QWidget *holder);
    ~LiveViews();
    LiveViews(const LiveViews &) = delete;
    LiveViews &operator=(const LiveViews &) = delete;

    // Closes the viewers of transmitters `state` no longer lists, or all of them while previews are off.
    void follow(const avip::ControllerState &state);
    // The viewer of `encoder`, made now when it has none; nullptr without an alias or an address.
    streams::MjpegView *viewer(const avip::Encoder &encoder);
    int count() const { return int(m_viewers.size()); }

private:
    struct Viewer
    {
        QString ip;
        QPointer<streams::MjpegView> view;
    };

    std::function<QString(const QString &)> m_url;
    QPointer<QWidget> m_holder;
    QHash<QString, Viewer> m_viewers;
};

// A tile's picture of a shared viewer: its newest frame covering the box,
// "Loading" before the first one, the error tile once the stream failed.
class LiveView : public QWidget
{
    Q_OBJECT
public:
    LiveView(streams::MjpegView *viewer, QWidget *parent = nullptr);
    streams::MjpegView *viewer() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPointer<streams::MjpegView> m_viewer;
};

} // namespace kelzo::kv670
