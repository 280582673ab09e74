#pragma once

// The keys of the drawn Apple TV remote: round keys, the direction targets
// of the click pad and the two halves of the volume rocker, which repeat
// while held. Each is named by its label for accessibility and keeps no
// keyboard focus: the page's keyboard drives the remote.
#include <QAbstractButton>
#include <QColor>
#include <functional>

class QTimer;

namespace kelzo::appletv {

// Colours of the remote's body and keys, drawn alike in both themes as the
// device's own remote is.
struct AppleTvRemoteColors {
    static constexpr QRgb body = 0xFF1C1C1Eu;
    static constexpr QRgb key = 0xFF2C2C2Eu;
    static constexpr QRgb emphasisedKey = 0xFF111113u;
    static constexpr QRgb clickPad = 0xFF2C2C2Eu;
    static constexpr QRgb icon = 0xFFF5F5F7u;
};

class AppleTvRoundKey : public QAbstractButton
{
    Q_OBJECT
public:
    // `tooltip` empty: the label. `iconColor` invalid: light grey.
    AppleTvRoundKey(const QString &icon, const QString &label, int diameter, const QString &tooltip = QString(),
                    const QColor &iconColor = QColor(), bool emphasised = false, QWidget *parent = nullptr);
    const QString &iconName() const { return m_icon; }
    QColor iconColor() const { return m_iconColor; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    int m_diameter;
    QColor m_iconColor;
    bool m_emphasised;
};

// One arrow of the click pad: the icon alone, a light ring while pressed.
class AppleTvDirHit : public QAbstractButton
{
    Q_OBJECT
public:
    AppleTvDirHit(const QString &icon, const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }

    static constexpr int kIconSize = 34;
    static constexpr int kSize = 52;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
};

// The centre of the click pad: a round button with a small dot.
class AppleTvSelectKey : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AppleTvSelectKey(int diameter, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
};

// One half of the volume rocker: a tap runs `tap` once; holding it runs
// `repeat` every 140 ms from the moment the hold is recognised until it ends.
class AppleTvRockerHalf : public QAbstractButton
{
    Q_OBJECT
public:
    AppleTvRockerHalf(const QString &icon, const QString &label, bool upper, std::function<void()> tap,
                      std::function<void()> repeat, QWidget *parent = nullptr);
    ~AppleTvRockerHalf() override;
    bool repeating() const;

    static constexpr int kRepeatInterval_ms = 140;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startRepeat();
    void stop();

    QString m_icon;
    bool m_upper;
    std::function<void()> m_tap;
    std::function<void()> m_repeat;
    QTimer *m_hold;
    QTimer *m_repeatTimer;
    bool m_held = false;
};

} // namespace kelzo::appletv
