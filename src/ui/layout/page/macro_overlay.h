#pragma once

// A message over the whole window while a macro runs: a dark translucent
// backdrop that takes every click, and a card with a spinner above the
// message. It follows the window's size and goes away once, on the first of
// remove() or its time-out.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace kelzo::layout {

class MacroOverlay : public QWidget
{
    Q_OBJECT
public:
    // Shown over `window` at once.
    MacroOverlay(QWidget *window, const QString &message);

    QString message() const;
    // Removes the overlay after `timeoutMs` when it still shows.
    void removeAfter(qint64 timeoutMs);

    // Hides and deletes the overlay; nothing when it is already gone.
    static void remove(QPointer<MacroOverlay> &overlay);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_message;
};

} // namespace kelzo::layout
