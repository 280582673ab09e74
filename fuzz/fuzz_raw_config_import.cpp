// Feeds arbitrary pasted text to the raw configuration import: the strict
// reader, the key/value filter, and the round trip of the export that hides
// secrets (layout logins included) and of putting them back.
#include "core/web_config/layout_credentials.h"
#include "core/settings/raw_config_encode.h"
#include "core/settings/raw_config_import.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

// The entry point turns pasted text into records, then uses those same records for filtering, for
// a whole export that is read again, and for hiding and restoring each record's logins. One try
// spans it all, so the first KelzoException ends the input, and a failure in the export skips the
// per-record work.
static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    using namespace kelzo;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const std::optional<QList<Json>> records = parseRawConfigInput(text);
        if (!records)
            return 0;
        for (const QString &key : {QStringLiteral("tag"), QStringLiteral("kvid"), QStringLiteral("displayname"), QStringLiteral("id")})
            filterRawConfig(*records, key, QStringLiteral("a"));
        RawConfigEncodeArgs args;
        args.devices = *records;
        args.layoutDataMaxChars = 40;
        const QString shown = encodeRawConfigIsolate(args.toIsolateMap());
        // Reads the export back with the same parser; the result is dropped, as only a failure
        // matters.
        parseRawConfigInput(shown);
        for (const Json &record : *records) {
            // A missing layoutData becomes a null Json, so records without a layout also go
            // through these calls.
            isShortenedLayout(record.value("layoutData", Json()));
            const Json hidden = hideDeviceSecrets(record);
            const Json layout = record.value("layoutData", Json());
            webconfig::restoreLayoutTextCredentials(hidden.value("layoutData", Json()), layout);
            // get<std::string>() throws the JSON library's own type error on a non-string, which
            // the catch below would not take.
            if (layout.is_string())
                webconfig::restoreRequestTextCredentials(webconfig::hideRequestTextCredentials(QString::fromStdString(layout.get<std::string>())),
                                                         QString::fromStdString(layout.get<std::string>()));
        }
    } catch (const KelzoException &) {
    }
    return 0;
}
