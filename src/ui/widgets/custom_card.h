#pragma once

// The catalog's category card: title, picture and description of one
// category; a tap anywhere on it runs the action.
#include "core/data/category_item.h"

#include <QWidget>
#include <functional>

namespace kelzo {

class AppPaths;

class CustomCard : public QWidget
{
    Q_OBJECT
public:
    CustomCard(const AppPaths &paths, const CategoryItem &category, std::function<void()> onTap,
               QWidget *parent = nullptr);
    const CategoryItem &category() const { return m_category; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CategoryItem m_category;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

// The picture of a catalog entry, or a drawn stand-in when it is not shipped.
QPixmap catalogPicture(const AppPaths &paths, const QString &asset, const QSize &box, const QString &fallbackIcon);

} // namespace kelzo
