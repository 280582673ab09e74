#pragma once

// A blocking keep-alive HTTP/1.1 client over one loopback connection for the
// agent endpoint's benchmarks: one POST, one whole response (Content-Length
// framed), with the headers the caller adds.
#include <QByteArray>
#include <QList>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelzo::bench {

struct McpHttpReply
{
    int status = 0;  // 0: the connection broke
    QByteArray head;
    QByteArray body;

    // The first value of a response header, names compared without regard to case.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

class McpHttpClient
{
public:
    // `headers`: whole header lines, each ending in CR LF, sent with every request.
    McpHttpClient(int port, QByteArray headers) : m_headers(std::move(headers))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~McpHttpClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    McpHttpClient(const McpHttpClient &) = delete;
    McpHttpClient &operator=(const McpHttpClient &) = delete;
    bool ok() const { return m_fd >= 0; }
    void addHeader(const QByteArray &line) { m_headers += line; }

    McpHttpReply post(const QByteArray &body)
    {
        McpHttpReply reply;
        const QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + m_headers
                                   + "Content-Type: application/json\r\nContent-Length: "
                                   + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        if (m_fd < 0 || ::send(m_fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
            return reply;
        QByteArray in;
        char buffer[65536];
        qsizetype headEnd = -1;
        qsizetype need = -1;
        while (need < 0 || in.size() < need) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return reply;
            in.append(buffer, n);
            if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
                reply.head = in.left(headEnd);
                need = headEnd + 4 + reply.header("content-length").toLongLong();
            }
        }
        reply.body = in.mid(headEnd + 4, need - headEnd - 4);
        reply.status = in.mid(9, 3).toInt();
        return reply;
    }

private:
    int m_fd = -1;
    QByteArray m_headers;
};

} // namespace kelzo::bench
