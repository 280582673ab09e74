/*
 * Puts an McpServer behind HTTP. start() binds the address and registers one route, whose requests
 * each run through the coroutine serve(): origin, login, method, declared size and free capacity
 * are checked before the body is read, then the body is parsed and handed to the server. Two
 * counters, shared between the listener object and its running requests, bound the load: one
 * follows the client's presence, the other the tool's real end.
 */
#include "core/mcp/mcp_http_transport.h"

#include "core/common/error_text.h"
#include "core/crypto/digest.h"
#include "core/mcp/mcp_jsonrpc.h"
#include "core/mcp/mcp_server.h"

#include <QCryptographicHash>
#include <QUrl>
#include <algorithm>
#include <new>

namespace kelzo {

namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");

// The id is null because the body as a whole is refused, not one request in it.
void respondError(const HttpExchangePtr &ex, int code, const QString &message)
{
    ex->respondJson(400, jsonRpcError(Json(), code, message));
}

void refuseOversize(const HttpExchangePtr &ex)
{
    // The limit is spelled out in this text, so it has to change together with kMcpMaxBodyBytes.
    const Json body = jsonRpcError(Json(), jsonrpc::kInvalidRequest, QStringLiteral("Request body exceeds 1048576 bytes"));
    ex->refuseAndDrain(400, toJsonBytes(body));
}

// Keeps an absent header apart from an empty one. mcpOriginAllowed() depends on this: no Origin
// passes, an empty one is refused.
std::optional<QByteArray> headerOf(const HttpExchange &ex, QByteArrayView name)
{
    if (!ex.head().hasHeader(name))
        return std::nullopt;
    return ex.header(name);
}

// The coroutine below builds no braced lists: GCC 12 mishandles the lifetime
// of initializer lists inside coroutines.
Json messageBody(const QString &message)
{
    return Json{{"message", message}};
}

void refuseUnauthorized(const HttpExchangePtr &ex)
{
    ex->respondJson(401, messageBody(QStringLiteral("Unauthorized — HTTP Basic required")),
                    {{"www-authenticate", "Basic realm=\"kelzo-control\""}});
}

// A batch longer than the server answers is refused before any of it runs.
bool refuseLongBatch(const HttpExchangePtr &ex, const McpPayload &payload)
{
    if (!payload.batch || payload.requests.size() <= McpServer::kMaxBatchRequests)
        return false;
    respondError(ex, jsonrpc::kInvalidRequest,
                 QStringLiteral("A batch may hold at most %1 requests; this one holds %2. Send them in smaller batches.")
                     .arg(McpServer::kMaxBatchRequests)
                     .arg(payload.requests.size()));
    return true;
}

// Why an answer could not be made, in words that cost nothing more to make
// when the memory ran out.
QString answerFailure(const std::exception &e)
{
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("out of memory while making the answer");
    return errorText(e);
}

struct Login {
    QString user;
    QString password;
    // Of the header an agent sends for this login, "Basic " and the base64 of
    // "user:password": a request bearing exactly that is let in on one digest.
    QByteArray headerDigest;
};

// Must build the header just as a client does: for user "a" and password "b", the text "a:b"
// becomes "YTpi", and the digest is taken of "Basic YTpi".
QByteArray loginHeaderDigest(const QString &user, const QString &password)
{
    return QCryptographicHash::hash("Basic " + (user + u':' + password).toUtf8().toBase64(), QCryptographicHash::Sha256);
}

bool digestsEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are collected over all bytes instead of stopping at the first, so the time taken
    // does not tell where the digests part.
    unsigned char acc = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        acc |= static_cast<unsigned char>(a[i] ^ b[i]);
    return acc == 0;
}

