#pragma once

// The frame a runtime control of a layout shows over itself when an action it
// started has finished: green for success, grey for failure, for 2.5 s. The
// frames lie above everything in the control's window, let every click
// through, and are measured when they are shown, so a control that moved
// since its press gets the frame where it is now. The window holds them;
// dismissAll() removes every frame of every window at once.
#include <QColor>
#include <QList>
#include <QWidget>

namespace kelzo::layout {

class FeedbackFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDurationMs = 2500;
    static constexpr int kBorderWidth = 4;
    static constexpr qreal kRadius = 6;
    static QColor successColor() { return QColor(0xFF4CAF50u); }
    static QColor failureColor() { return QColor(0xFF9E9E9Eu); }

    FeedbackFrame(QWidget *window, const QRect &box, bool success);
    bool success() const { return m_success; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_success;
};

class ButtonFeedback
{
public:
    // `surface` is the control's outer box; `enabled` the layout's feedback
    // switch. Nothing shows while it is off, or for a control that is gone,
    // hidden or not laid out yet.
    static void showSuccess(QWidget *surface, bool enabled) { show(surface, enabled, true); }
    static void showFailure(QWidget *surface, bool enabled) { show(surface, enabled, false); }
    static void showOutcome(QWidget *surface, bool enabled, bool success) { show(surface, enabled, success); }
    static void dismissAll();
    // The frames showing now in the window, oldest first.
    static QList<FeedbackFrame *> frames(const QWidget *window);

private:
    static void show(QWidget *surface, bool enabled, bool success);
};

} // namespace kelzo::layout
