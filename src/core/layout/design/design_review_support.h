#pragma once

// Reading helpers shared by the checks of the design review. The review reads
// the layout's JSON map as the layout model writes it and never changes it.
#include "core/common/json.h"
#include "core/layout/design/design_review_observation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout::design_review {

using Observations = QList<DesignReviewObservation>;

// The member, or null when the value is no object or lacks it.
const Json *member(const Json &object, const char *key);

// The text a value stands for: a text as it is, numbers as written (a real
// always with a decimal point), true/false, "null", lists as "[a, b]" and
// maps as "{key: value}".
QString valueText(const Json &value);

// valueText of the member, or none when it is absent or null.
std::optional<QString> memberText(const Json &object, const char *key);

// The member when it is a text, none when absent or null; any other kind
// throws LayoutDesignError naming the key and the page.
std::optional<QString> strictText(const Json &object, const char *key, const std::optional<QString> &pageId);

// The same for a number.
std::optional<double> strictNumber(const Json &object, const char *key, const std::optional<QString> &pageId);

// A whole or decimal number written as text (trimmed), such as "12", "-3.5",
// "1e3"; not "NaN" or "Infinity".
std::optional<double> numberFromText(const QString &text);

bool isBlank(const QString &text);
// Unicode code points of the trimmed text.
qsizetype trimmedCodePoints(const QString &text);
// The text in a pair of double-quote characters.
QString quoted(const QString &text);
// The first 40 UTF-16 code units and "…" when the text is longer.
QString preview40(const QString &text);
// "[a, b]".
QString listText(const QStringList &items);

// The entries of a list, each as valueText (the empty list for a non-list).
QStringList textEntries(const Json *list);

DesignReviewObservation observation(const char *rule, DesignReviewSeverity severity, const QString &message,
                                    const std::optional<QString> &pageId, const std::optional<QString> &componentId,
                                    Json fix);

// {"component_id": id, "patch": patch}.
Json patchExample(const QString &componentId, Json patch);

} // namespace kelzo::layout::design_review
