// Feeds arbitrary text to the kit readers: a kit document (read, checked,
// repaired, selected by mode and expanded) and a catalog index row list.
// Every failure must be one of the program's own errors.
#include "core/common/json.h"
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_index_entry.h"
#include "core/layout/kits/layout_kit_local_paths.h"
#include "core/layout/kits/layout_kit_membership.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

// Installed as Qt's message handler, this drops all log output so that repeated runs stay quiet.
// The entry point parses the bytes once, then tries the result as a kit, as a membership and as
// index rows, each under its own catch. Only KelzoException is caught, so anything else escapes
// and ends the process, which the fuzzer reports as a crash.
static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    using namespace kelzo::layout;
    Json json;
    try {
        json = kelzo::parseJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const kelzo::KelzoException &) {
        return 0;
    }
    if (json.is_object()) {
        try {
            LayoutKitDefinition kit = LayoutKitDefinition::fromJson(json);
            // Renaming comes before validation, so a kit with clashing ids is checked in its
            // repaired form.
            if (!kit.detectTemplateCommandIdConflicts().isEmpty())
                kit = kit.autoRenameTemplateCommandIds();
            kit.selectionBuckets();
            kit.validateOrThrow();
            LayoutKitLocalPaths::entryFromDefinition(kit);
            for (const LayoutKitImportMode mode : layoutKitImportModes())
                kit.seedTemplateIdsForMode(mode);
            for (const LayoutKitCommand &command : kit.commands)
                command.expand(kit.commandDefaults, QStringLiteral("fp"), QStringLiteral("192.168.1.20")).toJson();
        } catch (const kelzo::KelzoException &) {
        }
        // A separate try, so a document refused as a kit still reaches this reader.
        try {
            LayoutKitMembership::fromJson(LayoutKitMembership::fromJson(json).toJson());
        } catch (const kelzo::KelzoException &) {
        }
    }
    // Points into json rather than copying, and stays null when there is no list to walk.
    const Json *rows = json.is_array() ? &json : nullptr;
    if (json.is_object() && json.contains("kits") && json["kits"].is_array())
        rows = &json["kits"];
    if (rows)
        for (const Json &row : *rows)
            if (row.is_object()) {
                // Caught per row, so one refused entry does not stop the rest.
                try {
                    LayoutKitIndexEntry::fromJson(row);
                } catch (const kelzo::KelzoException &) {
                }
            }
    return 0;
}
