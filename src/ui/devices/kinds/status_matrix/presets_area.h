#pragma once

// The presets area of the multiview matrices' routing pages: the title
// "Presets", the tabs "User", "Matrix", "Video Wall" and "MultiView", and the
// chosen tab's presets. "User" offers the family's user presets as buttons;
// the other tabs list the catalogue's layouts of that category beside the
// details of the one chosen (picture, description and "Apply"). What the
// user presets are and what a recall or "Apply" sends is the family's.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/kinds/status_matrix/layout_catalog.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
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
    // `input` (from 1): the one a video wall shows, when the family offers the choice.
    std::function<QCoro::Task<Outcome>(int number, std::optional<int> input)> applyLayout;
    // When set, a video wall's details offer "Input:" with these names.
    std::function<QStringList()> inputNames;
    // A "Clear" button beside "Apply", and the choice cleared once applied.
    bool clearable = false;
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
    QPushButton *clearButton() const { return m_clear; }
    QComboBox *inputChoice() const { return m_input; }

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
    void apply();
    void clearChoice();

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
    QPushButton *m_clear;
    QWidget *m_inputRow;
    QComboBox *m_input;
    std::optional<int> m_selected;
};

// The outputs' inputs (with `routeAllRow` when not empty) beside the presets
// area, side by side on a wide page; the user presets are the device's
// unless the model names them.
QWidget *routingWithPresets(MatrixDevice *device, PresetsAreaModel model, const QString &routeAllRow, QWidget *parent);

} // namespace kelzo::sxmatrix
