#pragma once

// A level from 0 to 100 in steps of ten, for the analog audio of a unit:
// grey until the user first moves it, and sent only once the user lets go
// (the mouse, or an arrow key), never while it is being dragged.
#include <QSlider>

namespace kelzo::kv670 {

class LevelSlider : public QSlider
{
    Q_OBJECT
public:
    explicit LevelSlider(int level, QWidget *parent = nullptr);

    bool touched() const { return m_touched; }
    // The level as the box beside it shows it ("70.0").
    static QString levelText(int level) { return QString::number(double(level), 'f', 1); }
    static constexpr int kStep = 10;

Q_SIGNALS:
    void levelReleased(int level);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void markTouched();

    bool m_touched = false;
};

} // namespace kelzo::kv670
