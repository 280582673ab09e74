#pragma once

// The group panel's cards for what a group gives its members: the label
// template, the dropdown options, the shared command with its UDP options and
// the shared macro, the shared variable, the command template with its
// preview, and the group's custom value mappings.
#include "core/layout/model/button_group.h"

class QWidget;

namespace kelzo::layout {

class PropertyPanel;

class GroupBindingCards
{
public:
    static QWidget *buildLabelTemplateCard(PropertyPanel &panel, const ButtonGroup &group,
                                           const QList<ComponentPtr> &members);
    // nullptr unless the members are dropdowns.
    static QWidget *buildDropdownOptionsCard(PropertyPanel &panel, const ButtonGroup &group);
    static QWidget *buildCommandCard(PropertyPanel &panel, const ButtonGroup &group);
    static QWidget *buildVariableCard(PropertyPanel &panel, const ButtonGroup &group);
    static QWidget *buildCommandTemplateCard(PropertyPanel &panel, const ButtonGroup &group);
    static QWidget *buildCustomValueMappingsCard(PropertyPanel &panel, const ButtonGroup &group);

    // The preview of the command template at index 0, with credentials masked.
    static QString templatePreviewText(const ButtonGroup &group);
    // The field under its caption; a long caption wraps and a long text
    // scrolls inside its field, so the card keeps to the sidebar's width.
    static QWidget *captionedField(const QString &caption, QWidget *field);
};

} // namespace kelzo::layout
