#pragma once

// One command-line exchange with a unit's console: connect, send one line,
// collect what comes back and end at the first recognised answer, after a
// quiet spell, when the unit closes, or at the reply time-out. Each exchange
// has its own connection, one turn of the shared TcpTurns. The KV-627 command channel and the IP681
// provisioning client both talk to the units' console through it.
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace kelzo::kv627 {

struct TelnetExchangeOptions
{
    std::chrono::milliseconds connectTimeout{3000};
    // How long the unit may take to answer at all.
    std::chrono::milliseconds replyTimeout{5000};
    // Silence after the last data that ends the exchange.
    std::chrono::milliseconds quiet{500};
    // Given everything received so far; an answer ends the exchange at once.
    std::function<std::optional<QString>(const QString &received)> recognise;
    QString label; // who is sending, for the log lines
};

struct TelnetExchangeResult
{
    enum class End {
        recognised, // the recogniser answered
        quiet,      // data came, then silence
        closed,     // the unit closed the connection
        timedOut,   // nothing recognised within the reply time-out
        streamError,
    };
    End end = End::timedOut;
    // The recognised answer, else everything received (UTF-8, bad bytes replaced),
    // or the error's text for a stream error.
    QString text;
    QString received;
};

QString telnetEndName(TelnetExchangeResult::End end);

// Throws KelzoException ("Failed to send data after 1 attempts: ...") when the
// connection cannot be made; a line that cannot be written ends as a stream error.
QCoro::Task<TelnetExchangeResult> telnetExchange(QString ip, quint16 port, QByteArray bytes, TelnetExchangeOptions options);
// The same on a socket the caller made (a device's transport may give one
// whose peer is a demo).
QCoro::Task<TelnetExchangeResult> telnetExchangeOn(std::unique_ptr<QTcpSocket> socket, QString ip, quint16 port,
                                                   QByteArray bytes, TelnetExchangeOptions options);

// CR LF, the text one byte per character (cut to 8 bits), CR LF.
QByteArray telnetLine(const QString &text);

} // namespace kelzo::kv627
