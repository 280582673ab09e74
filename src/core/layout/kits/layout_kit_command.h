#pragma once

// One command template of a layout kit and the kit's defaults for the
// templates, and how a template becomes a layout command.
#include "core/common/json.h"
#include "core/layout/model/layout_command.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

class LayoutKitCommandDefaults
{
public:
    std::optional<QString> telnetTarget;
    std::optional<qint64> telnetPort;
    bool telnetAppendCrlf = false;
    std::optional<ConnectionStrategy> telnetConnectionStrategy;
    std::optional<QString> telnetReadyPattern;
    std::optional<QString> telnetPreset;
    std::optional<qint64> udpPort;
    bool udpAppendCrlf = false;
    std::optional<QString> udpFrame;

    bool operator==(const LayoutKitCommandDefaults &other) const = default;

    // None (or anything but an object) gives the default record.
    static LayoutKitCommandDefaults fromJson(const Json &object);
};

// The method word of a template: none for absent or null; "post", "put",
// "patch", "delete", "head", "options" (lower-cased, not trimmed) name theirs;
// any other text is get.
std::optional<HttpMethod> parseMethod(const Json *value);

class LayoutKitCommand
{
public:
    QString id;
    QString name;
    std::optional<QString> kind;
    std::optional<QString> hex;
    std::optional<QString> line;
    std::optional<QString> path;
    std::optional<QString> body;
    std::optional<HttpMethod> method;
    std::optional<Json> layoutCommand; // object

    bool operator==(const LayoutKitCommand &other) const = default;

    static LayoutKitCommand fromJson(const Json &object);

    // The layout command this template stands for on the device at target.
    // Equal inputs give commands with equal JSON: fingerprints rely on it.
    // Throws what LayoutCommand::fromJson throws for an override it cannot read.
    LayoutCommand expand(const LayoutKitCommandDefaults &defaults, const QString &commandId,
                         const QString &target) const;
};

} // namespace kelzo::layout
