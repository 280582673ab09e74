#pragma once

// The keyboard focus ring of the dark theme: a bright outline drawn around the
// control that the keyboard moved the focus to, above whatever style sheet the
// control has of its own. Text fields keep their own focused border instead.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kelzo {

// The outline itself; it lies over the target's parent, never takes the mouse.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 2;
    static constexpr int kGap = 2;

    explicit FocusRing(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Watches the application's focus changes and moves the one ring.
class FocusRingTracker : public QObject
{
    Q_OBJECT
public:
    // The tracker of the application, made on first use.
    static FocusRingTracker *install();

    // The control the ring is drawn around, or nullptr while none is.
    QWidget *target() const { return m_ring && m_ring->isVisible() ? m_target.data() : nullptr; }
    FocusRing *ring() const { return m_ring; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusRingTracker(QObject *parent);
    void follow(QWidget *target);
    void place();
    void hideRing();
    static bool wantsRing(const QWidget *widget);

    QPointer<QWidget> m_target;
    QPointer<FocusRing> m_ring;
    // The focus just left a control as it was hidden: where it lands next is
    // not the keyboard's doing.
    bool m_handedOver = false;
};

} // namespace kelzo
