#pragma once

// The presets area of the multiview matrices' routing pages: the title
// "Presets", the tabs "User", "Matrix", "Video Wall" and "MultiView", and the
// chosen tab's presets. "User" offers the family's user presets as buttons;
// the other tabs list the catalogue's layouts of that category beside the
// details of the one chosen (picture, description and "Apply"). What the
// user presets are and what a recall or "Apply" sends is the family's.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/sxmatrix/layout_catalog.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace kelzo {
class FlowLayout;
}

namespace kelzo::sxmatrix {

class LayoutPicture;

struct PresetsAreaModel {
    // The user presets' names, in order.
    std::function<QStringList()> userPresets;
    // Recalls user preset `index` (from 0).
    std::function<QCoro::Task<Outcome>(int index)> recallUser;
    std::function<QCoro::Task<Outcome>(int number)> applyLayout;
};

class PresetsArea : public QWidget
{
    Q_OBJECT
public:
    explicit PresetsArea(PresetsAreaModel model, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }
    // "User", "Matrix", "Video Wall" or "MultiView".
    QString category() const;
    // The preset last pressed (a user preset's index) or chosen (a layout's number).
    std::optional<int> selected() const { return m_selected; }

    QList<QPushButton *> userButtons() const { return m_userButtons; }
    QListWidget *layoutList() const { return m_list; }
    QLabel *hint() const { return m_hint; }
    QLabel *detailsTitle() const { return m_title; }
    QLabel *detailsText() const { return m_text; }
    LayoutPicture *picture() const { return m_picture; }
    QPushButton *applyButton() const { return m_apply; }

    // The user presets were renamed.
    void refreshUserPresets();
    // As a tap on the layout's row of the shown tab.
    void chooseLayout(int number);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCategory(int index);
    void showDetails();
    void pressUser(int index);
    void sizeUserButtons();

    PresetsAreaModel m_model;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    FlowLayout *m_flow;
    QList<QPushButton *> m_userButtons;
    QListWidget *m_list;
    QStackedWidget *m_details;
    QLabel *m_hint;
    QLabel *m_title;
    LayoutPicture *m_picture;
    QLabel *m_text;
    QPushButton *m_apply;
    std::optional<int> m_selected;
};

} // namespace kelzo::sxmatrix
