#pragma once

// Frames the SCHD acknowledgements of one wall background upload out of the
// TCP stream (split, glued or after stray bytes) and hands out their types.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

namespace kelzo::ip694 {

class Ip694SchdAckReader : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAckTimeout{30000};

    // The three handlers of the connection's stream.
    void add(const QByteArray &bytes);
    void addError(const QString &error);
    void close();

    // Completes when an acknowledgement of the type arrives; other types are
    // dropped. Throws KelzoException on a stream error, a closed stream or
    // after the time-out.
    QCoro::Task<void> waitType(quint8 type, std::chrono::milliseconds timeout = kAckTimeout);

    // First index at or after from where pattern occurs, or -1; from for an empty pattern.
    static qsizetype indexOf(const QByteArray &bytes, const QByteArray &pattern, qsizetype from = 0);

Q_SIGNALS:
    void changed();

private:
    void drain();

    QByteArray m_buffer;
    QList<quint8> m_types;
    std::optional<QString> m_error;
    bool m_closed = false;
};

} // namespace kelzo::ip694
