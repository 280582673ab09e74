/*
 * Declares a short-lived worker that edits one component's JSON object in place and collects {key,
 * reason} notes while doing so. Its steps share the object, the optional component kind, the
 * optional key list and the notes, so a step sees what earlier steps wrote. The gate is how a step
 * skips keys outside the key list. prepareComponentFields builds one instance per call and returns
 * what run() gives.
 */
#pragma once

// The steps that take loose agent input for one component to the layout
// JSON's types, each step reporting what it moved, converted or dropped.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace kelzo {

// Rows of (accepted word, written value).
using ComponentFieldWordTable = std::vector<std::pair<const char *, const char *>>;

// The integer part (toward zero) of a finite real that fits 64 bits.
std::optional<qint64> fieldIntegerPart(double value);
// Empty for a non-integer and for an unsigned value above the signed 64-bit maximum.
std::optional<qint64> fieldJsonInteger(const Json &value);
// Null and absent as the empty text, anything else in its text form.
QString fieldTextOrEmpty(const Json &value);
// "null" or "none" in any case.
bool fieldIsNullWord(const QString &trimmed);

class ComponentFieldNormaliser
{
public:
    // Without a key list the gate passes every key; a list that is present but empty passes none.
    ComponentFieldNormaliser(Json &fields, std::optional<QString> kind, const std::optional<QStringList> &onlyKeys)
        : m_f(fields), m_kind(std::move(kind)), m_only(onlyKeys)
    {
    }

    Json run();

private:
    using WordTable = ComponentFieldWordTable;

    // The caller's own object, which must be a JSON object because value() throws on other types.
    Json &m_f;
    std::optional<QString> m_kind;
    // A reference, not a copy: the caller's optional has to outlive this instance.
    const std::optional<QStringList> &m_only;
    // Starts as an array so that a run without changes yields an empty list, not null.
    Json m_notes = Json::array();

    bool gate(const QString &key) const { return !m_only || m_only->contains(key); }
    bool gateAny(std::initializer_list<const char *> keys) const
    {
        for (const char *key : keys)
            if (gate(QLatin1String(key)))
                return true;
        return false;
    }
    // Also true for a key that holds null, which get() can't tell from an absent one.
    bool has(const QString &key) const { return m_f.contains(key.toStdString()); }
    // Inserts a null member when the key is absent, so use it to write, not to probe.
    Json &at(const QString &key) { return m_f[key.toStdString()]; }
    // Returns a copy, so a step can overwrite or erase the key and still use the old value.
    Json get(const QString &key) const { return m_f.value(key.toStdString(), Json()); }
    void erase(const QString &key) { m_f.erase(key.toStdString()); }
    void note(const QString &key, const QString &reason) { m_notes.push_back(Json{{"key", key}, {"reason", reason}}); }
    // False when the kind is unknown.
    bool isKind(const char *kind) const { return m_kind && *m_kind == QLatin1String(kind); }
    bool isKindIn(const QStringList &kinds) const { return m_kind && kinds.contains(*m_kind); }
    QString kindText() const { return m_kind.value_or(QString()); }
    static QString normalized(const QString &from, const QString &to, const QString &suffix)
    {
        return QStringLiteral("normalized \"%1\" → \"%2\"%3").arg(from, to, suffix);
    }

    void hoistStyle();
    void fontWeight();
    void scalarsToText();
    void mpvOptions();
    void textLists();
    void idSlotLists();
    void textAlign();
    void lookupAsIsThenLower(const char *name, const WordTable &table, const QString &suffix);
    void lookupExact(const char *name, const WordTable &table, const QString &suffix);
    void moveAlias(const QString &alias, const QString &canonical, const QString &moved, const QString &alreadySet);
    void aliasRow(const char *alias, const QStringList &kinds, const char *canonical, const QString &moved,
                  const QString &alreadySet);
    void aliasRows();
    void titleAliases();
    void displayLabel();
    void orientation();
    void grayscale(const QString &key);
    void streamFields();
    void imagePathAliases();
    std::optional<double> readFlat(const char *flatKey, const char *cropField);
    static double numOr(const Json &value, double fallback);
    void crop();
    void icon();
    void opacity();
    void numbers();
    void colours();
    void stateColourLists();
    void actionLists();
    void groupIndexValues();
    static Json urlMapFromList(const Json &list);
    void streamUrlLists();
    void targetDeviceId();
    void booleans();
    void honoredFilter();
};

} // namespace kelzo
