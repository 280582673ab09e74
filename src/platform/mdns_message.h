#pragma once

// Multicast DNS messages: the queries the browser sends and the records of
// the answers it reads. Reading never trusts the packet: every length and
// name pointer is checked, and a message that does not hold together is
// refused as a whole.
#include <QByteArray>
#include <QByteArrayList>
#include <QHostAddress>
#include <QList>
#include <optional>

namespace kelzo::mdns {

enum RecordType : quint16 { A = 1, PTR = 12, TXT = 16, AAAA = 28, SRV = 33 };

// A domain name as its labels; a label may hold any byte, dots included.
using Name = QByteArrayList;

Name nameFromDotted(const QByteArray &dotted);
// Lower-cased labels joined by a byte that no text label holds: a hash key.
QByteArray nameKey(const Name &name);

struct Record
{
    Name name;
    quint16 type = 0;
    quint32 ttl = 0;
    Name target;          // PTR: the instance; SRV: the host
    quint16 port = 0;     // SRV
    QByteArrayList texts; // TXT: the character strings
    QHostAddress address; // A, AAAA
};

struct Message
{
    quint16 id = 0;
    bool response = false;
    // Answers, authority and additional records together, in packet order;
    // records of other types are left out.
    QList<Record> records;
};

struct Question
{
    Name name;
    quint16 type = PTR;
};

std::optional<Message> parseMessage(const QByteArray &packet);
QByteArray buildQuery(const QList<Question> &questions);

} // namespace kelzo::mdns
