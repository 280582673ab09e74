/*
 * Turns bytes into a request head and body by running http_parser and collecting what its
 * callbacks deliver. The state goes from readingHead to headComplete, through startBody() to
 * readingBody, then to messageComplete, and nextMessage() leads back to readingHead. The library
 * is paused at both stops, so feed() may use fewer bytes than it was given and the caller keeps
 * the rest. Errors from the library and from the size limits end in the failed state with a status
 * to answer with, and no method leads out of it.
 */
#include "core/services/server/http_request_parser.h"

#include <QUrl>
#include <algorithm>
#include <http_parser.h>

namespace kelzo {

QByteArray HttpRequestHead::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // A missing header and one sent with an empty value look the same here; hasHeader() tells them
    // apart.
    return {};
}

bool HttpRequestHead::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The library takes plain C callbacks, so they are static and find their way back through
// parser.data, which points at this object, and then owner. A URL, header name or value split
// between two reads arrives in pieces, which is why the callbacks append.
struct HttpRequestParser::Impl {
    http_parser parser{};
    http_parser_settings settings{};
    HttpRequestParser *owner = nullptr;

    static HttpRequestParser *self(http_parser *p) { return static_cast<Impl *>(p->data)->owner; }

    static void flushHeader(HttpRequestParser *s)
    {
        if (!s->m_field.isEmpty()) {
            // Room for a usual request's headers at once rather than growing per header.
            if (s->m_head.headers.isEmpty())
                s->m_head.headers.reserve(12);
            s->m_head.headers.append({s->m_field, s->m_value.trimmed()});
        }
        s->m_field.clear();
        s->m_value.clear();
        s->m_lastWasValue = false;
    }

    static int onUrl(http_parser *p, const char *at, size_t length)
    {
        self(p)->m_head.target.append(at, qsizetype(length));
        return 0;
    }
    static int onHeaderField(http_parser *p, const char *at, size_t length)
    {
        HttpRequestParser *s = self(p);
        // A name that follows a value starts a new header, so the finished pair is stored first. A
        // name that follows a name is the rest of it: "Ho" and then "st" make "Host".
        if (s->m_lastWasValue)
            flushHeader(s);
        s->m_field.append(at, qsizetype(length));
        return 0;
    }
    static int onHeaderValue(http_parser *p, const char *at, size_t length)
    {
        HttpRequestParser *s = self(p);
        s->m_value.append(at, qsizetype(length));
        s->m_lastWasValue = true;
        return 0;
    }
    static int onHeadersComplete(http_parser *p)
    {
        HttpRequestParser *s = self(p);
        // No further name comes to push the last header out, so it is stored here, before the
        // lookups below need it.
        flushHeader(s);
        HttpRequestHead &h = s->m_head;
        h.method = http_method_str(http_method(p->method));
        h.versionMajor = p->http_major;
        h.versionMinor = p->http_minor;
        h.chunked = (p->flags & F_CHUNKED) != 0;
        // The flag separates a length of 0 from none at all; without it contentLength stays unset.
        if (p->flags & F_CONTENTLENGTH)
            h.contentLength = qint64(p->content_length);
        h.keepAlive = http_should_keep_alive(p) != 0;
        h.expectContinue = h.header("expect").trimmed().compare("100-continue", Qt::CaseInsensitive) == 0
                           && h.versionMinor >= 1;
        // The target is cut at the first question mark before decoding, so an encoded %3F stays
        // part of the path. "/a%20b?x=1" gives the path "/a b" and the query "x=1", which is left
        // encoded.
        const qsizetype q = h.target.indexOf('?');
        const QByteArray rawPath = q < 0 ? h.target : h.target.left(q);
        h.query = q < 0 ? QByteArray() : h.target.mid(q + 1);
        h.path = QUrl::fromPercentEncoding(rawPath);
        s->m_state = State::headComplete;
        http_parser_pause(p, 1);
        return 0;
    }
    static int onChunkHeader(http_parser *p)
    {
        // The size line of a chunk comes before its bytes: one announcing
        // more than the body may hold is refused now, not waited for.
        HttpRequestParser *s = self(p);
        // With a cap of 100 and 90 bytes taken, a chunk of 20 is more than the 10 left and fails.
        // The lower bound of 0 keeps a negative remainder from turning into a huge unsigned
        // number. The flag lets feed() tell this stop from a syntax error.
        if (p->content_length > quint64(std::max<qint64>(0, s->m_maxBodyBytes - s->m_bodyBytes))) {
            s->m_bodyTooLarge = true;
            return 1;
        }
        return 0;
    }
    static int onBody(http_parser *p, const char *at, size_t length)
    {
        HttpRequestParser *s = self(p);
        // Counted even when the bytes are dropped, since the room left for later chunks is worked
        // out from it.
        s->m_bodyBytes += qint64(length);
        if (s->m_bodyOut)
            s->m_bodyOut->append(at, qsizetype(length));
        return 0;
    }
    static int onMessageComplete(http_parser *p)
    {
        HttpRequestParser *s = self(p);
        s->m_state = State::messageComplete;
        // Stops the library before a following request in the same data, whose bytes stay with the
        // caller until nextMessage().
        http_parser_pause(p, 1);
        return 0;
    }
};

