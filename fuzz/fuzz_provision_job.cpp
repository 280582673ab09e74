// Feeds arbitrary documents to the provisioning job reader, and every
// element of a full job in turn replaced by values of each JSON type: the
// read either gives a job or throws the program's own exception.
#include "core/common/json.h"
#include "core/tools/provisioning/provision_job.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

static void readJob(const Json &document)
{
    try {
        const kelzo::provisioning::ProvisionJob job = kelzo::provisioning::ProvisionJob::fromJson(document);
        kelzo::provisioning::ProvisionJob::fromJson(job.toJson());
    } catch (const kelzo::KelzoException &) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Json document;
    try {
        document = kelzo::parseJson(bytes);
    } catch (const kelzo::KelzoException &) {
        return 0;
    }
    readJob(document);
    if (!document.is_object())
        return 0;
    const Json values[] = {nullptr, true, 7, -1, 2.5, "x", Json::array({1, "a", nullptr}), Json::object({{"port", "1"}})};
    for (auto it = document.begin(); it != document.end(); ++it) {
        for (const Json &value : values) {
            Json changed = document;
            changed[it.key()] = value;
            readJob(changed);
        }
    }
    return 0;
}
