// Feeds arbitrary device replies, and the rules of a macro step, to the
// response parser that writes values read from a reply into layout variables
// of each type. The first line, when it is a JSON object, is the rules; the
// rest is the reply. Without such a line a fixed set of rules reads it all.
#include "core/layout/exec/macros/response_parser.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/variable_manager.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    using namespace kelzo;
    using namespace kelzo::layout;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static const Json fixedRules = Json::parse(
        R"j({"t":{"pattern":"VOL=(\\d+)"},"n":{"jsonPath":"a.vol"},"b":{"pattern":"(on|off)"},"l":{"jsonPath":"list"}})j");
    Json rules = fixedRules;
    QByteArray reply = bytes;
    const qsizetype newline = bytes.indexOf('\n');
    if (newline > 0) {
        try {
            const Json head = parseJson(bytes.left(newline));
            if (head.is_object()) {
                rules = head;
                reply = bytes.mid(newline + 1);
            }
        } catch (const KelzoException &) {
        }
    }
    VariableManager vars;
    for (const auto &[id, type] : {std::pair{"t", VariableType::string}, std::pair{"n", VariableType::number},
                                   std::pair{"b", VariableType::boolean}, std::pair{"l", VariableType::list}})
        vars.addVariable(std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id), type));
    const QString text = QString::fromUtf8(reply);
    try {
        ResponseParser(&vars).parseAndUpdate(text, rules);
    } catch (const KelzoException &) {
    }
    ResponseParser::extractJsonValue(text, QStringLiteral("a.0.b"));
    return 0;
}
