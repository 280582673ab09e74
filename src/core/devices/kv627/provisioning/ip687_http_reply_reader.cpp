/*
 * Feeds the bytes of one reply to http_parser, whose callbacks build an HttpResponse in Parse.
 * append() takes chunks as they arrive, and finish() tells the parser that the connection has
 * ended. A callback that meets a size limit sets its flag and returns 1 to stop the parser;
 * append() then turns the flag into the exception. Once complete is set, both calls return true
 * without touching the parser.
 */
#include "core/devices/kv627/provisioning/ip687_http_reply_reader.h"

#include "platform/kelzo_exception.h"

#include <http_parser.h>

namespace kelzo::kv627 {

struct Ip687HttpReplyReader::Parse
{
    http_parser parser{};
    http_parser_settings settings{};
    HttpResponse response;
    QByteArray field;
    QByteArray value;
    bool inValue = false;
    qsizetype headBytes = 0;
    bool headTooLong = false;
    bool bodyTooLong = false;
    bool complete = false;

    // Stores the header gathered so far and starts a new one. A name or value can arrive in
    // several pieces, so a header is known to be whole only when the next name begins or the
    // headers end.
    void flushHeader()
    {
        if (!field.isEmpty() || inValue)
            response.headers.append({field, value.trimmed()});
        field.clear();
        value.clear();
        inValue = false;
    }

    // Counts the reason phrase, names and values but not the separators: "Server: ab" adds 8. A
    // total of exactly 32768 passes, 32769 stops the parse.
    bool countHead(size_t length)
    {
        headBytes += qsizetype(length);
        headTooLong = headBytes > kMaxHeadBytes;
        return headTooLong;
    }

    static Parse &of(http_parser *parser) { return *static_cast<Parse *>(parser->data); }
};

namespace {

using Parse = Ip687HttpReplyReader::Parse;

int onStatus(http_parser *p, const char *at, size_t length)
{
    Parse &s = Parse::of(p);
    if (s.countHead(length))
        return 1;
    s.response.reasonPhrase.append(at, qsizetype(length));
    return 0;
}

int onHeaderField(http_parser *p, const char *at, size_t length)
{
    Parse &s = Parse::of(p);
    if (s.countHead(length))
        return 1;
    if (s.inValue)
        s.flushHeader();
    s.field.append(at, qsizetype(length));
    return 0;
}

int onHeaderValue(http_parser *p, const char *at, size_t length)
{
    Parse &s = Parse::of(p);
    if (s.countHead(length))
        return 1;
    s.inValue = true;
    s.value.append(at, qsizetype(length));
    return 0;
}

int onHeadersComplete(http_parser *p)
{
    Parse &s = Parse::of(p);
    s.flushHeader();
    s.response.statusCode = int(p->status_code);
    return 0;
}

int onBody(http_parser *p, const char *at, size_t length)
{
    Parse &s = Parse::of(p);
    if (s.response.body.size() + qsizetype(length) > Ip687HttpReplyReader::kMaxBodyBytes) {
        s.bodyTooLong = true;
        return 1;
    }
    s.response.body.append(at, qsizetype(length));
    return 0;
}

int onMessageComplete(http_parser *p)
{
    Parse::of(p).complete = true;
    // One reply per connection: anything after it is not read.
    http_parser_pause(p, 1);
    return 0;
}

} // namespace

Ip687HttpReplyReader::Ip687HttpReplyReader() : m_parse(std::make_unique<Parse>())
{
    http_parser_init(&m_parse->parser, HTTP_RESPONSE);
    // http_parser hands its callbacks only the parser, so data leads back to Parse; the pointer
    // holds because Parse stays at one heap address.
    m_parse->parser.data = m_parse.get();
    http_parser_settings_init(&m_parse->settings);
    m_parse->settings.on_status = onStatus;
    m_parse->settings.on_header_field = onHeaderField;
    m_parse->settings.on_header_value = onHeaderValue;
    m_parse->settings.on_headers_complete = onHeadersComplete;
    m_parse->settings.on_body = onBody;
    m_parse->settings.on_message_complete = onMessageComplete;
}

Ip687HttpReplyReader::~Ip687HttpReplyReader() = default;

bool Ip687HttpReplyReader::append(QByteArrayView bytes)
{
    Parse &s = *m_parse;
    if (s.complete)
        return true;
    // http_parser reads a length of 0 as the end of the stream, so a chunk must hold at least one
    // byte.
    const size_t used = http_parser_execute(&s.parser, &s.settings, bytes.data(), size_t(bytes.size()));
    const auto error = HTTP_PARSER_ERRNO(&s.parser);
    // The limits come first, since a stopped callback also leaves a parser error, which would be
    // reported as not HTTP.
    if (s.headTooLong)
        throw KelzoException(QStringLiteral("reply headers longer than %1 bytes").arg(kMaxHeadBytes));
    if (s.bodyTooLong)
        throw KelzoException(QStringLiteral("reply body longer than %1 bytes").arg(kMaxBodyBytes));
    // The pause in onMessageComplete() leaves HPE_PAUSED, which is the normal end of a whole
    // reply.
    if (error != HPE_OK && !(error == HPE_PAUSED && s.complete))
        throw KelzoException(QStringLiteral("not an HTTP reply (%1)").arg(QString::fromLatin1(http_errno_description(error))));
    if (used != size_t(bytes.size()) && !s.complete)
        throw KelzoException(QStringLiteral("not an HTTP reply"));
    return s.complete;
}

bool Ip687HttpReplyReader::finish()
{
    Parse &s = *m_parse;
    if (s.complete)
        return true;
    // The zero-length call completes a body that had no announced length; a body still short of
    // its Content-Length stays incomplete and throws below.
    if (s.parser.http_errno == HPE_OK)
        http_parser_execute(&s.parser, &s.settings, nullptr, 0);
    if (!s.complete)
        throw KelzoException(QStringLiteral("the unit closed the connection before its reply was whole"));
    return true;
}

bool Ip687HttpReplyReader::isComplete() const
{
    return m_parse->complete;
}

const HttpResponse &Ip687HttpReplyReader::response() const
{
    return m_parse->response;
}

} // namespace kelzo::kv627
