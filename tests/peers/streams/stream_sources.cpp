/*
 * Runs stream servers as child processes. start() checks the tools, picks a port, builds the URL
 * for the kind and calls launch(), which starts one process, or two for HLS. It returns before the
 * stream is up, so callers poll ready(), which uses a different sign for different kinds. Port and
 * URL are set once, so restart() brings the source back at the same address.
 */
#include "peers/streams/stream_sources.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUdpSocket>

namespace kelzo::test {

namespace {
// Shared start of the ffmpeg commands; launch() appends codec and output. -re reads the test
// picture at its own frame rate, where ffmpeg would otherwise produce it as fast as it can.
const QStringList kPicture = {"-hide_banner", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                              "testsrc2=size=320x240:rate=15"};

// The system's Python, which has the Debian GStreamer bindings.
QString systemPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

QString peerScript(const QString &name)
{
    // Without KELZO_SOURCE_DIR the script is looked for below the current folder, so the tests
    // must then run from the source root.
    return qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/peers/streams/") + name;
}
} // namespace

bool StreamSource::hasTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

int StreamSource::freeTcpPort()
{
    QTcpServer server;
    // Port 0 lets the system choose. The probe server closes on return, which leaves the number
    // for the real one to bind.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

int StreamSource::freeUdpPort()
{
    QUdpSocket socket;
    // TCP and UDP ports are separate, so a free TCP port says nothing about this one.
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

std::unique_ptr<StreamSource> StreamSource::start(Kind kind, QString *whyNot)
{
    auto fail = [whyNot](const QString &reason) {
        if (whyNot)
            *whyNot = reason;
        return std::unique_ptr<StreamSource>();
    };
    if (!hasTool(QStringLiteral("ffmpeg")) && kind != Kind::rtsp)
        return fail(QStringLiteral("ffmpeg is not installed"));
    if ((kind == Kind::hls || kind == Kind::rtsp) && !hasTool(QStringLiteral("python3")))
        return fail(QStringLiteral("python3 is not installed"));
    if (kind == Kind::rtsp) {
        QProcess probe;
        // require_version raises when the bindings are missing, which gives a non-zero exit code.
        // The caller gets a reason instead of a server that dies on launch.
        probe.start(systemPython(), {"-c", "import gi; gi.require_version('GstRtspServer', '1.0')"});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            return fail(QStringLiteral("the GStreamer RTSP server bindings are not installed"));
    }
    std::unique_ptr<StreamSource> source(new StreamSource);
    source->m_kind = kind;
    source->m_port = kind == Kind::udpTs ? freeUdpPort() : freeTcpPort();
    const QString base = QStringLiteral("127.0.0.1:") + QString::number(source->m_port);
    switch (kind) {
    case Kind::httpTs: source->m_url = QStringLiteral("http://") + base + QStringLiteral("/live.ts"); break;
    case Kind::udpTs: source->m_url = QStringLiteral("udp://") + base; break;
    case Kind::mjpeg: source->m_url = QStringLiteral("http://") + base + QStringLiteral("/cam.mjpg"); break;
    case Kind::hls: source->m_url = QStringLiteral("http://") + base + QStringLiteral("/index.m3u8"); break;
    case Kind::rtsp: source->m_url = QStringLiteral("rtsp://") + base + QStringLiteral("/cam"); break;
    }
    source->launch();
    return source;
}

StreamSource::~StreamSource()
{
    stop();
}

void StreamSource::launch()
{
    // ffmpeg's HTTP server serves one client and exits; start it again for the next.
    const bool serveAgain = m_kind == Kind::httpTs || m_kind == Kind::mjpeg;
    auto run = [this, serveAgain](const QString &program, const QStringList &args) {
        auto process = std::make_unique<QProcess>();
        process->setStandardErrorFile(QProcess::nullDevice());
        if (serveAgain) {
            // The unique_ptr is moved into m_processes below, but the QProcess itself stays where
            // it is, so the plain pointer remains good for the handler.
            QProcess *p = process.get();
            QObject::connect(p, &QProcess::finished, p, [p, program, args] { p->start(program, args); });
        }
        process->start(program, args);
        process->waitForStarted(5000);
        m_processes.push_back(std::move(process));
    };
    const QString url = m_url;
    switch (m_kind) {
    case Kind::httpTs:
        // At 15 frames a second, -g 15 gives a key frame every second, so a viewer need not wait
        // long for a picture it can decode.
        run("ffmpeg", kPicture + QStringList{"-c:v", "mpeg2video", "-q:v", "5", "-g", "15", "-f", "mpegts", "-listen", "1", url});
        break;
    case Kind::udpTs:
        // 1316 bytes are seven transport stream packets of 188 bytes, so no packet is split
        // between two datagrams.
        run("ffmpeg", kPicture + QStringList{"-c:v", "mpeg2video", "-q:v", "5", "-g", "15", "-f", "mpegts",
                                             url + QStringLiteral("?pkt_size=1316")});
        break;
    case Kind::mjpeg:
        run("ffmpeg", kPicture + QStringList{"-c:v", "mjpeg", "-q:v", "5", "-f", "mpjpeg", "-content_type",
                                             "multipart/x-mixed-replace;boundary=ffmpeg", "-listen", "1", url});
        break;
    case Kind::hls:
        // Made once and kept over restart(), since the writer and the web server both use it.
        if (!m_dir)
            m_dir = std::make_unique<QTemporaryDir>();
        // HLS segments are cut at key frames, so -g 15 is what allows one-second segments. The
        // playlist lists four of them, and older files are deleted.
        run("ffmpeg", kPicture + QStringList{"-c:v", "mpeg2video", "-q:v", "5", "-g", "15", "-f", "hls", "-hls_time", "1",
                                             "-hls_list_size", "4", "-hls_flags", "delete_segments",
                                             m_dir->filePath("index.m3u8")});
        // ffmpeg only writes files here; this second process is what answers on m_port.
        run("python3", {"-m", "http.server", QString::number(m_port), "--bind", "127.0.0.1", "--directory", m_dir->path()});
        break;
    case Kind::rtsp:
        run(systemPython(), {peerScript("rtsp_server.py"), QString::number(m_port)});
        m_processes.back()->setReadChannel(QProcess::StandardOutput);
        break;
    }
}

namespace {
// True once something listens on the loopback TCP port. Read from the kernel's
// table: a probe connection would be taken as the one client of ffmpeg's server.
bool listening(int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    // Where the table cannot be read, the port counts as listening, so ready() does not hold the
    // caller up for ever.
    if (!table.open(QIODevice::ReadOnly))
        return true;
    // The table shows ports as four upper-case hex digits: 8060 becomes ":1F7C " and 80 becomes
    // ":0050 ".
    const QByteArray needle = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0') + " ";
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 1 is the local address and field 3 the state, where 0A means listening. The size
        // check skips the empty piece after the last line break.
        if (fields.size() > 3 && (fields[1] + " ").endsWith(needle) && fields[3] == "0A")
            return true;
    }
    return false;
}
} // namespace

bool StreamSource::ready() const
{
    // The playlist and the web server come from different processes, in either order, so both are
    // checked.
    if (m_kind == Kind::hls)
        return m_dir && QFile::exists(m_dir->filePath("index.m3u8")) && listening(m_port);
    if (m_kind == Kind::httpTs || m_kind == Kind::mjpeg)
        return listening(m_port);
    if (m_kind == Kind::rtsp && !m_processes.empty()) {
        // A wait of 0 takes in output that has already arrived without blocking. peek() leaves it
        // in the buffer, so later calls still find "ready".
        m_processes.front()->waitForReadyRead(0);
        return m_processes.front()->peek(16).startsWith("ready");
    }
    // A UDP sender opens no listening port to look for.
    return true;
}

void StreamSource::stop()
{
    for (auto &process : m_processes) {
        // Must come before kill(): the finished handler set in launch() would otherwise start
        // ffmpeg again.
        process->disconnect();
        process->kill();
        process->waitForFinished(5000);
    }
    m_processes.clear();
}

void StreamSource::restart()
{
    stop();
    launch();
}

} // namespace kelzo::test
