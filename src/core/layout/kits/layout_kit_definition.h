#pragma once

// A parsed layout kit: its command templates, slices, packs, defaults and the
// import modes it offers; the checks it must pass before it is used and the
// queries that turn a mode or a selection into slices and template ids.
#include "core/common/json.h"
#include "core/layout/kits/layout_kit_command.h"
#include "core/layout/kits/layout_kit_slice.h"
#include "core/layout/kits/layout_kit_supported_imports.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class LayoutKitPack
{
public:
    QString id;
    QString title;
    std::optional<QString> description;
    QStringList commandIds;
    QStringList defaultIn; // lower-case mode names

    bool operator==(const LayoutKitPack &other) const = default;
    static LayoutKitPack fromJson(const Json &object);
};

// A template id that more than one template bears.
struct LayoutKitPreflightConflict
{
    QString commandId;
    bool operator==(const LayoutKitPreflightConflict &other) const = default;
};

// One selectable group of template ids: a pack, or a slice in a kit without packs.
struct LayoutKitSelectionBucket
{
    QString id;
    QString title;
    std::optional<QString> description;
    QStringList commandIds;
    bool operator==(const LayoutKitSelectionBucket &other) const = default;
};

class LayoutKitDefinition
{
public:
    int version = 1;
    QString id;
    QString title;
    std::optional<QString> description;
    QStringList tags;
    QString folderName = QStringLiteral("Imported kit");
    LayoutKitSupportedImports supportedImports;
    LayoutKitCommandDefaults commandDefaults;
    LayoutKitInsertionDefaults insertionDefaults;
    QList<LayoutKitCommand> commands;
    QList<LayoutKitSlice> slices;
    QList<LayoutKitPack> packs;

    bool operator==(const LayoutKitDefinition &other) const = default;

    // Throws LayoutKitValidationException for a version other than 1 and
    // LayoutTypeError for a number member holding no number. Checks nothing
    // else: validateOrThrow does.
    static LayoutKitDefinition fromJson(const Json &object);

    LayoutKitDefinition copyWith(QList<LayoutKitCommand> newCommands, QList<LayoutKitSlice> newSlices) const;

    // Throws LayoutKitValidationException with the first failure found.
    void validateOrThrow() const;
    QList<LayoutKitPreflightConflict> detectTemplateCommandIdConflicts() const;
    // Repeated template ids become id "__dup" k; slices follow, packs do not.
    LayoutKitDefinition autoRenameTemplateCommandIds() const;

    // May throw LayoutKitValidationException for a slice id the mode names
    // that no slice bears.
    QList<LayoutKitSlice> slicesForMode(LayoutKitImportMode mode) const;
    // Ordered, without repeats.
    QStringList seedTemplateIdsForMode(LayoutKitImportMode mode) const;
    QList<LayoutKitSelectionBucket> selectionBuckets() const;

    const LayoutKitCommand *findCommand(const QString &templateId) const;
};

} // namespace kelzo::layout
