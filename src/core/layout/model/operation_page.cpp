/*
 * Turns a page into JSON and back, and answers what the bottom navigation asks about a list of
 * pages. Reading builds each component with createComponentFromJson; writing hands its fresh
 * object and its origin to withOrigin. Both page writers go through objectWith, so they differ
 * only in the components list.
 */
#include "core/layout/model/operation_page.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

#include <QHash>
#include <cmath>

namespace kelzo::layout {

namespace {

// Reads an object and writes it again, which gives the form it takes after one pass through the
// model; withOrigin gets this as a callback.
Json rewrittenComponentJson(const Json &object)
{
    return createComponentFromJson(object)->toJson();
}

const QStringList &componentReadKeys(const QString &kind)
{
    // Returned by reference for a kind without an entry, so it must outlive the call.
    static const QStringList none;
    const QHash<QString, QStringList> &keys = componentKeysByKind();
    const auto it = keys.constFind(kind);
    return it == keys.constEnd() ? none : *it;
}

} // namespace

OperationPage OperationPage::fromJson(const Json &object)
{
    OperationPage page(requireText(object, "id"), requireText(object, "name"));
    // Null leaves the page empty. Any other non-list throws, and so does a single entry that is
    // not an object, so no half-read page is returned.
    if (const Json &components = jsonMember(object, "components"); !components.is_null()) {
        if (!components.is_array())
            throw LayoutTypeError(QStringLiteral("Layout key \"components\" must be a list"));
        page.components.reserve(components.size());
        for (const Json &component : components) {
            if (!component.is_object())
                throw LayoutTypeError(QStringLiteral("Layout key \"components\" must hold objects only"));
            page.components.append(createComponentFromJson(component));
        }
    }
    page.canvasWidth = optionalReal(object, "canvasWidth").value_or(1920);
    page.canvasHeight = optionalReal(object, "canvasHeight").value_or(1080);
    page.navIcon = optionalTruncatedInt(object, "navIcon");
    page.navColor = optionalTruncatedInt(object, "navColor");
    page.navVisible = optionalBool(object, "navVisible").value_or(true);
    return page;
}

Json OperationPage::writtenComponentJson(const UIComponent &component)
{
    return withOrigin(component.toJson(), component.origin, rewrittenComponentJson, {},
                      componentReadKeys(component.type));
}

Json OperationPage::toJson() const
{
    Json list = Json::array();
    for (const ComponentPtr &component : components)
        list.push_back(writtenComponentJson(*component));
    return objectWith(std::move(list));
}

Json OperationPage::toJsonWithoutComponents() const
{
    return objectWith(Json::array());
}

Json OperationPage::objectWith(Json components) const
{
    Json object = Json::object();
    // A vector of members grows by copying them, components and all.
    object.get_ref<Json::object_t &>().reserve(16);
    put(object, "id", id);
    put(object, "name", name);
    put(object, "components", std::move(components));
    put(object, "canvasWidth", canvasWidth);
    put(object, "canvasHeight", canvasHeight);
    if (navIcon)
        put(object, "navIcon", *navIcon);
    if (navColor)
        put(object, "navColor", *navColor);
    // Written only when false, since fromJson falls back to true.
    if (!navVisible)
        put(object, "navVisible", false);
    return object;
}

QList<PagePtr> pagesForBottomNav(const QList<PagePtr> &pages, const std::optional<QString> &currentPageId)
{
    QList<PagePtr> shown;
    // Without a current page the id comparison is false, so just the visible pages remain, in
    // their given order.
    for (const PagePtr &page : pages)
        if (page->navVisible || page->id == currentPageId)
            shown.append(page);
    return shown;
}

qsizetype operationPageIndexFromNavIndex(const QList<PagePtr> &pages, qsizetype navIndex,
                                         const QList<PagePtr> &navPages)
{
    if (navIndex < 0 || navIndex >= navPages.size())
        return -1;
    // Goes by id because hidden pages shift the positions: with pages A, B (hidden) and C, the
    // navigation holds A and C, so navigation index 1 gives page index 2.
    const QString &id = navPages[navIndex]->id;
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (pages[i]->id == id)
            return i;
    return -1;
}

LayoutIcon pageNavIconData(std::optional<qint64> codePoint)
{
    const QList<LayoutIcon> &icons = layoutIconConstants();
    // The icon list must hold an entry named route, as this result is dereferenced when no code
    // point matches.
    const auto route = std::find_if(icons.begin(), icons.end(),
                                    [](const LayoutIcon &icon) { return icon.name == QLatin1String("route"); });
    if (codePoint)
        for (const LayoutIcon &icon : icons)
            if (icon.codePoint == *codePoint)
                return icon;
    return *route;
}

QColor pageNavIconForeground(const QColor &fill)
{
    // Undoes the sRGB transfer curve, as luminance is a weighted sum of linear light.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * linear(fill.redF()) + 0.7152 * linear(fill.greenF()) + 0.0722 * linear(fill.blueF());
    // A grey with channels of 0.5 has a luminance of about 0.21 and gets white; for greys the
    // switch comes near 0.70.
    return luminance > 0.45 ? QColor::fromRgba(0xFF212121) : QColor(Qt::white);
}

} // namespace kelzo::layout
