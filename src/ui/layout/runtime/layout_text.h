#pragma once

// The live text label of a layout page: its own text, or the value of its
// bound variable (its own text while that is blank), in a fixed box with the
// component's typography, background and border.
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/text_component.h"
#include "ui/layout/runtime/control_runtime.h"

#include <QWidget>

namespace kelzo::layout {

class LayoutText : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDefaultFontSize = 14;
    static constexpr int kMargin = 2;

    LayoutText(TextComponent component, std::shared_ptr<LayoutVariable> variable, bool isEditMode,
               QWidget *parent = nullptr);

    // The text that shows now; empty when nothing shows.
    QString shownText() const;
    // The box: the component's size, 100 x 24 where that is not above 0.
    QSize boxSize() const;
    QFont textFont() const;
    double fontSize() const;
    Qt::Alignment textAlignment() const;

    QSize sizeHint() const override { return boxSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString sourceText() const;

    TextComponent m_component;
    std::shared_ptr<LayoutVariable> m_variable;
    bool m_editMode;
    VariableBinding m_binding;
};

} // namespace kelzo::layout
