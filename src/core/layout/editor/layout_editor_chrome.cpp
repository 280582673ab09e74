/*
 * Works out editor geometry and the placement message with free functions that keep no state. The
 * insets made by screenChromeInsets have the form that the zoom, drop and clamping functions take,
 * while componentsBounds is the base of the fit test, the message and the move. Only
 * offsetComponentsToOrigin changes the components it is given.
 */
#include "core/layout/editor/layout_editor_chrome.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout::LayoutEditorChrome {

QMarginsF screenChromeInsets(bool paletteCollapsed, bool propertyPanelCollapsed)
{
    // QMarginsF takes left, top, right, bottom, in that order.
    return QMarginsF(paletteCollapsed ? 0 : kPaletteWidth, kTopInset, propertyPanelCollapsed ? 0 : kPropertyPanelWidth,
                     kBottomBarHeight);
}

QPointF editZoomFocalPoint(const QSizeF &screenSize, const QMarginsF &chromeInsets)
{
    // On a 1200 by 800 screen with both sidebars open, this gives x = 200 + 700 / 2 = 550 and y =
    // 12 + 740 / 2 = 382.
    return QPointF(chromeInsets.left() + (screenSize.width() - chromeInsets.left() - chromeInsets.right()) / 2,
                   chromeInsets.top() + (screenSize.height() - chromeInsets.top() - chromeInsets.bottom()) / 2);
}

bool isInCanvasDropZone(const QMarginsF &insets, const QSizeF &size, const QPointF &point)
{
    if (point.x() < 0 || point.y() < 0 || point.x() >= size.width() || point.y() >= size.height())
        return false;
    if (point.x() < insets.left())
        return false;
    const double right = size.width() - insets.right();
    // At width 400 with insets 200 and 300, right is 100, left of the left limit; the first test
    // then accepts every x from 200 up to the screen edge, instead of refusing all drops.
    return insets.left() >= right || point.x() <= right;
}

QPointF clampScreenPointToSafeArea(const QPointF &point, const QSizeF &size, const QMarginsF &insets)
{
    const double left = insets.left();
    const double right = size.width() - insets.right();
    const double top = insets.top();
    const double bottom = size.height() - insets.bottom();
    // std::clamp requires low not to exceed high, so the limits are put in order first. With left
    // 200 and right 100, x is held between 100 and 200.
    return QPointF(std::clamp(point.x(), std::min(left, right), std::max(left, right)),
                   std::clamp(point.y(), std::min(top, bottom), std::max(top, bottom)));
}

QRectF componentsBounds(const QList<ComponentPtr> &components)
{
    if (components.isEmpty())
        return QRectF(0, 0, 0, 0);
    // Starts from the first component, not from zero, which would stretch the bounds to the
    // origin.
    double left = components.first()->x;
    double top = components.first()->y;
    double right = left + components.first()->width;
    double bottom = top + components.first()->height;
    for (const ComponentPtr &component : components) {
        left = std::min(left, component->x);
        top = std::min(top, component->y);
        right = std::max(right, component->x + component->width);
        bottom = std::max(bottom, component->y + component->height);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool placementLikelyNeedsFit(const QList<ComponentPtr> &components, double screenWidth)
{
    if (components.size() < 2)
        return false;
    const QRectF bounds = componentsBounds(components);
    // Both sidebars count as open whatever their actual state. A 1300 wide screen leaves 800, so
    // bounds wider than 680 need a fit.
    const QMarginsF open = screenChromeInsets(false, false);
    return bounds.width() > 0.85 * (screenWidth - open.left() - open.right()) || bounds.height() > 600;
}

QString placementSnackMessage(const QList<ComponentPtr> &components, const std::optional<QString> &label)
{
    const QString trimmed = label ? label->trimmed() : QString();
    const QString name =
        trimmed.isEmpty() ? QString::number(components.size()) + QStringLiteral(" controls") : trimmed;
    const QRectF bounds = componentsBounds(components);
    // The position is cut towards zero and the size rounded up: a left of 10.7 shows as 10, a
    // width of 99.2 as 100.
    const auto whole = [](double value) { return QString::number(qint64(value)); };
    return QStringLiteral("Placed ") + name + QStringLiteral(" at (") + whole(std::trunc(bounds.left())) +
           QStringLiteral(", ") + whole(std::trunc(bounds.top())) + QStringLiteral(") \u2014 ") +
           whole(std::ceil(bounds.width())) + QStringLiteral("\u00d7") + whole(std::ceil(bounds.height())) +
           QStringLiteral(" px. Collapse sidebars or click Fit if clipped.");
}

void offsetComponentsToOrigin(const QList<ComponentPtr> &components)
{
    if (components.isEmpty())
        return;
    const QRectF bounds = componentsBounds(components);
    // One shift for all keeps their relative places. Bounds starting at (100, 5) move by (-88, 7).
    const double dx = 12 - bounds.left();
    const double dy = 12 - bounds.top();
    // Components already in place keep their exact coordinates rather than taking on tiny rounding
    // shifts.
    if (std::abs(dx) < 0.01 && std::abs(dy) < 0.01)
        return;
    for (const ComponentPtr &component : components) {
        component->x += dx;
        component->y += dy;
    }
}

} // namespace kelzo::layout::LayoutEditorChrome
