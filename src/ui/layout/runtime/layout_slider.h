#pragma once

// The live slider of a layout page. Its value lives in the bound variable
// (else in the control) and goes to the device as a command, or to a macro,
// once when the thumb is let go, or while it moves, each value waiting for
// the thumb to rest for the component's debounce. The keyboard (arrows, Page
// Up and Page Down, Home and End) and the wheel move it too; such a change
// ends once the keys or the wheel have rested for the same debounce, as if
// the thumb were let go.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/slider_component.h"
#include "ui/layout/runtime/control_runtime.h"

#include <QAbstractSlider>
#include <QCoro/QCoroTask>

class QLabel;

namespace kelzo::layout {

// The track and thumb: an integer slider over the track's stops (or a fine
// grid when it has none), taking the thumb to where the mouse presses.
class SliderTrack : public QAbstractSlider
{
    Q_OBJECT
public:
    explicit SliderTrack(QWidget *parent = nullptr);

    struct Look
    {
        QColor active;
        QColor inactive;
        QColor thumb;
    };
    void setLook(Look look);
    // Shown above the thumb while it is held; empty for none.
    void setIndicatorText(const QString &text);
    // The track position under a point of the widget.
    int positionAt(const QPoint &point) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF grooveRect() const;
    QPointF thumbCenter() const;

    Look m_look;
    QString m_indicator;
};

struct LayoutSliderBinding
{
    std::shared_ptr<LayoutVariable> variable;
    std::optional<LayoutCommand> command;
};

class LayoutSlider : public QWidget
{
    Q_OBJECT
public:
    LayoutSlider(SliderComponent component, LayoutSliderBinding binding, ControlRuntime runtime,
                 QWidget *parent = nullptr);

    // The value it shows: the variable's (or its own), else the default.
    double currentDomain() const;
    QString valueText() const;
    SliderTrack *track() const { return m_track; }
    // The track value of a position of the track widget, and back.
    double trackValueAt(int position) const;
    int positionFor(double trackValue) const;

    // The toolkit slider's callbacks, by track value.
    void onChanged(double trackValue);
    void onChangeEnd(double trackValue);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setDomainValue(double x);
    void scheduleLive(double x);
    void flushLive(double x);
    void runCommand(double x);
    QCoro::Task<> runMacro(QString macroId);
    QCoro::Task<> sendCommand(LayoutCommand command, QString value);
    void refresh();

    SliderComponent m_component;
    LayoutSliderBinding m_binding;
    ControlRuntime m_runtime;
    VariableBinding m_listener;
    std::optional<double> m_localValue;
    std::optional<double> m_pendingLive;
    std::optional<double> m_lastSent;
    std::unique_ptr<ControlTimer> m_liveTimer;
    std::unique_ptr<ControlTimer> m_keyEndTimer;
    int m_positions = 1;
    QLabel *m_label = nullptr;
    QLabel *m_value = nullptr;
    SliderTrack *m_track = nullptr;
};

} // namespace kelzo::layout
