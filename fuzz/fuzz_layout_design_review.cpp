// Feeds arbitrary text, read as the agent tools read a layout, to the design
// review: with and without a page filter, a chosen target and a device
// command library. A layout of the wrong shape may only end in
// LayoutDesignError.
#include "core/common/json.h"
#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/design/layout_design_error.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

static void review(const Json &layout, const std::optional<QString> &pageId,
                   const std::optional<kelzo::layout::DesignTarget> &target,
                   const std::optional<QSet<QString>> &known)
{
    using namespace kelzo::layout;
    try {
        for (const DesignReviewObservation &observation : LayoutDesignAnalyzer::analyze(layout, pageId, target, known))
            kelzo::toJsonBytes(observation.toJson());
    } catch (const LayoutDesignError &) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    using namespace kelzo::layout;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Json layout;
    try {
        layout = kelzo::parseJson(bytes);
    } catch (const kelzo::KelzoException &) {
        return 0;
    }
    review(layout, std::nullopt, std::nullopt, std::nullopt);
    std::optional<QString> firstPage;
    if (layout.is_object() && layout.contains("pages") && layout["pages"].is_array() && !layout["pages"].empty()
        && layout["pages"][0].is_object() && layout["pages"][0].contains("id")
        && layout["pages"][0]["id"].is_string())
        firstPage = QString::fromStdString(layout["pages"][0]["id"].get<std::string>());
    review(layout, firstPage.value_or(QString()), designTargetById(QStringLiteral("phone_portrait")),
           QSet<QString>{QStringLiteral("c1"), QStringLiteral("power_on")});
    return 0;
}
