#pragma once

// One action that a tap starts: a menu entry of a popup menu or a tap action
// of a stream preview. It may send a command with overrides, run a macro,
// show a page, open another device's panel and set a variable, in any mix.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

class LayoutActionItem
{
public:
    explicit LayoutActionItem(QString label = QStringLiteral("Action")) : label(std::move(label)) {}

    QString label;
    std::optional<QString> commandId;
    std::optional<QString> macroId;
    std::optional<QString> targetPageId;
    // May be negative in memory (no device chosen yet); never written so.
    std::optional<qint64> openDeviceId;
    Json parameterOverrides = Json::object();
    std::optional<QString> setVariableId;
    // Any JSON value; null means none.
    Json setVariableValue;

    bool operator==(const LayoutActionItem &other) const = default;

    static LayoutActionItem fromJson(const Json &object);
    Json toJson() const;
    // Entries that are no objects are skipped; a value that is no list gives none.
    static QList<LayoutActionItem> listFromJson(const Json &value);
    static Json listToJson(const QList<LayoutActionItem> &items);

    struct Changes
    {
        std::optional<QString> label{}, commandId{}, macroId{}, targetPageId{};
        std::optional<qint64> openDeviceId{};
        std::optional<QString> setVariableId{};
        Json setVariableValue{}; // null: keep
        bool clearCommandId = false;
        bool clearMacroId = false;
        bool clearTargetPageId = false;
        bool clearOpenDeviceId = false;
        bool clearSetVariableId = false;
        bool clearSetVariableValue = false;
    };
    // A clear flag wins over a value given for the same field.
    LayoutActionItem copyWith(const Changes &changes) const;
    LayoutActionItem copyWith() const;
    bool hasSetVariable() const;
};

} // namespace kelzo::layout