HttpRequestParser::HttpRequestParser(qint64 maxHeadBytes)
    : d(std::make_unique<Impl>()), m_maxHeadBytes(maxHeadBytes)
{
    d->owner = this;
    // Clears all callbacks, so it has to come before they are assigned.
    http_parser_settings_init(&d->settings);
    d->settings.on_url = &Impl::onUrl;
    d->settings.on_header_field = &Impl::onHeaderField;
    d->settings.on_header_value = &Impl::onHeaderValue;
    d->settings.on_headers_complete = &Impl::onHeadersComplete;
    d->settings.on_chunk_header = &Impl::onChunkHeader;
    d->settings.on_body = &Impl::onBody;
    d->settings.on_message_complete = &Impl::onMessageComplete;
    http_parser_init(&d->parser, HTTP_REQUEST);
    d->parser.data = d.get();
}

HttpRequestParser::~HttpRequestParser() = default;

void HttpRequestParser::fail(int status, const QString &text)
{
    m_state = State::failed;
    m_errorStatus = status;
    m_errorText = text;
}

qsizetype HttpRequestParser::feed(QByteArrayView data, QByteArray *body)
{
    // After a complete head or message nothing is used until startBody() or nextMessage() is
    // called, so a caller looping over its buffer must look at the state, not only at the count.
    if (m_state != State::readingHead && m_state != State::readingBody)
        return 0;
    if (data.isEmpty())
        return 0;
    if (m_state == State::readingHead && m_headBytes + data.size() > m_maxHeadBytes) {
        // Parse only up to the cap; if the head is still open there, it is too large.
        data = data.first(qMax<qsizetype>(0, m_maxHeadBytes - m_headBytes + 1));
    }
    m_bodyOut = body;
    // Remembered because a callback may change the state during the call, and the bytes that
    // finish a head must still be counted.
    const bool wasHead = m_state == State::readingHead;
    const size_t used = http_parser_execute(&d->parser, &d->settings, data.data(), size_t(data.size()));
    m_bodyOut = nullptr;
    if (wasHead)
        m_headBytes += qint64(used);
    const auto err = http_errno(d->parser.http_errno);
    // Comes before the general error check: the callback's refusal also leaves an error in the
    // library, which would be reported as 400.
    if (m_bodyTooLarge) {
        fail(413, QStringLiteral("a chunk announces more than the body may hold (%1 bytes)").arg(m_maxBodyBytes));
        return qsizetype(used);
    }
    // A pause is the normal stop after a head or message, not a failure.
    if (err != HPE_OK && err != HPE_PAUSED) {
        fail(err == HPE_HEADER_OVERFLOW ? 431 : 400,
             QStringLiteral("%1: %2").arg(QString::fromLatin1(http_errno_name(err)),
                                         QString::fromLatin1(http_errno_description(err))));
        return qsizetype(used);
    }
    if (m_state == State::readingHead && m_headBytes > m_maxHeadBytes) {
        fail(431, QStringLiteral("request head larger than %1 bytes").arg(m_maxHeadBytes));
        return qsizetype(used);
    }
    if (m_state == State::headComplete && (d->parser.upgrade || m_head.method == "CONNECT"))
        fail(501, QStringLiteral("protocol upgrade not supported"));
    return qsizetype(used);
}

void HttpRequestParser::finish()
{
    if (m_state != State::readingBody && m_state != State::readingHead)
        return;
    // An empty read tells the library that the stream has ended. A body still open after that was
    // cut short and fails with 400; a stream that ends within a head leaves the state at
    // readingHead.
    http_parser_execute(&d->parser, &d->settings, nullptr, 0);
    if (m_state == State::readingBody)
        fail(400, QStringLiteral("connection closed before the end of the body"));
}

// A request without a body needs this too, as its message completes only once the pause is lifted
// and feed() goes on.
void HttpRequestParser::startBody(qint64 maxBodyBytes)
{
    if (m_state != State::headComplete)
        return;
    m_maxBodyBytes = maxBodyBytes;
    m_bodyBytes = 0;
    m_state = State::readingBody;
    http_parser_pause(&d->parser, 0);
}

void HttpRequestParser::nextMessage()
{
    if (m_state != State::messageComplete)
        return;
    m_state = State::readingHead;
    // The whole head is replaced, because the target is appended to and contentLength is written
    // only when sent: leftovers would mix two requests.
    m_head = HttpRequestHead();
    m_headBytes = 0;
    m_bodyBytes = 0;
    m_maxBodyBytes = std::numeric_limits<qint64>::max();
    m_bodyTooLarge = false;
    m_field.clear();
    m_value.clear();
    m_lastWasValue = false;
    http_parser_pause(&d->parser, 0);
}

} // namespace kelzo
