/*
 * Sets up a titled scaffold page with its back control hidden, ignoring the route arguments.
 */
#include "ui/app/home_placeholder_page.h"

namespace kelzo {

HomePlaceholderPage::HomePlaceholderPage(const QVariantMap &, QWidget *parent)
    : PageScaffold(QStringLiteral("Kelzo Control"), parent)
{
    setObjectName(QStringLiteral("homePlaceholder"));
    setBackVisible(false);
}

} // namespace kelzo
