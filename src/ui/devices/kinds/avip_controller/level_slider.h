#pragma once

// A level from 0 to 100 in steps of ten, for the audio of a unit: grey
// until the user first moves it, snapped to the step while dragged, and
// `levelReleased` once the user lets go (the mouse, or an arrow key).
#include <QSlider>

namespace kelzo::avip {

class LevelSlider : public QSlider
{
    Q_OBJECT
public:
    explicit LevelSlider(int level, QWidget *parent = nullptr);

    bool touched() const { return m_touched; }
    // Draws the slider in the accent colour from now on.
    void markTouched();
    // The level as the box beside it shows it ("70.0").
    static QString levelText(int level) { return QString::number(double(level), 'f', 1); }
    static int snapped(int level) { return (level + kStep / 2) / kStep * kStep; }
    static constexpr int kStep = 10;

Q_SIGNALS:
    void levelReleased(int level);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_touched = false;
};

} // namespace kelzo::avip
