#pragma once

// The HTTP dialect that several compact matrix families share: a status GET
// whose reply is a binary record framed by "WEB", a login that leaves a
// session cookie, and "#" command lines posted as form bodies. One table row
// per family says how its reply is cut; one parser reads them all.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace kelzo::sxmatrix {

enum class SxFamily { kv633, kv645, kv676, kv684, kv722, kv742 };

struct SxGroup {
    const char *name;
    int size;
};

// A 4-byte group read at a fixed distance from the end of the reply.
struct SxTrailer {
    const char *name;
    int fromEnd;
};

struct SxNameList {
    const char *key;
    int count;
};

enum class SxDataStart {
    firstNonZero,          // first non-zero byte after the marker; none: the end of the reply
    firstNonZeroRequired,  // the same, but only zeros after the marker count as no marker
    fixedAfterMarker,      // a fixed number of bytes after the marker, nothing skipped
};

struct SxDialect {
    SxFamily family;
    const char *kvId;
    int digitGroups;          // "12345678," repeated this often in the status path
    bool timeSuffix;          // ".get" + ms, else ".get/"
    SxDataStart dataStart;
    int fixedSkip;            // for FixedAfterMarker
    std::span<const SxGroup> groups;
    int keepPerGroup;         // bytes kept of each group; 0 keeps all
    std::span<const SxTrailer> trailers;
    int valueOffset;          // values at or above it have it subtracted
    int namesBack;            // the names window starts this many runs before the end
    std::span<const SxNameList> names;
    bool keepNamesWhenShort;  // too few runs keeps the previous names instead of failing
    bool codedCookie;         // cookie values base64-coded, else only percent-encoded
    int loginAttempts;
};

const SxDialect &dialect(SxFamily family);
std::span<const SxDialect> allDialects();

struct SxStatusRecord {
    QList<QPair<QString, QList<int>>> groups;  // in the family's order, trailers last
    // Empty when the reply was too short for the names and the family keeps its previous ones.
    std::optional<QMap<QString, QStringList>> names;

    QList<int> group(const QString &name) const;
    int value(const QString &name, int index, int fallback = 0) const;
    // Sets one value of a group; an index the group does not reach is left alone.
    void set(const QString &name, int index, int value);
};

// The names under `key`, `count` of them; a missing one is `stem` and its number from 1.
QStringList namesOf(const SxStatusRecord &status, const QString &key, const QString &stem, int count);

struct SxParseResult {
    std::optional<SxStatusRecord> record;
    bool markerMissing = false;
    QString error;  // why there is no record
};

// Never throws; a reply that cannot be read gives no record and the reason.
SxParseResult parseStatus(const SxDialect &dialect, const QByteArray &reply);
// The reply a unit with `record` sends, as parseStatus reads it back: the
// groups after the marker, the names (and the texts the names window counts
// after them), the trailers at the end; a fixed skip after the marker is
// filled with bytes no names window counts. A name shorter than one
// character is sent as a blank.
QByteArray statusReply(const SxDialect &dialect, const SxStatusRecord &record);

// "http://<address>/binary12345678,...get/" or with the time appended.
QString statusUrl(const SxDialect &dialect, const QString &address, qint64 nowMs);

// The session cookie the commands carry. Values are percent-encoded (after
// base64 where the family codes them); credentials with line breaks are refused.
std::optional<QString> sessionCookie(const SxDialect &dialect, const QString &user, const QString &password);
std::optional<QString> sessionCookie(bool coded, const QString &user, const QString &password);

// Why a name cannot travel inside a command line, or nothing when it can.
std::optional<QString> commandNameProblem(const QString &name);

// Builds one "#" command line: a head such as "#video_d out1", then
// " key=value" pairs. Names go through commandNameProblem().
class SxCommandLine
{
public:
    explicit SxCommandLine(QString head);
    SxCommandLine &set(const QString &key, int value);
    SxCommandLine &set(const QString &key, const QString &value);
    SxCommandLine &name(const QString &key, const QString &name);
    SxCommandLine &terminate();  // ";" after the line, for bodies holding several lines

    bool ok() const { return !m_problem; }
    const std::optional<QString> &problem() const { return m_problem; }
    const QString &text() const { return m_text; }

private:
    QString m_text;
    std::optional<QString> m_problem;
};

} // namespace kelzo::sxmatrix
