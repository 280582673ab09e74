#pragma once

// An on/off switch with its label right beside it: a rounded track with a
// knob, then the text. It is a QCheckBox, so it takes the keyboard (Space) and
// reads as checked or not to assistive tools; a click on the text also toggles.
#include <QCheckBox>

namespace kelzo {

class ToggleSwitch : public QCheckBox
{
    Q_OBJECT
public:
    static constexpr int kTrackWidth = 40;
    static constexpr int kTrackHeight = 22;
    static constexpr int kGap = 10;

    explicit ToggleSwitch(const QString &text = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The track's place in the widget.
    QRect trackRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace kelzo
