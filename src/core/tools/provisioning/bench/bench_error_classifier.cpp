#include "core/tools/provisioning/bench/bench_error_classifier.h"

namespace kelzo::provisioning {

namespace {

bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles)
        if (text.contains(QLatin1String(needle)))
            return true;
    return false;
}

} // namespace

BenchFailureClass BenchErrorClassifier::classify(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString());
    if (containsAny(t, {"IP pool exhausted", "IP pool"}))
        return BenchFailureClass::poolExhausted;
    // Before the next rule: "did not answer at its new IP" starts with "did not answer at".
    if (containsAny(t, {"No HTTP at", "No response at", "did not answer at its new IP", "Last unit did not answer",
                        "Unit silent at new IP"}))
        return BenchFailureClass::confirmFailed;
    if (containsAny(t, {"did not answer at", "LAN apply rejected", "Device not detected", "Provisioning failed"}))
        return BenchFailureClass::provisionFailed;
    return BenchFailureClass::unknown;
}

QString BenchErrorClassifier::headlineFor(BenchFailureClass failureClass)
{
    switch (failureClass) {
    case BenchFailureClass::provisionFailed:
        return QStringLiteral("Provisioning failed");
    case BenchFailureClass::confirmFailed:
        return QStringLiteral("Unit silent at new IP");
    case BenchFailureClass::poolExhausted:
        return QStringLiteral("IP pool full");
    case BenchFailureClass::unknown:
        break;
    }
    return QStringLiteral("Bench paused");
}

QString BenchErrorClassifier::headlineForError(const std::optional<QString> &text)
{
    return headlineFor(classify(text));
}

std::optional<DeviceRegistryEntry> BenchErrorClassifier::latestFailed(const ProvisionJob &job)
{
    for (auto it = job.registry.crbegin(); it != job.registry.crend(); ++it)
        if (it->status == ProvisioningStatus::failed)
            return *it;
    return std::nullopt;
}

} // namespace kelzo::provisioning
