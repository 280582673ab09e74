#include "ui/devices/add_edit/kind_add_section.h"

#include <QWidget>

namespace kelzo {

KindAddSection *makeKindAddSection(const QString &kvId, KindAddSectionHost &host, QWidget *page)
{
    for (const KindAddSectionEntry &entry : collectedKindAddSections())
        if (entry.kvId == kvId)
            return entry.make(host, page);
    return nullptr;
}

} // namespace kelzo
