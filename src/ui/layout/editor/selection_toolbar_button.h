#pragma once

// One button of the editor's selection toolbar: an 18-pixel icon in its
// flash, tint or base colour (white without any) on a faint wash of the flash
// or tint colour. Without an action it is disabled but keeps its colours.
#include <QColor>
#include <QToolButton>
#include <functional>
#include <optional>

namespace kelzo::layout {

class SelectionToolbarButton : public QToolButton
{
    Q_OBJECT
public:
    struct Look
    {
        QString icon = {};
        QString tooltip = {};
        std::function<void()> action = {};
        std::optional<QColor> base = std::nullopt;
        std::optional<QColor> tint = std::nullopt;
        std::optional<QColor> flash = std::nullopt;
    };

    explicit SelectionToolbarButton(QWidget *parent = nullptr);

    void setLook(Look look);
    const Look &look() const { return m_look; }
    QColor iconColor() const;
    // Transparent when neither a flash nor a tint colour is given.
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Look m_look;
};

} // namespace kelzo::layout
