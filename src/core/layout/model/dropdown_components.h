#pragma once

// The three dropdown controls (plain, labelled, page jump) and the
// pipe-separated one-line lists the editor types their options in.
#include "core/layout/model/button_component.h"

namespace kelzo::layout {

class DropdownComponent : public UIComponent
{
public:
    explicit DropdownComponent(QString id = {}, QStringList options = {}, double x = 0, double y = 0,
                               double width = 0, double height = 0);

    QStringList options;
    std::optional<QStringList> displayLabels;
    std::optional<QString> variableId;
    std::optional<QString> commandId;
    Json customValueMappings = Json::object();
    std::optional<QString> overrideCommandId;

    static DropdownComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const DropdownComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

class DropdownWithLabelComponent : public UIComponent, public LabelTypography
{
public:
    explicit DropdownWithLabelComponent(QString id = {}, QString label = QStringLiteral("Label"),
                                        QStringList options = {}, double x = 0, double y = 0, double width = 100,
                                        double height = 50);

    QString label;
    QStringList options;
    std::optional<QStringList> displayLabels;
    std::optional<QString> variableId;
    std::optional<QString> commandId;
    std::optional<QString> macroId;
    Json customValueMappings = Json::object();
    std::optional<QString> overrideCommandId;
    std::optional<QColor> labelColor;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> valueColor;
    ButtonShape shape = ButtonShape::roundedRectangle;
    double borderRadius = 4;

    static DropdownWithLabelComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const DropdownWithLabelComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

class PageJumpDropdownComponent : public UIComponent
{
public:
    explicit PageJumpDropdownComponent(QString id = {}, std::optional<QString> label = std::nullopt, double x = 0,
                                       double y = 0, double width = 0, double height = 0);

    std::optional<QString> label;
    std::optional<QString> macroId;
    // Empty offers every page.
    QStringList pageIds;

    static PageJumpDropdownComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const PageJumpDropdownComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

// Entries between "|", trimmed; empty ones dropped.
QStringList parsePipeSeparatedValues(const QString &text);
// Entries between "|", trimmed; empty ones kept so positions line up.
QStringList splitPipeTrimmed(const QString &text);
// "Values: a, b, c" of the first five entries, "..." when there are more.
QString previewPipeSeparatedHead(const QString &text);

// A required list of texts; any other value or entry is a type error.
QStringList requireTextList(const Json &object, const char *key);
std::optional<QStringList> optionalTextList(const Json &object, const char *key);

} // namespace kelzo::layout
