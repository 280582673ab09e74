#pragma once

// The application's named routes, in their fixed order. A route whose screen
// is not built yet shows the "not supported" page; a screen is registered by
// naming its builder in the route's row of app_pages.cpp (page<MyPage>).
#include "ui/base/control_pages.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace kelzo {

class AppContext;
class ProductItem;

using PageBuilder = std::function<QWidget *(AppContext &context, const QVariantMap &arguments)>;
// Called when a device route is left: (left, result).
using RouteExitCallback = std::function<void(bool, const QVariant &)>;

enum class RouteShell { none, device };

struct RouteEntry {
    RouteEntry(QString name_, RouteShell shell_, PageBuilder builder_, RouteExitCallback onExit_ = {})
        : name(std::move(name_)), shell(shell_), builder(std::move(builder_)), onExit(std::move(onExit_))
    {
    }
    QString name;
    RouteShell shell = RouteShell::none;
    PageBuilder builder; // empty: the screen is not part of this build
    RouteExitCallback onExit;
};

// A builder for a page class constructed from the route arguments.
template <typename Page>
PageBuilder page()
{
    return [](AppContext &context, const QVariantMap &arguments) -> QWidget * { return new Page(context, arguments); };
}

class AppPages
{
public:
    static const QList<RouteEntry> &pages();
    static const RouteEntry *find(const QString &normalizedName);
    static bool hasControlPage(const ProductItem &product) { return kelzo::hasControlPage(product); }
    static inline const QString &kNoControlPageText = kelzo::kNoControlPageText;
    // The route's page (built by the given builder when there is one, else
    // the table's), wrapped in the device route shell where the table says
    // so; the "not supported" page for a route without a screen or an
    // unknown name.
    static QWidget *build(AppContext &context, const QString &normalizedName, const QVariantMap &arguments,
                          const PageBuilder &builderOverride = {});
};

} // namespace kelzo
