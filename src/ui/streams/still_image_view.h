#pragma once

// A tile that shows the latest still picture of one picture address from the
// image cache, scaled to cover the tile. Without a picture (no address, none
// fetched yet, or the last fetch failed) it shows the no-picture tile: black
// with a grey struck-out picture; its tooltip says why. Each new picture
// cross-fades in over what was shown.
#include "core/streams/global_image_cache_service.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace kelzo::streams {

inline constexpr int kStillFade_ms = 300;

class StillImageView : public QWidget
{
    Q_OBJECT
public:
    enum class State { noAddress, waiting, shown, failed };

    // An empty address shows the tile and polls nothing.
    StillImageView(GlobalImageCacheService &cache, const QString &address, QWidget *parent = nullptr,
                   int period_ms = kStillPollPeriod_ms);
    ~StillImageView() override;

    // Leaves the old address and follows the new one.
    void setAddress(const QString &address);
    QString address() const { return m_address; }

    State state() const { return m_state; }
    // Why no picture shows; empty while one does.
    QString reason() const { return m_reason; }
    const QImage &picture() const { return m_current.image; }
    bool isFading() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Layer {
        // A null image is the no-picture tile.
        QImage image;
        quint64 identity = 0;
    };
    void subscribe();
    void unsubscribe();
    void refresh();
    void display(State state, const QString &reason, QImage image);
    void paintLayer(QPainter &painter, const Layer &layer) const;

    // The cache may go first when a window closes.
    QPointer<GlobalImageCacheService> m_cache;
    QString m_address;
    const int m_period_ms;
    State m_state = State::noAddress;
    QString m_reason;
    Layer m_current;
    Layer m_previous;
    quint64 m_pictures = 0;
    QVariantAnimation *m_fade = nullptr;
    double m_fadeIn = 1.0;
};

} // namespace kelzo::streams
