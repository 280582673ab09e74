// Requests per second and latency of the HTTP server on loopback: small JSON
// POSTs, one after the other on one kept-alive connection.
#include "core/services/server/http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace kelzo;

namespace {

// Server and client share this thread, so each processEvents call drives both sides and a latency
// includes the work of both.
void BM_KeepAliveJsonPost(benchmark::State &state)
{
    HttpServer server;
    // The reply carries only the body's size, 53 for the request below, so it stays small.
    server.addRoute("POST", QStringLiteral("/echo"), [](HttpExchangePtr ex) -> QCoro::Task<> {
        const HttpBody body = co_await ex->readBody();
        ex->respondJson(200, Json{{"status", "ok"}, {"bytes", body.bytes.size()}});
    });
    // Port 0 lets the system pick a free port, which the client then reads from the server.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("listen failed");
        return;
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    while (client.state() != QAbstractSocket::ConnectedState)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QByteArray body = R"({"id":1,"tag":"Rack","ipaddr":"10.0.0.1","data":"{}"})";
    // No Connection header is sent: HTTP/1.1 keeps the connection open by default, and every
    // iteration reuses it.
    const QByteArray request = "POST /echo HTTP/1.1\r\nHost: bench\r\nContent-Type: application/json\r\nContent-Length: "
                               + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    QByteArray in;
    std::vector<double> latencies_us;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        client.write(request);
        // The reply's JSON body ends with its closing brace.
        while (!in.endsWith('}')) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            in += client.readAll();
            // Without this check a dropped connection would leave the loop waiting for a brace
            // that never comes.
            if (client.state() != QAbstractSocket::ConnectedState) {
                state.SkipWithError("connection closed");
                return;
            }
        }
        // A leftover closing brace would end the next wait before its reply arrived.
        in.clear();
        latencies_us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(latencies_us.begin(), latencies_us.end());
    // Percentiles are picked by index from the sorted times: of 1,000 samples, p50 is entry 500
    // and p99 entry 990.
    if (!latencies_us.empty()) {
        state.counters["p50_us"] = latencies_us[latencies_us.size() / 2];
        state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
    }
    state.counters["requests_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Wall time is used because the thread sleeps while waiting for events, which CPU time would not
// count.
BENCHMARK(BM_KeepAliveJsonPost)->UseRealTime()->MinTime(1.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