// One place of a bounded count, held from its making until it is let go or
// goes, whichever comes first.
class HeldPlace
{
public:
    explicit HeldPlace(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
    ~HeldPlace() { release(); }
    HeldPlace(const HeldPlace &) = delete;
    HeldPlace &operator=(const HeldPlace &) = delete;
    void release()
    {
        // The pointer is emptied before the count goes down, so an early release followed by the
        // destructor lowers the count only once.
        if (const std::shared_ptr<int> count = std::exchange(m_count, nullptr))
            --*count;
    }

private:
    std::shared_ptr<int> m_count;
};

// A call's place among those in flight, and the latch its tools watch: the
// place is left when the call ends or as soon as its client goes, whichever
// comes first, so a tool still finishing for a client that left holds no
// place a live client could use.
class CallPlace : public QObject
{
public:
    CallPlace(std::shared_ptr<int> inFlight, const HttpExchange &ex) : m_place(std::move(inFlight))
    {
        // The connection may have been lost before this object existed. Its signal would then not
        // come again, so the state is looked at first and the signal connected only afterwards.
        if (ex.connectionLost()) {
            lose();
            return;
        }
        connect(&ex, &HttpExchange::lost, this, &CallPlace::lose);
        // A client that ended its side of the connection may still read the
        // answer: the call goes on, only its place and long work end.
        if (ex.streamEnded())
            streamEnded();
        else
            connect(&ex, &HttpExchange::endOfStream, this, &CallPlace::streamEnded);
    }

    McpCall call() const { return McpCall{m_clientGone, m_connectionLost}; }

private:
    void leave()
    {
        m_place.release();
        m_clientGone->release();
    }
    void streamEnded()
    {
        // Once the place has been left there is nothing more to give up, and the message below is
        // not logged again.
        if (m_clientGone->isReleased())
            return;
        qInfo().noquote() << "[mcp] a client ended its side of the connection with its call under way: it is "
                             "answered when the call ends, and a long tool stops at its next cancel point";
        leave();
    }
    // Can follow streamEnded(); the place is then already free, and what is new is the second
    // latch, which says that nobody can read the answer any more.
    void lose()
    {
        leave();
        m_connectionLost->release();
    }

