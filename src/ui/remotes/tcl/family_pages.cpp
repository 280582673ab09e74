#include "ui/devices/framework/family_pages.h"
#include "ui/remotes/tcl/main_page.h"

namespace kelzo::tcl {

// One page for both routes; it tells its look from the route it was opened by.
QList<FamilyPage> familyPages()
{
    QList<FamilyPage> pages;
    for (const QString &route : {QStringLiteral("/MainPageRemoteTcl"), QStringLiteral("/MainPageRemoteGoogleTv")})
        pages.append({route, [route](AppContext &context, const DevicePageArguments &arguments) -> QWidget * {
                          return new MainPage(servicesOf(context), arguments, route);
                      }});
    return pages;
}

} // namespace kelzo::tcl
