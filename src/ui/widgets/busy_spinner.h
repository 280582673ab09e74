#pragma once

// A turning arc that says "working"; runs only while shown.
#include <QTimer>
#include <QWidget>

namespace kelzo {

class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(QWidget *parent = nullptr, const QColor &color = Qt::white, int lineWidth = 4);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }

private:
    QTimer m_timer;
    QColor m_color;
    int m_lineWidth;
    int m_angle = 0;
};

} // namespace kelzo
