// One keystroke in the selected button's "Text" field of the property panel:
// the button edit, the document's notice, the panel's refresh and rebuild and
// the canvas's update, on a page of 1,000 components beside a page of 10.
#include "core/common/value_helpers.h"
#include "screen_bench_app.h"
#include "support/ui/layout_canvas_fixture.h"
#include "support/ui/property_panel_host.h"

#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

QString pageText(int count)
{
    QList<Json> components;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = QStringLiteral("c%1").arg(i).toLatin1();
        components << test::canvasButton(id.constData(), 10 + (i % 40) * 46, 10 + (i / 40) * 40, 40, 20);
    }
    return test::canvasLayoutText(components);
}

struct Bench
{
    test::PropertyPanelHost *large = nullptr;
    test::PropertyPanelHost *small = nullptr;
};

// state.range(0): 1 for the page of 1,000 components, 0 for the page of 10.
void BM_ButtonTextKeystroke(benchmark::State &state, Bench *bench)
{
    test::PropertyPanelHost &host = state.range(0) ? *bench->large : *bench->small;
    host.controller().selectOnlyComponent(QStringLiteral("c5"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QLineEdit *text = host.panel().lineField(QStringLiteral("text"));
    if (!text) {
        state.SkipWithError("no Text field for the selected button");
        return;
    }
    const int before = host.sink().notices;
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        QTest::keyClick(host.panel().lineField(QStringLiteral("text")), typed ? Qt::Key_A : Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    if (host.sink().notices - before != int(state.iterations()))
        state.SkipWithError("a keystroke did not reach the document once");
    state.counters["components"] = double(host.canvasHost().canvas().currentPageComponents().size());
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    test::PropertyPanelHost large(pageText(1000), QSize(1920, 1080));
    test::PropertyPanelHost small(pageText(10), QSize(1920, 1080));
    large.showAndSettle();
    small.showAndSettle();
    Bench bench{&large, &small};
    benchmark::RegisterBenchmark("BM_ButtonTextKeystroke", BM_ButtonTextKeystroke, &bench)
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMicrosecond);
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
