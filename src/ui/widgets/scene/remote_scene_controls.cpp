#include "ui/widgets/scene/remote_scene_controls.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/base/popup_menu.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kelzo {

// --- layout info ---

RemoteSceneLayoutInfo RemoteSceneLayoutInfo::fromConstraints(qreal maxWidth, std::optional<qreal> maxHeight)
{
    RemoteSceneLayoutInfo info;
    const qreal w = maxWidth;
    const bool bounded = maxHeight && std::isfinite(*maxHeight);
    info.compact = (bounded && *maxHeight > w) || w < 560;
    // An unbounded height, or a square space, gives neither compact nor wide.
    info.wide = !info.compact && bounded && w > *maxHeight && w >= 560;
    const bool shortSpace = info.compact && bounded && *maxHeight < 640;
    info.pad = shortSpace ? 6 : info.compact ? 8 : 12;
    info.gap = shortSpace ? 4 : info.compact ? 6 : 10;
    info.maxWidth = maxWidth;
    info.maxHeight = bounded ? maxHeight : std::nullopt;
    return info;
}

std::optional<qreal> RemoteSceneLayoutInfo::canvasMaxHeight() const
{
    if (!wide || !maxHeight)
        return std::nullopt;
    return std::clamp(0.55 * *maxHeight, 120.0, 220.0);
}

// --- scene frame ---

RemoteSceneScaffold::RemoteSceneScaffold(const QString &title, bool embedded, ActionsBuilder actionsBuilder,
                                         SlotsBuilder slotsBuilder, QWidget *parent)
    : QWidget(parent), m_title(title), m_embedded(embedded), m_actions(std::move(actionsBuilder)),
      m_slots(std::move(slotsBuilder))
{
    setObjectName(QStringLiteral("remoteSceneScaffold"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_embedded) {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("sceneTitleBar"));
        bar->setFixedHeight(56);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 0, 12, 0);
        auto *label = new QLabel(title, bar);
        label->setObjectName(QStringLiteral("sceneTitle"));
        setTextRole(label, TextRole::titleMedium);
        label->setMinimumWidth(1);
        label->setText(label->fontMetrics().elidedText(title, Qt::ElideRight, 600));
        row->addWidget(label, 1);
        if (m_actions)
            for (QWidget *action : m_actions(bar, false))
                row->addWidget(action);
        column->addWidget(bar);
    }
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("sceneBody"));
    column->addWidget(m_body, 1);
}

void RemoteSceneScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int barHeight = m_embedded ? 0 : 56;
    const RemoteSceneLayoutInfo info = RemoteSceneLayoutInfo::fromConstraints(width(), qreal(height() - barHeight));
    if (m_built && info.wide == m_info.wide && info.compact == m_info.compact && info.pad == m_info.pad
        && info.gap == m_info.gap && info.canvasMaxHeight() == m_info.canvasMaxHeight())
        return;
    m_info = info;
    rebuild();
}

