// The media library over 500 stored images: the time from opening the page
// to its first painting with the rows, one repaint of a screen of rows, and
// the longest time the event loop is held while the thumbnails of a table
// scrolled from top to bottom are decoded and drawn.
#include "core/app/app_context.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "screen_bench_app.h"
#include "support/media_upserts.h"
#include "support/sandbox.h"
#include "ui/media/media_manager_page.h"
#include "ui/media/media_table_model.h"
#include "ui/media/media_table_view.h"
#include "ui/media/media_thumbnails.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace kelzo;

namespace {

constexpr int kImages = 500;

// Pictures of 320×240 with a gradient and a few shapes: cheap to make, not
// trivial to decode.
QByteArray picture(int i)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 91) % 360, 160, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::white);
    for (int k = 0; k < 6; ++k)
        painter.drawEllipse(QPoint((i * 13 + k * 50) % 320, (i * 7 + k * 40) % 240), 12 + k * 3, 9 + k * 2);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void fill(AppContext &context)
{
    for (int i = 0; i < kImages; ++i) {
        const QByteArray bytes = picture(i);
        const QString reference = *context.layoutImages().putLocalBytes(bytes, QStringLiteral(".png"));
        layout::MediaUpsert change = test::upsertOf(*layout::localLayoutImageSha256(reference), bytes.size(), reference,
                                                    QStringLiteral("image/png"), layout::MediaProvenance::preloaded);
        change.title = QStringLiteral("Picture %1").arg(i);
        change.tags = {QStringLiteral("bench"), QStringLiteral("tag%1").arg(i % 10)};
        context.mediaCatalog().upsert(change);
    }
}

// Runs the event loop until `done` holds, checking every millisecond.
void runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start();
    if (!done())
        loop.exec();
}

void BM_FirstPaint(benchmark::State &state, AppContext *context)
{
    for (auto _ : state) {
        media::MediaManagerPage page(*context, QVariantMap());
        page.resize(1280, 800);
        runUntil([&] { return !page.loading(); });
        const QPixmap shot = page.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["entries"] = kImages;
}

// The page shown in a window, scrolled a screen at a time every 16 ms from
// top to bottom; a 1 ms timer measures the gaps in the event loop until every
// requested thumbnail has arrived.
void BM_ThumbnailStall(benchmark::State &state, AppContext *context)
{
    double worstOfAll = 0;
    for (auto _ : state) {
        media::MediaManagerPage page(*context, QVariantMap());
        page.resize(1280, 800);
        page.show();
        runUntil([&] { return !page.loading(); });
        QScrollBar *bar = page.tableView()->verticalScrollBar();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 worst = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &page, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        QTimer scroll;
        scroll.setInterval(16);
        bool bottom = false;
        QObject::connect(&scroll, &QTimer::timeout, &page, [&] {
            bottom = bar->value() >= bar->maximum();
            bar->setValue(bar->value() + page.tableView()->viewport()->height());
        });
        tick.start();
        scroll.start();
        runUntil([&] {
            if (!bottom)
                return false;
            for (int row = 0; row < page.tableView()->model()->rowCount(); ++row) {
                const QString sha = page.tableView()->model()->index(row, 0).data(media::MediaTableModel::ShaRole).toString();
                if (page.thumbnails()->isPending(sha))
                    return false;
            }
            return true;
        });
        tick.stop();
        scroll.stop();
        worstOfAll = std::max(worstOfAll, double(worst) / 1e6);
        state.counters["decodes"] = page.thumbnails()->loadsStarted();
    }
    state.counters["longest_stall_ms"] = worstOfAll;
}

// Drawing one screen of rows again, every thumbnail known.
void BM_TablePaint(benchmark::State &state, AppContext *context)
{
    media::MediaManagerPage page(*context, QVariantMap());
    page.resize(1280, 800);
    page.show();
    runUntil([&] { return !page.loading(); });
    page.tableView()->viewport()->grab();
    runUntil([&] { return page.thumbnails()->cachedCount() >= 15; });
    for (auto _ : state)
        benchmark::DoNotOptimize(page.tableView()->viewport()->grab().cacheKey());
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    test::Sandbox sandbox;
    fill(sandbox.context());
    benchmark::RegisterBenchmark("BM_FirstPaint", BM_FirstPaint, &sandbox.context())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TablePaint", BM_TablePaint, &sandbox.context())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ThumbnailStall", BM_ThumbnailStall, &sandbox.context())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
