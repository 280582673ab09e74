// Feeds arbitrary text to the layout readers of outside input: a pasted
// command or envelope, a macro, and a command-folder bundle.
#include "core/layout/model/command_folders.h"
#include "core/layout/model/layout_macro.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initializer runs on the first call only, so the handler is installed once per
    // process and before any reader can log.
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    using namespace kelzo::layout;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Each reader has its own try block, so text refused by one still reaches the next; any other
    // exception type escapes and ends the run.
    try {
        const LayoutCommand command = parseCommandPasteJson(text);
        // A KelzoException from this second read is swallowed too, so a failed round trip goes
        // unreported.
        LayoutCommand::fromJson(command.toJson());
        command.applyOverrides(command.toJson());
    } catch (const kelzo::KelzoException &) {
    }
    try {
        const Json json = kelzo::parseJson(text.toUtf8());
        if (json.is_object())
            LayoutMacro::fromJson(LayoutMacro::fromJson(json).toJson());
    } catch (const kelzo::KelzoException &) {
    }
    LayoutCommandLibrary layout;
    // The library starts with one command, so a bundle that also uses the id "a" meets an existing
    // entry.
    layout.commands = {LayoutCommand::device("a", "A", "A")};
    layout.commandOrder = {"c:a"};
    const CommandFolder folder{"f", "F"};
    try {
        applyFolderBundleImportFromJsonString(layout, folder, text);
        // Reached only when the import did not throw.
        encodeFolderBundle(layout, folder);
    } catch (const kelzo::KelzoException &) {
    }
    return 0;
}
