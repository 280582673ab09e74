// Feeds arbitrary text to the readers of layouts and of pasted HTTP requests:
// the strict and the lenient layout reader (and a round trip of what reads),
// the integrity analysis, and the curl and fetch parsers with placeholder fills.
#include "core/layout/analysis/layout_integrity_analyzer.h"
#include "core/layout/exec/http/curl_request.h"
#include "core/layout/storage/layout_serializer.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    using namespace kelzo::layout;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    try {
        const Json json = kelzo::parseJson(bytes);
        try {
            const LayoutModel model = LayoutSerializer::deserialize(json);
            LayoutSerializer::deserialize(model.toJson());
        } catch (const kelzo::KelzoException &) {
        }
        try {
            LayoutIssues issues;
            const LayoutModel model = deserializeStrictThenLenient(json, &issues);
            LayoutIntegrityAnalyzer::analyze(model, mergedKnownCommandIds(model, Json::object(), Json::object()),
                                             LayoutIntegrityAnalyzer::macroIdsFromLayout(model));
            LayoutSerializer::exportToJsonString(model);
        } catch (const kelzo::KelzoException &) {
        }
    } catch (const kelzo::KelzoException &) {
    }
    const PlaceholderLookup lookup = [](const QString &name) -> std::optional<QString> {
        return name == QLatin1String("v") ? std::optional<QString>(QStringLiteral("a' -H 'X: y/../?#")) : std::nullopt;
    };
    try {
        parseCurlRequest(text);
        parseFetchRequest(text);
    } catch (const kelzo::KelzoException &) {
    }
    fillUrlPlaceholders(text, lookup);
    fillAdvancedRequestPlaceholders(text, lookup);
    return 0;
}
