/*
 * Shows user presets as buttons and factory layouts as a list with a details pane, and passes
 * presses to the callbacks of its model. Switching tabs drops the choice and refills the one list
 * the layout tabs share; choosing an entry goes through chooseLayout to showDetails, and apply
 * reads the choice from there. m_selected serves both sides, as a button index on the user tab and
 * a layout number on the others, so it must be reset when the tab changes. routingWithPresets puts
 * the area beside an output list.
 */
#include "ui/devices/kinds/status_matrix/presets_area.h"

#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/kinds/status_matrix/aspect_box.h"
#include "ui/devices/kinds/status_matrix/layout_picture.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/device_text.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kelzo::sxmatrix {

namespace {

// In the order of the tabs after "User": the tab at index 1 reads entry 0, so the two must be
// changed together.
constexpr LayoutCategory kTabCategories[3] = {LayoutCategory::matrix, LayoutCategory::videoWall, LayoutCategory::multiView};

QLabel *presetsLabel(QWidget *parent, const QString &object, int lines)
{
    auto *label = plainLabel(new QLabel(parent));
    label->setObjectName(object);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 6);
    return label;
}

} // namespace

PresetsArea::PresetsArea(PresetsAreaModel model, QWidget *parent) : QWidget(parent), m_model(std::move(model))
{
    setObjectName(QStringLiteral("presetsArea"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto *heading = new QLabel(QStringLiteral("Presets"), this);
    heading->setObjectName(QStringLiteral("presetsTitle"));
    heading->setAlignment(Qt::AlignCenter);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("presetTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setElideMode(Qt::ElideRight);
    m_tabs->setDrawBase(false);
    for (const QString &label : {QStringLiteral("User"), QStringLiteral("Matrix"), QStringLiteral("Video Wall"), QStringLiteral("MultiView")})
        m_tabs->addTab(label);
    column->addWidget(m_tabs);

    m_pages = new QStackedWidget(this);
    auto *user = new QWidget(m_pages);
    m_flow = new FlowLayout(user);
    m_flow->setSpacings(8, 8);
    for (int k = 0; k < 8; ++k) {
        auto *button = new QPushButton(user);
        button->setObjectName(QStringLiteral("userPreset%1").arg(k + 1));
        button->setMinimumHeight(40);
        // `k` is captured by value and counts from 0, while the object names count from 1.
        connect(button, &QPushButton::clicked, this, [this, k] { pressUser(k); });
        m_flow->addWidget(button);
        m_userButtons << button;
    }
    m_pages->addWidget(user);

    auto *layouts = new QWidget(m_pages);
    auto *halves = new QHBoxLayout(layouts);
    halves->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(layouts);
    m_list->setObjectName(QStringLiteral("layoutList"));
    m_list->setWordWrap(true);
    m_list->setSpacing(3);
    // The layout's number travels in the item's data, as its row says nothing about it.
    // itemClicked comes from the user's clicks, so setting the row in chooseLayout does not call
    // back here.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseLayout(item->data(Qt::UserRole).toInt()); });
    halves->addWidget(m_list, 1);
    m_details = new QStackedWidget(layouts);
    m_hint = new QLabel(QStringLiteral("Select a preset for details"), m_details);
    m_hint->setObjectName(QStringLiteral("detailsHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    // The hint is page 0 and the details box page 1; showDetails relies on this order.
    m_details->addWidget(m_hint);
    auto *box = new QFrame(m_details);
    box->setObjectName(QStringLiteral("layoutDetails"));
    setOutlined(box);
    auto *inBox = new QVBoxLayout(box);
    m_title = presetsLabel(box, QStringLiteral("detailsTitle"), 4);
    setTextRole(m_title, TextRole::titleMedium);
    inBox->addWidget(m_title);
    m_picture = new LayoutPicture(box);
    inBox->addWidget(m_picture, 1);
    m_text = presetsLabel(box, QStringLiteral("detailsText"), 4);
    inBox->addWidget(m_text);
    m_inputRow = new QWidget(box);
    auto *inputLine = new QHBoxLayout(m_inputRow);
    inputLine->setContentsMargins(0, 0, 0, 0);
    inputLine->addWidget(new QLabel(QStringLiteral("Input: "), m_inputRow));
    m_input = new QComboBox(m_inputRow);
    m_input->setObjectName(QStringLiteral("layoutInput"));
    // Stands for no chosen input, which apply passes on as an empty optional.
    m_input->setPlaceholderText(QStringLiteral("Default"));
    inputLine->addWidget(m_input, 1);
    inBox->addWidget(m_inputRow);
    auto *buttons = new QHBoxLayout();
    m_clear = new QPushButton(QStringLiteral("Clear"), box);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setMinimumHeight(40);
    setButtonKind(m_clear, ButtonKind::destructive);
    m_clear->setVisible(m_model.clearable);
    connect(m_clear, &QPushButton::clicked, this, [this] { clearChoice(); });
    buttons->addWidget(m_clear);
    m_apply = new QPushButton(QStringLiteral("Apply"), box);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_apply->setMinimumHeight(40);
    setAccent(m_apply);
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    buttons->addWidget(m_apply);
    inBox->addLayout(buttons);
    m_details->addWidget(box);
    halves->addWidget(m_details, 1);
    m_pages->addWidget(layouts);
    column->addWidget(m_pages, 1);

    // Connected after the tabs were added, since adding the first one already changes the current
    // tab and the pages did not exist then. That is why the first category is shown by hand below.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showCategory(index); });
    refreshUserPresets();
    showCategory(0);
}

QString PresetsArea::category() const
{
    return m_tabs->tabText(m_tabs->currentIndex());
}

// A list shorter than the buttons gives empty names for the rest, and names beyond the last button
// are ignored.
void PresetsArea::refreshUserPresets()
{
    const QStringList names = m_model.userPresets ? m_model.userPresets() : QStringList();
    for (int k = 0; k < m_userButtons.size(); ++k) {
        const QString name = buttonText(names.value(k));
        if (m_userButtons[k]->text() != name)
            m_userButtons[k]->setText(name);
        m_userButtons[k]->setToolTip(plainToolTip(names.value(k)));
    }
}

// A new tab starts without a choice.
void PresetsArea::showCategory(int index)
{
    m_selected.reset();
    qInfo().noquote() << QStringLiteral("category: ") + category();
    for (QPushButton *button : std::as_const(m_userButtons))
        setChosen(button, false);
    // The layout tabs share page 1, and its list is filled anew for each of them.
    m_pages->setCurrentIndex(index == 0 ? 0 : 1);
    if (index > 0) {
        m_list->clear();
        for (const LayoutEntry &entry : layoutsOf(kTabCategories[index - 1])) {
            auto *item = new QListWidgetItem(QString::number(entry.number) + QStringLiteral("  ") + entry.title, m_list);
            item->setData(Qt::UserRole, entry.number);
        }
    }
    showDetails();
}

// Ignores an unknown number, a call on the user tab and a layout of another tab's category,
// leaving the choice as it was.
void PresetsArea::chooseLayout(int number)
{
    const std::optional<LayoutEntry> entry = layoutEntry(number);
    if (!entry || m_tabs->currentIndex() == 0 || entry->category != kTabCategories[m_tabs->currentIndex() - 1])
        return;
    m_selected = number;
    // Looks the row up by its stored number, so the highlight also follows a choice not made by a
    // click.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toInt() == number)
            m_list->setCurrentRow(row);
    showDetails();
}

void PresetsArea::showDetails()
{
    // The tab check keeps a user button's index from being looked up as a layout number.
    const std::optional<LayoutEntry> entry = m_selected && m_tabs->currentIndex() > 0 ? layoutEntry(*m_selected) : std::nullopt;
    // Must come before the visibility test below: the stack hides the page that is not current,
    // and the input row would count as hidden with it.
    m_details->setCurrentIndex(entry ? 1 : 0);
    m_picture->setEntry(entry);
    m_inputRow->setVisible(entry && entry->category == LayoutCategory::videoWall && m_model.inputNames);
    if (!entry)
        return;
    m_title->setText(entry->title);
    m_text->setText(entry->description);
    // isVisibleTo asks whether the row would show within this widget, so it also works before the
    // window is open.
    if (m_inputRow->isVisibleTo(this)) {
        const QStringList names = m_model.inputNames();
        m_input->clear();
        // The entries carry input numbers from 1, which is what apply hands to applyLayout.
        for (int k = 0; k < names.size(); ++k)
            m_input->addItem(names[k], k + 1);
        // Each newly shown wall starts at "Default" instead of the first input.
        m_input->setCurrentIndex(-1);
    }
}

void PresetsArea::apply()
{
    if (!m_selected || !m_model.applyLayout)
        return;
    const std::optional<int> input = m_inputRow->isVisibleTo(this) && m_input->currentIndex() >= 0
                                         ? std::optional(m_input->currentData().toInt())
                                         : std::nullopt;
    // Called before the choice is cleared, because clearing resets m_selected, which is read here.
    auto applying = m_model.applyLayout(*m_selected, input);
    if (m_model.clearable)
        clearChoice();
    detachShown(this, runMatrixAction(this, QStringLiteral("Applying the layout failed"), std::move(applying)),
                QStringLiteral("Applying the layout"));
}

void PresetsArea::clearChoice()
{
    m_selected.reset();
    m_list->clearSelection();
    showDetails();
}

// The mark is the user's last press here, not what the matrix shows.
void PresetsArea::pressUser(int index)
{
    // Without a recallUser callback the press still moves the mark.
    m_selected = index;
    for (int k = 0; k < m_userButtons.size(); ++k)
        setChosen(m_userButtons[k], k == index);
    if (m_model.recallUser)
        detachShown(this, runMatrixAction(this, QStringLiteral("Recalling the preset failed"), m_model.recallUser(index)),
                    QStringLiteral("Recalling the preset"));
}

// Aims at seven buttons across a wide window and four across a high one. A window of 1400 by 900
// gives 1400 / 7 - 8 = 192, limited by this area's width less 24. The inner max keeps the upper
// bound from falling below 72, as std::clamp requires.
void PresetsArea::sizeUserButtons()
{
    const QWidget *host = window();
    const int share = host->width() > host->height() ? 7 : 4;
    const int width = std::clamp(host->width() / share - 8, 72, std::max(72, this->width() - 24));
    for (QPushButton *button : std::as_const(m_userButtons))
        button->setFixedWidth(width);
}

void PresetsArea::resizeEvent(QResizeEvent *event)
{
    // Runs on this area's own resizes, though the width is worked out from the window.
    QWidget::resizeEvent(event);
    sizeUserButtons();
}

// Both parts are made without a parent and get one from the AspectBox. A userPresets callback set
// by the caller is kept; otherwise the names come from the device's preset list, in its order.
QWidget *routingWithPresets(MatrixDevice *device, PresetsAreaModel model, const QString &routeAllRow, QWidget *parent)
{
    MatrixPortListLook look;
    look.title = QStringLiteral("Video Output");
    look.choiceTitle = QStringLiteral("Video Input");
    look.routeAllRow = routeAllRow;
    look.choiceHint = QStringLiteral("-");
    look.markShownChoice = true;
    look.outputDividers = true;
    look.presets = false;
    auto *outputs = new MatrixPortListTab(device, PortRole::output, look);
    // Holds a plain pointer, so the device must outlive the presets area.
    if (!model.userPresets)
        model.userPresets = [device] {
            QStringList names;
            for (const MatrixPreset &preset : device->presetList().presets)
                names << preset.name;
            return names;
        };
    auto *presets = new PresetsArea(std::move(model));
    QObject::connect(device, &DeviceObject::changed, presets, [presets](DeviceChanges what) {
        // Other changes of the device leave the buttons alone.
        if (what & DeviceChange::presets)
            presets->refreshUserPresets();
    });
    return new AspectBox(outputs, presets, parent);
}

} // namespace kelzo::sxmatrix
