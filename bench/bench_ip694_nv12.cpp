// Converting a 1920×1080 wall picture from RGBA to NV12, beside a plain copy
// of the same bytes as the floor.
#include "core/devices/ip694/ip694_nv12.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// Builds one RGBA test picture and times two loops over it, the NV12 conversion and a bare memcpy
// into a new buffer. Both report throughput in source bytes, so their rates compare directly.
QByteArray gradient()
{
    QByteArray rgba(kelzo::ip694::Ip694Nv12::kRgbaBytes, Qt::Uninitialized);
    // The buffer starts uninitialized, so each byte is written: byte 37 becomes 259 & 0xFF = 3.
    for (qsizetype i = 0; i < rgba.size(); ++i)
        rgba[i] = char((i * 7) & 0xFF);
    return rgba;
}

} // namespace

static void BM_Nv12FromRgba(benchmark::State &state)
{
    const QByteArray rgba = gradient();
    for (auto _ : state)
        benchmark::DoNotOptimize(kelzo::ip694::Ip694Nv12::fromRgba8888(rgba));
    state.SetBytesProcessed(state.iterations() * rgba.size());
}
BENCHMARK(BM_Nv12FromRgba)->Unit(benchmark::kMillisecond);

static void BM_PlainCopyOfRgba(benchmark::State &state)
{
    const QByteArray rgba = gradient();
    for (auto _ : state) {
        QByteArray copy(rgba.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), rgba.constData(), size_t(rgba.size()));
        benchmark::DoNotOptimize(copy.data());
        // Makes the copied bytes count as read, so the memcpy cannot be optimised away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * rgba.size());
}
BENCHMARK(BM_PlainCopyOfRgba)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
