/*
 * Turns a kit id into its catalog URI and back, refuses ids unfit for a file name, and derives a
 * catalog row from a kit definition. Both URI directions share one scheme constant. Neither of
 * them runs validateKitId, so code that builds a file path from an id has to call it first.
 */
#include "core/layout/kits/layout_kit_local_paths.h"

#include "core/layout/model/layout_errors.h"

namespace kelzo::layout {

namespace {

constexpr QLatin1String localScheme("local://");

// Compares case-sensitively, so the caller passes the name already in upper case.
bool isReservedDeviceName(const QString &upper)
{
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL")
        return true;
    // COM1 to COM9 and LPT1 to LPT9 match; COM0 and COM10 do not.
    if (upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT"))))
        return upper.at(3) >= u'1' && upper.at(3) <= u'9';
    return false;
}

} // namespace

QString LayoutKitLocalPaths::assetUriFor(const QString &id)
{
    return localScheme + id;
}

bool LayoutKitLocalPaths::isLocalAsset(const QString &text)
{
    if (!text.startsWith(localScheme))
        return false;
    const QStringView rest = QStringView(text).mid(localScheme.size());
    return !rest.isEmpty() && !rest.contains(u'/') && !rest.contains(u'\\');
}

std::optional<QString> LayoutKitLocalPaths::kitIdFromAsset(const QString &text)
{
    if (!isLocalAsset(text))
        return std::nullopt;
    return text.mid(localScheme.size());
}

void LayoutKitLocalPaths::validateKitId(const QString &id)
{
    if (id.isEmpty())
        throw LayoutFormatError(QStringLiteral("Local kit id is required."));
    // Only the ends count here: "my kit" passes, "kit " does not.
    if (id != id.trimmed())
        throw LayoutFormatError(QStringLiteral("Invalid local kit id (whitespace): \"%1\"").arg(id));
    bool bad = id.startsWith(u'.');
    for (const QChar c : id)
        if (c == u'/' || c == u'\\' || c == u'"' || c == u'<' || c == u'>' || c == u':' || c == u'|' || c == u'?'
            || c == u'*' || c.unicode() < 32)
            bad = true;
    if (bad)
        throw LayoutFormatError(QStringLiteral("Invalid local kit id: ") + id);
    // Windows reserves a device name even with an extension, so the part before the first dot is
    // tested: "con.v2" gives "CON" and is refused, "console" passes.
    const qsizetype dot = id.indexOf(u'.');
    const QString stem = (dot < 0 ? id : id.left(dot)).toUpper();
    if (isReservedDeviceName(stem) || isReservedDeviceName(id.toUpper()))
        throw LayoutFormatError(QStringLiteral("Invalid local kit id (reserved name): ") + id);
}

LayoutKitIndexEntry LayoutKitLocalPaths::entryFromDefinition(const LayoutKitDefinition &definition)
{
    // The vendor, device family and kit version stay unset in a local row.
    LayoutKitIndexEntry entry;
    entry.id = definition.id;
    entry.title = definition.title;
    entry.description = definition.description;
    entry.tags = definition.tags;
    entry.asset = assetUriFor(definition.id);
    entry.commandCount = definition.commands.size();
    entry.sliceCount = definition.slices.size();
    entry.category = QStringLiteral("local");
    entry.source = QStringLiteral("local");
    entry.minimalCommandCount = definition.seedTemplateIdsForMode(LayoutKitImportMode::minimal).size();
    entry.fullCommandCount = definition.seedTemplateIdsForMode(LayoutKitImportMode::full).size();
    return entry;
}

} // namespace kelzo::layout
