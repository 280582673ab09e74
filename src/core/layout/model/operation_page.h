#pragma once

// One page of a layout: a named canvas of components in stacking list order,
// with the look of its entry in the bottom navigation. A page owns its
// components; pages are not copied (duplication makes new components).
#include "core/layout/model/layout_icons.h"
#include "core/layout/model/ui_component.h"

#include <QColor>
#include <memory>

namespace kelzo::layout {

class OperationPage
{
public:
    OperationPage(QString id, QString name) : id(std::move(id)), name(std::move(name)) {}
    OperationPage(const OperationPage &) = delete;
    OperationPage &operator=(const OperationPage &) = delete;
    OperationPage(OperationPage &&) = default;
    OperationPage &operator=(OperationPage &&) = default;

    QString id;
    QString name;
    QList<ComponentPtr> components;
    double canvasWidth = 1920;
    double canvasHeight = 1080;
    std::optional<qint64> navIcon;  // code point
    std::optional<qint64> navColor; // ARGB
    bool navVisible = true;
    JsonOrigin origin;

    static OperationPage fromJson(const Json &object);
    Json toJson() const;
    // The same object with an empty "components" list, and the written object
    // of one component: what a writer of the layout's text puts together.
    Json toJsonWithoutComponents() const;
    static Json writtenComponentJson(const UIComponent &component);

private:
    Json objectWith(Json components) const;
};

using PagePtr = std::shared_ptr<OperationPage>;

// Visible pages, plus the current page even when it is hidden.
QList<PagePtr> pagesForBottomNav(const QList<PagePtr> &pages, const std::optional<QString> &currentPageId);
// -1 when the index is out of the navigation list or its page is gone.
qsizetype operationPageIndexFromNavIndex(const QList<PagePtr> &pages, qsizetype navIndex,
                                         const QList<PagePtr> &navPages);
// The layout icon of the code point; the route icon for none or an unknown one.
LayoutIcon pageNavIconData(std::optional<qint64> codePoint);
// Dark grey on a light fill, white on a dark one.
QColor pageNavIconForeground(const QColor &fill);

} // namespace kelzo::layout
