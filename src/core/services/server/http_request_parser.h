#pragma once

// Incremental reader of HTTP/1.x requests on top of libhttp-parser. It stops
// after the head and after each complete message, so the caller decides when
// (and whether) a body is read, and requests on one connection stay in order.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <limits>
#include <memory>
#include <optional>

namespace kelzo {

struct HttpRequestHead {
    QByteArray method;
    QByteArray target;  // as sent: path and query
    QString path;       // percent-decoded, without the query
    QByteArray query;
    int versionMajor = 1;
    int versionMinor = 1;
    QList<QPair<QByteArray, QByteArray>> headers;  // names as sent
    std::optional<qint64> contentLength;
    bool chunked = false;
    bool keepAlive = true;
    bool expectContinue = false;

    // First value of a header, names compared without regard to case.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

class HttpRequestParser
{
public:
    enum class State { readingHead, headComplete, readingBody, messageComplete, failed };

    explicit HttpRequestParser(qint64 maxHeadBytes = 64 * 1024);
    ~HttpRequestParser();
    HttpRequestParser(const HttpRequestParser &) = delete;
    HttpRequestParser &operator=(const HttpRequestParser &) = delete;

    // Parses from data and returns how many bytes were used. Stops early when
    // the head or the message completes; body bytes are appended to *body
    // (dropped when body is null).
    qsizetype feed(QByteArrayView data, QByteArray *body = nullptr);
    // The peer closed its side: ends a body that runs to the end of the stream.
    void finish();

    State state() const { return m_state; }
    const HttpRequestHead &head() const { return m_head; }
    // HeadComplete → ReadingBody. A chunk that announces more than is left
    // of `maxBodyBytes` fails the body at its size line, before any of it
    // comes (bodyTooLarge()).
    void startBody(qint64 maxBodyBytes = std::numeric_limits<qint64>::max());
    bool bodyTooLarge() const { return m_bodyTooLarge; }
    // MessageComplete → ReadingHead, for the next request on the connection.
    void nextMessage();

    // Set when Failed: the status to answer with and why.
    int errorStatus() const { return m_errorStatus; }
    QString errorText() const { return m_errorText; }

private:
    struct Impl;
    friend struct Impl;
    void fail(int status, const QString &text);

    std::unique_ptr<Impl> d;
    State m_state = State::readingHead;
    HttpRequestHead m_head;
    qint64 m_maxHeadBytes;
    qint64 m_headBytes = 0;
    qint64 m_bodyBytes = 0;
    qint64 m_maxBodyBytes = std::numeric_limits<qint64>::max();
    bool m_bodyTooLarge = false;
    int m_errorStatus = 0;
    QString m_errorText;
    QByteArray *m_bodyOut = nullptr;
    QByteArray m_field;
    QByteArray m_value;
    bool m_lastWasValue = false;
};

} // namespace kelzo
