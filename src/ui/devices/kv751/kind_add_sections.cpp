/*
 * Gives the add page one entry, keyed by the family's kind, whose factory builds the decoder's
 * section for a host.
 */
#include "core/devices/kv751/family.h"
#include "ui/devices/add_edit/kind_add_section.h"
#include "ui/devices/kv751/decoder_add_section.h"

namespace kelzo::kv751 {

QList<KindAddSectionEntry> kindAddSections()
{
    return {{QString::fromLatin1(kKv751), [](KindAddSectionHost &host, QWidget *page) -> KindAddSection * {
                 return new DecoderAddSection(host, page);
             }}};
}

} // namespace kelzo::kv751
