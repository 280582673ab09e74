// The log's credential mask over one line of 1 MB: a failed reply's body as
// the HTTP service logs it, a long record with a few secrets among its
// fields, a line with nothing to mask, and lines of form fields and
// elements named for a credential (closed, never closed, and as XML
// attributes), whose names make the values after them credentials.
#include "core/common/log.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLineBytes = 1024 * 1024;

QString replyBody()
{
    QString line = QStringLiteral("Response data: {\"devices\":[");
    for (int i = 0; line.size() * 2 < kLineBytes; ++i)
        line += QStringLiteral("{\"id\":%1,\"name\":\"Room %1\",\"password\":\"pw%1\",\"data\":\"{\\\"pairToken\\\":"
                               "\\\"t%1\\\"}\",\"url\":\"http://admin:x@10.0.%2.%3/a?token=%1&n=2\"},")
                    .arg(i)
                    .arg(i / 250)
                    .arg(i % 250);
    return line + QStringLiteral("]}");
}

QString oneLongValue()
{
    return QStringLiteral("{\"password\": \"%1\", \"token\": \"abc\"}").arg(QString(kLineBytes / 2 - 40, u'x'));
}

QString nothingToMask()
{
    QString line;
    while (line.size() * 2 < kLineBytes)
        line += QStringLiteral("KV719: port 12 routed to output 4, status ok; ");
    return line;
}

QString repeated(const QString &piece)
{
    QString line;
    while (line.size() * 2 < kLineBytes)
        line += piece;
    return line;
}

QString formFields()
{
    return repeated(QStringLiteral("<input name=\"password\" value=\"x\">"));
}

QString valuesNeverClosed()
{
    return repeated(QStringLiteral("<input name=\"password\" value=\"x"));
}

QString xmlNameAttributes()
{
    return repeated(QStringLiteral("<entry name=\"password\">x</entry>"));
}

QString countsAfterPluralNames()
{
    return repeated(QStringLiteral("tokens: 2 refreshed, 0 failed; "));
}

void BM_MaskLine(benchmark::State &state, QString (*make)())
{
    const QString line = make();
    for (auto _ : state)
        benchmark::DoNotOptimize(kelzo::redactSecrets(line));
    state.SetBytesProcessed(state.iterations() * line.size() * 2);
}

} // namespace

BENCHMARK_CAPTURE(BM_MaskLine, reply_body, replyBody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLine, one_long_value, oneLongValue)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLine, nothing_to_mask, nothingToMask)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLine, form_fields, formFields)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLine, values_never_closed, valuesNeverClosed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLine, xml_name_attributes, xmlNameAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLine, counts_after_plural_names, countsAfterPluralNames)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
