#pragma once

// Real stream sources on loopback for the stream tests: ffmpeg serving a
// moving test picture as MPEG-TS over HTTP or UDP, MJPEG over HTTP or HLS
// (with a Python HTTP server for the playlist), and a GStreamer RTSP server.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace kelzo::test {

class StreamSource
{
public:
    enum class Kind { httpTs, udpTs, mjpeg, hls, rtsp };

    ~StreamSource();
    // Null with a reason when a tool is missing.
    static std::unique_ptr<StreamSource> start(Kind kind, QString *whyNot = nullptr);

    QString url() const { return m_url; }
    // For HLS: true once the first playlist is written; for RTSP once it listens.
    bool ready() const;
    void stop();
    // Starts the same source again on the same address.
    void restart();

    static int freeTcpPort();
    static int freeUdpPort();
    static bool hasTool(const QString &name);

private:
    StreamSource() = default;
    void launch();

    Kind m_kind = Kind::httpTs;
    int m_port = 0;
    QString m_url;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace kelzo::test