    HeldPlace m_place;
    std::shared_ptr<SignalLatch> m_clientGone = std::make_shared<SignalLatch>();
    std::shared_ptr<SignalLatch> m_connectionLost = std::make_shared<SignalLatch>();
};

// Whether a body holds a tool call: it then holds one of the tool calls that
// may run at once until its answer is written, the tool's end, not its
// client's going.
bool holdsToolCall(const McpPayload &payload)
{
    return std::any_of(payload.requests.cbegin(), payload.requests.cend(), [](const Json &request) {
        const auto method = request.is_object() ? request.find("method") : request.end();
        return method != request.end() && method->is_string() && method->get_ref<const std::string &>() == "tools/call";
    });
}

void refuseBusy(const HttpExchangePtr &ex)
{
    ex->refuse(503, messageBody(QStringLiteral("MCP server busy")));
}

// The digest settles the usual header quickly. One written differently, such as with "basic" in
// lower case or extra spaces before the base64, misses it and gets the full decoding below.
bool loggedIn(const HttpExchange &ex, const Login &login)
{
    const std::optional<QByteArray> header = headerOf(ex, "authorization");
    if (header && digestsEqual(QCryptographicHash::hash(header->trimmed(), QCryptographicHash::Sha256), login.headerDigest))
        return true;
    return mcpCheckBasicAuth(header, login.user, login.password);
}

// The parameters are taken by value so that the coroutine frame owns them: it can outlive the
// route handler's call, and references into that call would dangle after the first suspension.
QCoro::Task<> serve(HttpExchangePtr ex, std::shared_ptr<McpServer> server, Login login, std::shared_ptr<int> inFlight,
                    std::shared_ptr<int> toolCalls)
{
    if (!mcpOriginAllowed(headerOf(*ex, "origin"))) {
        ex->respondJson(403, messageBody(QStringLiteral("Forbidden — Origin not allowed")));
        co_return;
    }
    if (!loggedIn(*ex, login)) {
        refuseUnauthorized(ex);
        co_return;
    }
    const QByteArray method = ex->method();
    if (method != "POST") {
        HttpHeaders headers;
        if (method == "GET" || method == "DELETE")
            headers.append(qMakePair(QByteArrayLiteral("allow"), QByteArrayLiteral("POST")));
        ex->respond(405, {}, {}, headers);
        co_return;
    }
    // A request that declares no length counts as 0 here and is caught by the tooLarge status
    // while its body is read. Exactly 1048576 bytes is still accepted.
    if (ex->declaredLength().value_or(0) > kMcpMaxBodyBytes) {
        refuseOversize(ex);
        co_return;
    }
    // Nothing suspends between this check and the taking of the place below; a co_await put here
    // would let several requests pass on the same last free place.
    if (*inFlight >= McpHttpServer::kMaxRequestsInFlight) {
        refuseBusy(ex);
        co_return;
    }
    // Taken before the body is read, so slow uploads count too, and given back on whichever
    // co_return ends the request.
    CallPlace place(inFlight, *ex);

    HttpBody body = co_await ex->readBody();
    switch (body.status) {
    case HttpBody::Status::complete:
        break;
    case HttpBody::Status::tooLarge:
        refuseOversize(ex);
        co_return;
    case HttpBody::Status::timedOut:
        ex->refuseAndDrain(408, toJsonBytes(messageBody(QStringLiteral("request body not received in time"))));
        co_return;
    case HttpBody::Status::malformed:
        ex->respond(400);
        co_return;
    case HttpBody::Status::aborted:
        co_return;
    }
    if (!QByteArrayView(body.bytes).isValidUtf8()) {
        respondError(ex, jsonrpc::kParseError, QStringLiteral("Request body is not valid UTF-8"));
        co_return;
    }
    std::optional<McpPayload> payload = parsePayload(body.bytes);
    if (!payload) {
        respondError(ex, jsonrpc::kParseError, QStringLiteral("Body must be a JSON-RPC message or an array of messages"));
        co_return;
    }
    if (refuseLongBatch(ex, *payload))
        co_return;
    // Declared outside the branch so that the place lasts until the coroutine ends. Unlike the
    // CallPlace above, it pays no attention to the client leaving.
    std::optional<HeldPlace> toolCall;
    if (holdsToolCall(*payload)) {
        if (*toolCalls >= McpHttpServer::kMaxToolCallsRunning) {
            refuseBusy(ex);
            co_return;
        }
        toolCall.emplace(toolCalls);
    }
    // Empty stands for success. Both branches return once they have answered, so a failure text is
    // what leads to the 500 at the end.
    QString failure;
    if (!payload->batch) {
        // A constant answer goes out as the bytes kept for it.
        if (const std::optional<QByteArrayList> parts = server->prebuiltResponseParts(payload->requests.first())) {
            ex->respondInParts(200, *parts, kJsonType);
            co_return;
        }
        std::optional<QByteArray> bytes;
        try {
            // The request is moved from here, so nothing after this line may read it; the look-up
            // of a prebuilt answer has to come first.
            bytes = co_await server->respond(std::move(payload->requests.first()), place.call());
        } catch (const std::exception &e) {
            failure = answerFailure(e);
        }
        if (failure.isEmpty()) {
            // No bytes means there is no JSON-RPC message to send back, and 202 acknowledges the
            // request without a body.
            if (bytes)
                ex->respond(200, *bytes, kJsonType);
            else
                ex->respond(202);
            co_return;
        }
    } else {
        QByteArrayList parts;
        try {
            parts = co_await server->respondBatch(std::move(payload->requests), place.call());
        } catch (const std::exception &e) {
            failure = answerFailure(e);
        }
        if (failure.isEmpty()) {
            ex->respondInParts(200, parts, kJsonType);
            co_return;
        }
    }
    if (!failure.isEmpty())
        ex->respondJson(500, messageBody(QStringLiteral("MCP server error: ") + failure));
}

} // namespace

McpHttpServer::McpHttpServer(int port, std::optional<QString> host, QString user, QString password)
    : m_port(port), m_host(std::move(host)), m_user(std::move(user)), m_password(std::move(password))
{
}

McpHttpServer::~McpHttpServer()
{
    stop();
}

