#pragma once

// The single network steps of host enrichment. Each maps its own errors to
// an empty finding and sends nothing to the host; an abort that fires ends
// a step in flight with an empty finding.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo::scanner {

class ScanAbort;

class HostEnrichmentProbes
{
public:
    static constexpr int kShortLength = 120;

    // A TCP connect succeeds within the time-out; the socket is closed at once.
    static QCoro::Task<bool> isPortOpen(QString host, quint16 port, int timeout_ms, const ScanAbort *abort = nullptr);
    // The subject of the certificate the host presents on the port, shortened.
    static QCoro::Task<std::optional<QString>> certificateSubject(QString host, quint16 port, int timeout_ms,
                                                                  const ScanAbort *abort = nullptr);
    // The first line of what the service sends first, shortened.
    static QCoro::Task<std::optional<QString>> serviceBanner(QString host, quint16 port, int connectTimeout_ms,
                                                             int readTimeout_ms, const ScanAbort *abort = nullptr);
    // The reverse DNS name; none when the lookup fails or gives back the address.
    static QCoro::Task<std::optional<QString>> reverseName(QString ip, const ScanAbort *abort = nullptr);

    // Trimmed; past 120 characters cut to 120 and "…"; none for empty.
    static std::optional<QString> shorten(const std::optional<QString> &text);
    // The first line of a banner, shortened.
    static std::optional<QString> firstBannerLine(const QByteArray &bytes);
};

} // namespace kelzo::scanner
