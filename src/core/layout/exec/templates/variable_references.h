#pragma once

// The "{{var:<name>}}" forms of a text, where a layout variable's value goes:
// the name is everything up to the first "}", as it is written.
#include <QString>
#include <functional>

namespace kelzo::layout {

// The text with each form replaced by what `replacement` gives for its name;
// `reference` is the whole form, for a caller that keeps it.
QString replaceVariableReferences(const QString &text,
                                  const std::function<QString(const QString &name, const QString &reference)> &replacement);

} // namespace kelzo::layout