bool McpHttpServer::start(std::shared_ptr<McpServer> server)
{
    // A second start while listening changes nothing, and the server passed to it is not taken up.
    if (m_http)
        return true;
    if (m_user.isEmpty() || m_password.isEmpty())
        throw KelzoException(QStringLiteral("MCP credentials are not set"));
    QHostAddress address(QHostAddress::AnyIPv4);
    if (m_host && !address.setAddress(*m_host))
        return false;
    // "::" is every interface, IPv4 as well as IPv6: one dual-stack socket.
    if (address == QHostAddress::AnyIPv6)
        address = QHostAddress(QHostAddress::Any);
    // Port 0 is let through: the system then picks a free port, which boundPort() reports.
    if (m_port < 0 || m_port > 65535)
        return false;
    auto http = std::make_unique<HttpServer>();
    http->setClientLimits(m_clientLimits);
    const HttpRouteOptions options{.maxBodyBytes = kMcpMaxBodyBytes,
                                   .bodyTimeout = std::chrono::seconds(30),
                                   .oneAtATime = false,
                                   .handlerChecks = true};
    // The handler captures copies of the login and shared pointers to the counters, not this
    // object, so a request still running does not depend on the listener's lifetime.
    http->addRoute({}, QStringLiteral("/mcp"),
                   [server, login = Login{m_user, m_password, loginHeaderDigest(m_user, m_password)},
                    inFlight = m_inFlight, toolCalls = m_toolCalls](HttpExchangePtr ex) {
                       return serve(std::move(ex), server, login, inFlight, toolCalls);
                   },
                   options);
    // The member is set only after listening succeeds, so a failed start leaves the listener
    // stopped and it can be tried again.
    if (!http->listen(address, quint16(m_port)))
        return false;
    m_http = std::move(http);
    return true;
}

void McpHttpServer::stop()
{
    // The member is emptied before closing, so a repeated stop finds nothing to do and start() can
    // open a new listener.
    if (auto http = std::move(m_http))
        http->close();
}

std::optional<int> McpHttpServer::boundPort() const
{
    if (!m_http)
        return std::nullopt;
    return m_http->serverPort();
}

QString McpHttpServer::boundHostText() const
{
    return m_host ? QHostAddress(*m_host).toString() : QStringLiteral("0.0.0.0");
}

QString McpHttpServer::endpointUrl() const
{
    // While nothing is listening, the configured port is shown instead of the bound one.
    return mcpEndpointUrl(boundHostText(), boundPort().value_or(m_port));
}

QString mcpEndpointUrl(const QString &host, int port)
{
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("http://%1:%2/mcp").arg(shown).arg(port);
}

bool mcpSecureEquals(const QString &a, const QString &b)
{
    // Hashing first gives both sides 32 bytes, so the loop below runs equally long whatever the
    // lengths of the texts.
    const QByteArray da = crypto::sha256(a.toUtf8());
    const QByteArray db = crypto::sha256(b.toUtf8());
    unsigned char acc = 0;
    for (int i = 0; i < 32; ++i)
        acc |= static_cast<unsigned char>(da[i] ^ db[i]);
    return acc == 0;
}

bool mcpCheckBasicAuth(const std::optional<QByteArray> &header, const QString &user, const QString &password)
{
    if (!header)
        return false;
    const QByteArray value = header->trimmed();
    if (value.size() <= 6 || value.left(6).toLower() != "basic ")
        return false;
    // Strict decoding: by default Qt skips characters outside the alphabet, and a damaged header
    // could still yield a login.
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    if (!QByteArrayView(*decoded).isValidUtf8())
        return false;
    const QString pair = QString::fromUtf8(*decoded);
    // The first colon divides the pair, so a password may contain colons: "a:b:c" is user "a" with
    // password "b:c".
    const qsizetype colon = pair.indexOf(u':');
    if (colon < 0)
        return false;
    // Both comparisons run before they are combined, so a wrong user name does not shorten the
    // check.
    const bool userOk = mcpSecureEquals(pair.left(colon), user);
    const bool passwordOk = mcpSecureEquals(pair.mid(colon + 1), password);
    return userOk && passwordOk;
}

bool mcpOriginAllowed(const std::optional<QByteArray> &origin)
{
    if (!origin)
        return true;
    // The literal origin "null", which browsers send for sandboxed pages, has no scheme and is
    // refused here.
    const QUrl url(QString::fromUtf8(origin->trimmed()), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace kelzo
