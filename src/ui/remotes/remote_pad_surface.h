#pragma once

// The painted keys of the remote pad: each key a target in the pad's own
// design coordinates, drawn at a scale, with tap and hold-to-repeat.
#include "ui/remotes/remote_pad.h"

#include <QTimer>
#include <optional>

class QAbstractButton;

namespace kelzo::remote_pad {

struct Target {
    enum class Shape { circle, arrow, tile };
    Shape shape = Shape::circle;
    QRectF rect;
    QString icon;
    QString label;
    QString tooltip;
    QColor color;      // icon colour, or the fill of a filled key; invalid for the theme's
    bool filled = false;
    bool showLabel = false;
    qreal iconSize = 26;
    std::optional<RemoteKey> key;
    int extra = -1;
    bool repeat = false;
};

class PadSurface : public QWidget
{
    Q_OBJECT
public:
    PadSurface(const RemotePadOptions &options, QWidget *parent);

    // Lays the keys out for a space `width` wide; returns the height they take.
    qreal build(qreal width);
    void setScale(qreal scale);
    qreal scale() const { return m_scale; }
    qreal designWidth() const { return m_designWidth; }
    qreal naturalHeight() const { return m_naturalHeight; }
    bool graphic() const { return m_options.layout == RemotePadLayout::graphic; }

    const Target *target(RemoteKey key) const;
    const Target *extraTarget(int index) const;
    QPoint centreOf(const Target &target) const;
    int tileCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildGraphic();
    void buildGrid(qreal width);
    QPointF origin() const;
    int hit(const QPointF &widgetPos) const;
    void fire(int index);
    void endPress();
    void paintTarget(QPainter &painter, const Target &target, bool pressed) const;
    // Keeps one accessible button per key over the painted keys.
    void placeKeyButtons();

    const RemotePadOptions &m_options;
    RemotePadMetrics m_metrics;
    QList<Target> m_targets;
    QList<QPair<QRectF, QString>> m_sectionLabels;
    QRectF m_dpad;
    qreal m_designWidth = 340;
    qreal m_naturalHeight = 0;
    qreal m_scale = 1;
    int m_pressed = -1;
    bool m_held = false;
    QTimer m_holdTimer;
    QTimer m_repeatTimer;
    QList<QAbstractButton *> m_keyButtons;
};

} // namespace kelzo::remote_pad
