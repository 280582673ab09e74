#pragma once

// One entry of the component palette: an icon beside a label, with an
// optional second line and a note at the right. A tap entry is a button that
// Tab reaches and Enter or Space press. A draggable entry does nothing on a
// tap: a horizontal drag past the platform's drag distance hands a new
// component to the drop pointer and follows the mouse over the window until
// the release (Escape, the window losing the focus or the entry going away
// cancel it); a vertical drag scrolls the palette instead. While its drag
// runs the entry is drawn as a ghost, without its background.
#include "core/layout/model/ui_component.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <functional>
#include <optional>

namespace kelzo::layout {

class CanvasDropPointer;

class PaletteEntry : public QAbstractButton
{
    Q_OBJECT
public:
    PaletteEntry(const QString &label, const QString &icon, QWidget *parent = nullptr);
    ~PaletteEntry() override;

    void setDraggable(std::function<ComponentPtr()> createComponent, CanvasDropPointer *pointer);
    bool isDraggable() const { return bool(m_createComponent); }
    bool isDragging() const { return m_isDragging; }

    void setSubtitle(const QString &subtitle);
    void setTrailingText(const QString &text);
    void setTrailingIcon(const QString &icon);
    void setLabelColor(const QColor &color);
    QString label() const { return text(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startDrag(const QPointF &global);
    void cancelDrag();
    void resetDrag();
    void scrollBy(int dy);

    QString m_icon;
    QString m_subtitle;
    QString m_trailingText;
    QString m_trailingIcon;
    std::optional<QColor> m_labelColor;
    std::function<ComponentPtr()> m_createComponent;
    QPointer<CanvasDropPointer> m_pointer;
    bool m_isDragging = false;
    // This press will not drag: it scrolls, or another drag was running.
    bool m_pressScrolls = false;
    bool m_pressRefused = false;
    std::optional<QPointF> m_pressGlobal;
    QPointF m_lastGlobal;
};

} // namespace kelzo::layout
