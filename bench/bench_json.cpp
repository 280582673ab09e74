// Lenient decoding of a stored layout-sized document.
#include "core/common/value_helpers.h"

#include <benchmark/benchmark.h>

// Builds an array of 100 or 10000 objects whose trailing commas strict JSON forbids, and times
// jsonDecode on it.
static void BM_LenientDecode(benchmark::State &state)
{
    QString text = QStringLiteral("[");
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("{ \"name\": \"Port %1\", \"show\": true, \"ids\": [1, 2, 3, ], },").arg(i);
    text += QStringLiteral("]");
    for (auto _ : state)
        benchmark::DoNotOptimize(kelzo::jsonDecode(text));
    // QString holds UTF-16, so each code unit counts as two bytes.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_LenientDecode)->Arg(100)->Arg(10000);
BENCHMARK_MAIN();
