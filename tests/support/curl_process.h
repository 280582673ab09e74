#pragma once

// Runs curl as a child process while the test's event loop keeps serving.
#include <QByteArray>
#include <QStringList>

namespace kelzo::test {

struct CurlResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    int status() const;  // the status printed by "-w %{http_code}" as the last line of out
    QByteArray body() const;  // out without that last line
};

bool curlAvailable();
// Adds "-sS" and "-w \n%{http_code}"; the loop runs until curl ends.
CurlResult runCurl(const QStringList &args, int timeout_ms = 20000);

} // namespace kelzo::test
