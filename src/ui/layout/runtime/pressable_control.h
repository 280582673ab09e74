#pragma once

// The press handling every acting runtime control shares: it takes the
// keyboard focus (and so the program's focus ring), shows the pointing hand,
// and is pressed with the left mouse button, Space or Enter. A tap control
// acts when the press ends over it; a hold control tells when a press starts
// and when it ends, also when it is cancelled (the control hidden, disabled
// or left by the keyboard focus while a key holds it). An inert control
// (edit mode, no action) is drawn the same but ignores all of it.
#include <QWidget>
#include <optional>

namespace kelzo::layout {

class PressableControl : public QWidget
{
    Q_OBJECT
public:
    enum class PressMode { tap, hold };

    explicit PressableControl(QWidget *parent = nullptr);

    void setInteractive(bool interactive);
    bool isInteractive() const { return m_interactive; }
    void setPressMode(PressMode mode);
    PressMode pressMode() const { return m_mode; }
    // Pressed now, by the mouse or a key.
    bool isDown() const { return m_down; }
    // For pictures of the pressed look.
    void setDown(bool down);
    // Where the mouse pressed the control; none for a key press.
    std::optional<QPoint> pressPosition() const { return m_pressPosition; }

Q_SIGNALS:
    void tapped();
    void holdStarted();
    void holdEnded();

protected:
    // The area that takes presses, in the control's coordinates.
    virtual bool hitArea(const QPoint &position) const { return rect().contains(position); }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Source { none, mouse, key };
    static bool isPressKey(const QKeyEvent *event);
    void begin(Source source);
    void finish(bool act);
    void cancel();

    bool m_interactive = true;
    PressMode m_mode = PressMode::tap;
    bool m_down = false;
    Source m_source = Source::none;
    int m_key = 0;
    std::optional<QPoint> m_pressPosition;
};

} // namespace kelzo::layout
