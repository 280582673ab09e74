/*
 * Extends a slider with snapping, a touched state shown by its highlight colour, and a signal for
 * the end of a user's move. Drags and slider actions mark it as touched, while a plain setValue
 * leaves the colour alone.
 */
#include "ui/devices/kinds/avip_controller/level_slider.h"

#include "ui/base/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kelzo::avip {

LevelSlider::LevelSlider(int level, QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    // Set before the value, as the default range ends at 99 and would cut a level of 100.
    setRange(0, 100);
    setSingleStep(kStep);
    setPageStep(kStep);
    setTickInterval(kStep);
    setFocusPolicy(Qt::StrongFocus);
    setValue(level);
    QPalette untouched = palette();
    untouched.setColor(QPalette::Highlight, QColor(0x9E, 0x9E, 0x9E));
    setPalette(untouched);
    connect(this, &QSlider::sliderMoved, this, [this](int value) {
        markTouched();
        // A drag to 47 is put at 50, and one to 44 at 40. A sliderMoved raised by this correction
        // carries a snapped value, so it goes no further.
        if (snapped(value) != value)
            setSliderPosition(snapped(value));
    });
    connect(this, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            markTouched();
    });
}

void LevelSlider::markTouched()
{
    if (m_touched)
        return;
    m_touched = true;
    QPalette touched = palette();
    touched.setColor(QPalette::Highlight, colorScheme().primary);
    setPalette(touched);
}

void LevelSlider::keyReleaseEvent(QKeyEvent *event)
{
    QSlider::keyReleaseEvent(event);
    static constexpr int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                   Qt::Key_Home, Qt::Key_End};
    // Repeats are left out, so a held key reports one level, when it is let go.
    if (!event->isAutoRepeat() && std::find(std::begin(keys), std::end(keys), event->key()) != std::end(keys))
        Q_EMIT levelReleased(value());
}

void LevelSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first so that value() below is the settled one.
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        markTouched();
        Q_EMIT levelReleased(value());
    }
}

} // namespace kelzo::avip
