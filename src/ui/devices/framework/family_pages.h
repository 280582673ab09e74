#pragma once

// The control pages a family serves, by route. Every ui/**/family_pages.cpp
// defines `familyPages()` in the namespace named after its folder; the build
// collects them, so a family's page is registered by its folder alone. The
// route table keeps the order of the routes; a route no family serves shows
// the "not supported" page.
#include "core/devices/framework/page_lifecycle.h"
#include "core/services/services_of.h"

#include <QList>
#include <QString>
#include <functional>
#include <type_traits>

class QWidget;

namespace kelzo {

class AppContext;

using DevicePageBuilder = std::function<QWidget *(AppContext &context, const DevicePageArguments &arguments)>;

struct FamilyPage
{
    QString route;
    DevicePageBuilder build;
};

template <typename Page>
FamilyPage familyPage(QString route)
{
    return {std::move(route), [](AppContext &context, const DevicePageArguments &arguments) -> QWidget * {
                if constexpr (std::is_constructible_v<Page, ServiceProvider &, const DevicePageArguments &>)
                    return new Page(servicesOf(context), arguments);
                else
                    return new Page(context, arguments);
            }};
}

// Every family page of this build (generated from the families' folders).
QList<FamilyPage> collectedFamilyPages();

} // namespace kelzo