void RemoteSceneScaffold::rebuild()
{
    m_built = true;
    // A new body each time: the slots are the caller's fresh widgets.
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("sceneBody"));
    const RemoteSceneLayoutInfo &info = m_info;
    const RemoteSceneSlots parts = m_slots ? m_slots(body, info) : RemoteSceneSlots{};

    QWidget *headerRow = nullptr;
    if (m_embedded) {
        headerRow = new QWidget(body);
        headerRow->setObjectName(QStringLiteral("sceneHeaderRow"));
        auto *row = new QHBoxLayout(headerRow);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(headerRow);
        label->setObjectName(QStringLiteral("sceneTitle"));
        setTextRole(label, TextRole::strong);
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        label->setText(m_title);
        label->setMinimumWidth(1);
        row->addWidget(label, 1);
        if (m_actions)
            for (QWidget *action : m_actions(headerRow, true))
                row->addWidget(action);
    }
    auto scrolled = [&](QWidget *content, int sideSpace) {
        auto *scroll = new QScrollArea(body);
        scroll->setObjectName(QStringLiteral("sceneSourcesScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTransparent(scroll);
        auto *host = new QWidget(scroll);
        auto *column = new QVBoxLayout(host);
        column->setContentsMargins(sideSpace, 0, sideSpace, 0);
        column->addStretch(1);
        if (content)
            column->addWidget(content);
        column->addStretch(1);
        scroll->setWidget(host);
        return scroll;
    };
    auto top = [&](QVBoxLayout *column) {
        for (QWidget *w : {headerRow, parts.banner}) {
            if (!w)
                continue;
            column->addWidget(w);
            column->addSpacing(info.gap);
        }
        if (parts.header)
            column->addWidget(parts.header);
    };

    if (info.wide) {
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(info.pad, info.gap, info.pad, info.gap);
        row->setSpacing(info.pad);
        auto *left = new QVBoxLayout;
        left->setSpacing(0);
        top(left);
        left->addSpacing(info.gap);
        left->addStretch(1);
        if (parts.canvas)
            left->addWidget(parts.canvas, 0, Qt::AlignCenter);
        left->addStretch(1);
        left->addSpacing(info.gap);
        if (parts.applyBar)
            left->addWidget(parts.applyBar);
        row->addLayout(left, 5);
        QScrollArea *right = scrolled(parts.sources, info.pad / 2);
        right->setObjectName(QStringLiteral("sceneRightColumn"));
        row->addWidget(right, 4);
    } else {
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *topBlock = new QVBoxLayout;
        topBlock->setContentsMargins(info.pad, info.gap, info.pad, 0);
        topBlock->setSpacing(0);
        top(topBlock);
        column->addLayout(topBlock);
        auto *canvasBox = new QVBoxLayout;
        canvasBox->setContentsMargins(info.pad, info.gap, info.pad, info.gap);
        canvasBox->addStretch(1);
        if (parts.canvas)
            canvasBox->addWidget(parts.canvas, 0, Qt::AlignCenter);
        canvasBox->addStretch(1);
        column->addLayout(canvasBox, 6);
        column->addWidget(scrolled(parts.sources, info.pad), 4);
        column->addSpacing(info.gap);
        auto *panel = new QFrame(body);
        panel->setObjectName(QStringLiteral("sceneApplyPanel"));
        setCard(panel);
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(info.pad, info.gap, info.pad, info.gap);
        if (parts.applyBar)
            panelColumn->addWidget(parts.applyBar);
        column->addWidget(panel);
    }
    if (m_body) {
        layout()->replaceWidget(m_body, body);
        // It goes on the next turn of the loop; until then it must not show under the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_body->show();
}

// --- pane canvas ---

RemotePaneCanvas::RemotePaneCanvas(QList<RemotePaneItem> panes, qreal aspectRatio, QColor accentColor,
                                   std::function<void(int)> onSelect, std::function<void(int)> onClear,
                                   std::optional<qreal> maxHeight, bool compact, QWidget *parent)
    : QWidget(parent), m_panes(std::move(panes)), m_aspect(aspectRatio > 0 ? aspectRatio : 16.0 / 9.0),
      m_accent(accentColor), m_onSelect(std::move(onSelect)), m_onClear(std::move(onClear)), m_maxHeight(maxHeight),
      m_compact(compact)
{
    setObjectName(QStringLiteral("remotePaneCanvas"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
    if (m_maxHeight)
        setMaximumHeight(int(std::ceil(*m_maxHeight)));
}

QSize RemotePaneCanvas::sizeHint() const
{
    const qreal h = m_maxHeight.value_or(220);
    return {int(h * m_aspect), int(h)};
}

QRectF RemotePaneCanvas::canvasRect() const
{
    qreal cw = width();
    qreal ch = m_maxHeight ? std::min<qreal>(height(), *m_maxHeight) : height();
    if (ch <= 0)
        ch = cw / m_aspect;
    if (cw / m_aspect > ch)
        cw = ch * m_aspect;
    else
        ch = cw / m_aspect;
    return {(width() - cw) / 2, (height() - ch) / 2, cw, ch};
}

bool RemotePaneCanvas::small() const
{
    const QRectF c = canvasRect();
    return c.width() < 280 || c.height() < 160;
}

QRectF RemotePaneCanvas::tileRect(int i) const
{
    const QRectF c = canvasRect();
    const RemotePaneItem &p = m_panes.at(i);
    const qreal inset = small() ? 1 : (m_compact ? 1.5 : 3);
    return QRectF(c.left() + p.x * c.width(), c.top() + p.y * c.height(), p.w * c.width(), p.h * c.height())
        .adjusted(inset, inset, -inset, -inset);
}

bool RemotePaneCanvas::tiny(const QRectF &tile) const
{
    return tile.height() < 36 || tile.width() < 48;
}

bool RemotePaneCanvas::hasClearButton(const RemotePaneItem &pane) const
{
    return !pane.empty() && bool(m_onClear);
}

QRectF RemotePaneCanvas::clearButtonRect(int i) const
{
    const QRectF tile = tileRect(i);
    const qreal side = tiny(tile) ? 22 : 28;
    return {tile.right() - side + 2, tile.top() - 2, side, side};
}

qreal RemotePaneCanvas::paneOpacity(int i) const
{
    const auto focused = std::find_if(m_panes.begin(), m_panes.end(), [](const RemotePaneItem &p) { return p.selected; });
    if (focused == m_panes.end() || focused - m_panes.begin() == i)
        return 1.0;
    return 0.78;
}

QString RemotePaneCanvas::tileText(int i) const
{
    const RemotePaneItem &p = m_panes.at(i);
    if (!p.label.isEmpty())
        return p.label;
    return tiny(tileRect(i)) ? QString::number(p.index) : QStringLiteral("Empty");
}

void RemotePaneCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = colorScheme();
    const QRectF c = canvasRect();
    const qreal radius = small() ? 6 : (m_compact ? 8 : 10);
    QPainterPath clip;
    clip.addRoundedRect(c, radius, radius);
    QColor fill = colors.surfaceContainer.lighter(220);
    fill.setAlphaF(0.35);
    p.setPen(QPen(colors.outline.darker(150), 1));
    p.setBrush(fill);
    p.drawPath(clip);
    const QColor pendingColor = colors.tertiary.isValid() ? colors.tertiary : colors.secondary;
    for (int i = 0; i < m_panes.size(); ++i) {
        const RemotePaneItem &pane = m_panes[i];
        const QRectF tile = tileRect(i);
        const bool isTiny = tiny(tile);
        const bool isSmall = tile.height() < 64 || tile.width() < 80;
        const bool filled = !pane.empty();
        p.save();
        p.setClipPath(clip);
        p.setOpacity(paneOpacity(i));
        QColor background = colors.surfaceContainer.lighter(180);
        if (pane.selected) {
            background = m_accent;
        } else if (filled) {
            background = m_accent;
            background.setAlphaF(0.72);
        }
        QPen border(colors.outline, 1);
        QColor outlineVariant = colors.outline;
        outlineVariant.setAlphaF(0.6);
        if (pane.pending)
            border = QPen(pendingColor, 2);
        else if (pane.selected)
            border = QPen(Qt::white, 2);
        else
            border = QPen(outlineVariant, 1);
        p.setPen(border);
        p.setBrush(background);
        p.drawRoundedRect(tile, 8, 8);
        const QColor text = pane.selected || filled ? QColor(Qt::white) : colors.onSurfaceVariant;
        const bool clear = hasClearButton(pane);
        const qreal rightMargin = clear ? (isTiny ? 14 : 18) : 0;
        QRectF textRect = tile.adjusted(4, 4 + 0.35 * rightMargin, -4 - rightMargin, -4);
        QFont font = this->font();
        font.setPixelSize(isTiny ? 10 : isSmall ? 11 : 13);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(text);
        const bool withSubtitle = !isTiny && !isSmall && !pane.subtitle.isEmpty();
        if (withSubtitle) {
            const QRectF main = textRect.adjusted(0, 0, 0, -14);
            p.drawText(main, Qt::AlignCenter | Qt::TextWordWrap, tileText(i));
            QFont sub = font;
            sub.setPixelSize(10);
            sub.setWeight(QFont::Normal);
            p.setFont(sub);
            QColor subColor = text;
            subColor.setAlphaF(0.85);
            p.setPen(subColor);
            const QRectF subRect(textRect.left(), main.center().y() + p.fontMetrics().height() + 2, textRect.width(), 14);
            p.drawText(subRect, Qt::AlignHCenter | Qt::AlignTop,
                       p.fontMetrics().elidedText(pane.subtitle, Qt::ElideRight, int(textRect.width())));
        } else {
            p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, tileText(i));
        }
        if (clear) {
            const QRectF button = clearButtonRect(i);
            const int icon = isTiny ? 14 : 16;
            p.setFont(materialIconFont(icon));
            p.setPen(Qt::white);
            p.setClipping(false);
            p.drawText(button, Qt::AlignCenter, QStringLiteral("close"));
        } else if (pane.pending) {
            const qreal dot = isTiny ? 6 : 8;
            p.setPen(Qt::NoPen);
            p.setBrush(pendingColor);
            p.drawEllipse(QRectF(tile.right() - dot - 3, tile.top() + 3, dot, dot));
        }
        if (pane.selected && !isTiny) {
            const int icon = isSmall ? 12 : 14;
            p.setFont(materialIconFont(icon));
            p.setPen(Qt::white);
            p.drawText(QRectF(tile.left() + 3, tile.top() + 3, icon, icon), Qt::AlignCenter, QStringLiteral("check_circle"));
        }
        p.restore();
    }
}

void RemotePaneCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPointF at = event->position();
    for (int i = int(m_panes.size()) - 1; i >= 0; --i) {
        if (hasClearButton(m_panes[i]) && clearButtonRect(i).contains(at)) {
            m_onClear(m_panes[i].index);
            return;
        }
    }
    for (int i = int(m_panes.size()) - 1; i >= 0; --i) {
        if (tileRect(i).contains(at)) {
            if (m_onSelect)
                m_onSelect(m_panes[i].index);
            return;
        }
    }
}

bool RemotePaneCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        for (int i = 0; i < m_panes.size(); ++i) {
            if (hasClearButton(m_panes[i]) && clearButtonRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), QStringLiteral("Clear window"), this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// --- favourite bar ---

QString RemoteLayoutFavoriteBar::entryText(const RemoteLayoutCatalogItem &item)
{
    return item.builtIn ? item.label : item.label + QStringLiteral(" (saved)");
}

RemoteLayoutFavoriteBar::RemoteLayoutFavoriteBar(QList<RemoteLayoutCatalogItem> favorites,
                                                 QList<RemoteLayoutCatalogItem> all, std::optional<QString> selectedId,
                                                 QColor accentColor,
                                                 std::function<void(const RemoteLayoutCatalogItem &)> onSelect,
                                                 bool compact, bool enabled, QWidget *parent)
    : QWidget(parent), m_all(std::move(all)), m_selectedId(std::move(selectedId)), m_onSelect(std::move(onSelect)),
      m_enabled(enabled)
{
    setObjectName(QStringLiteral("remoteLayoutFavoriteBar"));
    const std::optional<RemoteLayoutCatalogItem> current = [&]() -> std::optional<RemoteLayoutCatalogItem> {
        if (!m_selectedId)
            return std::nullopt;
        for (const RemoteLayoutCatalogItem &item : std::as_const(m_all))
            if (item.id == *m_selectedId)
                return item;
        return std::nullopt;
    }();

    QWidget *chipRow = nullptr;
    if (!favorites.isEmpty()) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("favoriteChips"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setTransparent(scroll);
        auto *host = new QWidget(scroll);
        auto *row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(compact ? 4 : 8);
        for (const RemoteLayoutCatalogItem &item : favorites) {
            const bool selected = m_selectedId && item.id == *m_selectedId;
            auto *chip = new QPushButton(item.label, host);
            chip->setObjectName(QStringLiteral("favoriteChip"));
            chip->setProperty("chip", true);
            chip->setProperty("layoutId", item.id);
            chip->setCheckable(true);
            chip->setChecked(selected);
            chip->setAutoDefault(false);
            chip->setEnabled(m_enabled);
            chip->setIcon(materialIcon(selected ? QStringLiteral("grid_view") : QStringLiteral("grid_on"),
                                       selected ? QColor(Qt::white) : accentColor, compact ? 14 : 18));
            QFont font = chip->font();
            font.setPixelSize(compact ? 12 : 13);
            font.setWeight(QFont::DemiBold);
            chip->setFont(font);
            connect(chip, &QPushButton::clicked, this, [this, chip, item, selected] {
                chip->setChecked(selected);
                choose(item);
            });
            row->addWidget(chip);
            m_chips << chip;
        }
        row->addStretch(1);
        scroll->setWidget(host);
        scroll->setFixedHeight(host->sizeHint().height() + 4);
        chipRow = scroll;
    }

    if (compact) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        if (chipRow)
            row->addWidget(chipRow, 1);
        else
            row->addStretch(1);
        m_menu = new QToolButton(this);
        m_menu->setObjectName(QStringLiteral("allLayouts"));
        m_menu->setIcon(materialIcon(QStringLiteral("more_horiz"), colorScheme().onSurface, 22));
        m_menu->setToolTip(QStringLiteral("All layouts"));
        m_menu->setEnabled(m_enabled);
        setButtonKind(m_menu, ButtonKind::bare);
        connect(m_menu, &QToolButton::clicked, this, [this] {
            auto *menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const RemoteLayoutCatalogItem &item : std::as_const(m_all)) {
                QAction *action = menu->addAction(entryText(item));
                action->setCheckable(true);
                action->setChecked(m_selectedId && item.id == *m_selectedId);
                connect(action, &QAction::triggered, this, [this, item] { choose(item); });
            }
            popupInWindow(menu, m_menu);
        });
        row->addWidget(m_menu);
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (chipRow)
        column->addWidget(chipRow);
    auto *caption = new QLabel(QStringLiteral("Preset"), this);
    setTextRole(caption, TextRole::fieldCaption);
    column->addWidget(caption);
    m_dropdown = new QComboBox(this);
    m_dropdown->setObjectName(QStringLiteral("presetDropdown"));
    m_dropdown->setPlaceholderText(QStringLiteral("Custom (unsaved)"));
    for (const RemoteLayoutCatalogItem &item : std::as_const(m_all))
        m_dropdown->addItem(entryText(item), item.id);
    m_dropdown->setCurrentIndex(current ? m_dropdown->findData(current->id) : -1);
    m_dropdown->setEnabled(m_enabled);
    m_dropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_dropdown->setMinimumContentsLength(12);
    connect(m_dropdown, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_all.size())
            choose(m_all.at(index));
    });
    column->addWidget(m_dropdown);
}

