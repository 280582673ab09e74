#include "ui/devices/sxmatrix/presets_area.h"

#include "ui/app/theme.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/sxmatrix/layout_picture.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/flow_layout.h"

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

constexpr LayoutCategory kTabCategories[3] = {LayoutCategory::Matrix, LayoutCategory::VideoWall, LayoutCategory::MultiView};

QLabel *presetsLabel(QWidget *parent, const QString &object, int lines)
{
    auto *label = new QLabel(parent);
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
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { chooseLayout(item->data(Qt::UserRole).toInt()); });
    halves->addWidget(m_list, 1);
    m_details = new QStackedWidget(layouts);
    m_hint = new QLabel(QStringLiteral("Select a preset for details"), m_details);
    m_hint->setObjectName(QStringLiteral("detailsHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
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
    m_apply = new QPushButton(QStringLiteral("Apply"), box);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_apply->setMinimumHeight(40);
    setAccent(m_apply);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (!m_selected || !m_model.applyLayout)
            return;
        detachShown(this, runMatrixAction(this, QStringLiteral("Applying the layout failed"), m_model.applyLayout(*m_selected)),
                    QStringLiteral("Applying the layout"));
    });
    inBox->addWidget(m_apply);
    m_details->addWidget(box);
    halves->addWidget(m_details, 1);
    m_pages->addWidget(layouts);
    column->addWidget(m_pages, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showCategory(index); });
    refreshUserPresets();
    showCategory(0);
}

QString PresetsArea::category() const
{
    return m_tabs->tabText(m_tabs->currentIndex());
}

void PresetsArea::refreshUserPresets()
{
    const QStringList names = m_model.userPresets ? m_model.userPresets() : QStringList();
    for (int k = 0; k < m_userButtons.size(); ++k) {
        const QString name = names.value(k);
        if (m_userButtons[k]->text() != name)
            m_userButtons[k]->setText(name);
        m_userButtons[k]->setToolTip(name);
    }
}

// A new tab starts without a choice.
void PresetsArea::showCategory(int index)
{
    m_selected.reset();
    qInfo().noquote() << QStringLiteral("category: ") + category();
    for (QPushButton *button : std::as_const(m_userButtons))
        setChosen(button, false);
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

void PresetsArea::chooseLayout(int number)
{
    const std::optional<LayoutEntry> entry = layoutEntry(number);
    if (!entry || m_tabs->currentIndex() == 0 || entry->category != kTabCategories[m_tabs->currentIndex() - 1])
        return;
    m_selected = number;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toInt() == number)
            m_list->setCurrentRow(row);
    showDetails();
}

void PresetsArea::showDetails()
{
    const std::optional<LayoutEntry> entry = m_selected && m_tabs->currentIndex() > 0 ? layoutEntry(*m_selected) : std::nullopt;
    m_details->setCurrentIndex(entry ? 1 : 0);
    m_picture->setEntry(entry);
    if (!entry)
        return;
    m_title->setText(entry->title);
    m_text->setText(entry->description);
}

// The mark is the user's last press here, not what the matrix shows.
void PresetsArea::pressUser(int index)
{
    m_selected = index;
    for (int k = 0; k < m_userButtons.size(); ++k)
        setChosen(m_userButtons[k], k == index);
    if (m_model.recallUser)
        detachShown(this, runMatrixAction(this, QStringLiteral("Recalling the preset failed"), m_model.recallUser(index)),
                    QStringLiteral("Recalling the preset"));
}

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
    QWidget::resizeEvent(event);
    sizeUserButtons();
}

} // namespace kelzo::sxmatrix
