/*
 * Declares value types without behaviour of their own beyond comparison, conversion and small
 * tests. A step can hold a list of further steps in bodySteps, so steps form a tree and comparing
 * two of them descends through it. A binding fills one placeholder and belongs to a step through
 * placeholderOverrides.
 */
#pragma once

// One step of a macro with every field optional; which kind of step it is
// follows from the fields it holds.
#include "core/common/json.h"
#include "core/layout/model/macro_condition.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace kelzo::layout {

struct PlaceholderBinding
{
    // A fresh binding counts as a literal, with neither variableId nor value set.
    QString type = QStringLiteral("literal"); // "literal", "macroVar" or "layoutVar"
    std::optional<QString> variableId;
    std::optional<Json> value;
    bool operator==(const PlaceholderBinding &other) const = default;
    Json toJson() const;
};

class MacroStep
{
public:
    std::optional<QString> stepType;
    std::optional<QString> commandId;
    std::optional<QString> macroId;
    std::optional<qint64> delayMs;
    std::optional<MacroCondition> condition;
    std::optional<Json> parameters;           // an override map
    std::optional<Json> responseParsingRules; // variable id -> rule object
    // The order of the pairs is kept and counts in operator==; the list itself does not stop a key
    // from appearing twice.
    std::optional<QList<QPair<QString, PlaceholderBinding>>> placeholderOverrides;
    std::optional<QString> loopType;
    std::optional<QString> loopVariableId;
    std::optional<qint64> loopCount;
    std::optional<qint64> loopStart;
    std::optional<qint64> loopStep;
    std::optional<QList<MacroStep>> bodySteps;
    std::optional<QString> setVariableId;
    std::optional<QString> setVariableOperation;
    // Not optional like the other fields: a default step holds JSON null here, so "not given" and
    // "set to null" look the same.
    Json setVariableValue;
    std::optional<QString> setVariableSourceId;
    std::optional<QString> targetPageId;

    bool operator==(const MacroStep &other) const = default;

    static MacroStep fromJson(const Json &object);
    Json toJson() const;

    // An unset stepType is unequal to any text, so all these tests are false for it.
    bool isTcpWaitFor() const { return stepType == QStringLiteral("tcpWaitFor"); }
    bool isTcpSend() const { return stepType == QStringLiteral("tcpSend"); }
    bool isTcpCapture() const { return stepType == QStringLiteral("tcpCapture"); }
    bool isTcpDelay() const { return stepType == QStringLiteral("tcpDelay"); }
    bool isTcpDialogStep() const { return isTcpWaitFor() || isTcpSend() || isTcpCapture() || isTcpDelay(); }

    // Nullopt is the default, so it cannot be told from an argument left out.
    MacroStep copyWith(std::optional<QString> loopVariableId = std::nullopt, std::optional<qint64> loopCount = std::nullopt,
                       std::optional<qint64> loopStart = std::nullopt, std::optional<qint64> loopStep = std::nullopt,
                       std::optional<QList<MacroStep>> bodySteps = std::nullopt) const;
};

} // namespace kelzo::layout
