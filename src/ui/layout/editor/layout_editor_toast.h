#pragma once

// A short message of the layout editor over its window: white on a dark
// rounded pill, centred 54 pixels above the window's bottom, gone after
// 1400 ms. A window shows at most one; a new one replaces the old at once.
// It takes no mouse input, so the canvas under it keeps working.
#include <QWidget>

class QTimer;

namespace kelzo::layout {

class LayoutEditorToast : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShowMs = 1400;
    static constexpr int kBottomGap = 54;

    // On the window of `context`.
    static LayoutEditorToast *show(QWidget *context, const QString &message);
    // Nothing when the window shows none.
    static void dismiss(QWidget *context);
    static LayoutEditorToast *current(QWidget *context);

    QString message() const { return m_message; }
    QTimer *removalTimer() const { return m_timer; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LayoutEditorToast(const QString &message, QWidget *window);
    void place();
    void remove();
    QFont messageFont() const;

    QString m_message;
    QTimer *m_timer;
};

} // namespace kelzo::layout
