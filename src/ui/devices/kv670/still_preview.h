#pragma once

// The still picture of one KV-670 encoder on a tile: subscribed to the
// family's still cache for as long as it lives, each new picture faded in
// over the one before, the error tile while the encoder gives none.
#include <QImage>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace kelzo::kv670 {

class StillCache;

class StillPreview : public QWidget
{
    Q_OBJECT
public:
    StillPreview(StillCache &cache, QString base, QWidget *parent = nullptr);
    ~StillPreview() override;

    static constexpr int kFade_ms = 300;

    QString base() const { return m_base; }
    // False while the error tile shows.
    bool hasPicture() const { return !m_picture.isNull(); }
    bool fading() const { return m_fading; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void take();
    void drawLayer(class QPainter &painter, const QImage &picture) const;

    StillCache &m_cache;
    QString m_base;
    QImage m_picture;
    // The picture (or error tile) being faded out beneath the new one.
    QImage m_outgoing;
    bool m_fading = false;
    QVariantAnimation m_fade;
};

} // namespace kelzo::kv670
