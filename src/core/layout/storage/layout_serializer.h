#pragma once

// Reading a stored layout object, strictly (any damaged entry fails the whole
// read) or leniently (entry by entry, keeping what reads and reporting each
// loss as an issue), and the indented export text.
#include "core/layout/model/layout_model.h"
#include "core/layout/storage/layout_issue.h"

namespace kelzo::layout {

class LayoutSerializer
{
public:
    // The strict reader: a format error for an unsupported version, a type
    // error for a non-text one, and every error of the document's reader.
    static LayoutModel deserialize(const Json &object, LayoutIdsPtr ids = nullptr);
    // The same for a document that the objects read may keep, uncopied.
    static LayoutModel deserializeDocument(const std::shared_ptr<const Json> &document, LayoutIdsPtr ids = nullptr);
    // Indented by two spaces per level.
    static QString exportToJsonString(const LayoutModel &model);
};

// Appends an issue for every entry it skips or replaces by a placeholder.
// Refuses (throws) only for a version it cannot read, a top-level field of the
// wrong kind, or a non-empty page list of which no entry read: a damaged
// layout is never replaced by an invented empty one. The input is not changed.
LayoutModel layoutModelFromJsonLenient(const Json &object, LayoutIssues &issues, LayoutIdsPtr ids = nullptr);
LayoutModel layoutModelFromDocumentLenient(const std::shared_ptr<const Json> &document, LayoutIssues &issues,
                                           LayoutIdsPtr ids = nullptr);

// The strict result when it reads; otherwise the lenient one, with the
// strict error first among the issues appended. A refusal adds nothing.
LayoutModel deserializeStrictThenLenient(const Json &object, LayoutIssues *issues = nullptr,
                                         LayoutIdsPtr ids = nullptr);
LayoutModel deserializeStrictThenLenient(Json &&object, LayoutIssues *issues = nullptr, LayoutIdsPtr ids = nullptr);

// The issue that opens a lenient recovery after a failed strict read.
LayoutIssue strictValidationIssue(LayoutIds &ids, const QString &error);

} // namespace kelzo::layout