void RemoteLayoutFavoriteBar::choose(const RemoteLayoutCatalogItem &item)
{
    if (!m_enabled || (m_selectedId && item.id == *m_selectedId))
        return;
    if (m_onSelect)
        m_onSelect(item);
}

// --- apply bar ---

RemoteStagedApplyBar::RemoteStagedApplyBar(int count, QColor accentColor, bool busy, bool compact,
                                           std::function<void()> onApply, std::function<void()> onDiscard,
                                           std::function<void()> onApplyAgain, QWidget *parent)
    : QFrame(parent), m_count(count), m_accent(accentColor)
{
    setObjectName(QStringLiteral("remoteStagedApplyBar"));
    const bool staged = count > 0;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? 8 : 12, compact ? 4 : 8, compact ? 4 : 8, compact ? 4 : 8);
    row->setSpacing(compact ? 2 : 4);
    row->addStretch(1);
    m_discard = new QPushButton(QStringLiteral("Discard"), this);
    m_discard->setObjectName(QStringLiteral("stagedDiscard"));
    setButtonKind(m_discard, ButtonKind::destructive);
    m_discard->setEnabled(staged && !busy);
    m_discard->setAutoDefault(false);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setObjectName(QStringLiteral("stagedApply"));
    setAccent(m_apply);
    m_apply->setEnabled(!busy);
    m_apply->setAutoDefault(false);
    m_apply->setToolTip(staged ? QStringLiteral("Long-press to apply again") : QStringLiteral("Apply current layout again"));
    if (compact) {
        setButtonKind(m_discard, ButtonKind::compact);
        setButtonKind(m_apply, ButtonKind::compact);
    }
    row->addWidget(m_discard);
    row->addWidget(m_apply);
    connect(m_discard, &QPushButton::clicked, this, [onDiscard] {
        if (onDiscard)
            onDiscard();
    });
    // A long press applies again; a press applies.
    auto *hold = new QTimer(this);
    hold->setSingleShot(true);
    auto longPressed = std::make_shared<bool>(false);
    connect(m_apply, &QPushButton::pressed, this, [hold, longPressed] {
        *longPressed = false;
        hold->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    });
    connect(hold, &QTimer::timeout, this, [longPressed, onApplyAgain] {
        *longPressed = true;
        if (onApplyAgain)
            onApplyAgain();
    });
    connect(m_apply, &QPushButton::released, hold, &QTimer::stop);
    connect(m_apply, &QPushButton::clicked, this, [longPressed, onApply] {
        if (!*longPressed && onApply)
            onApply();
    });
}

void RemoteStagedApplyBar::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_accent;
    fill.setAlphaF(m_count > 0 ? 0.12 : 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.end();
    QFrame::paintEvent(event);
}

} // namespace kelzo
