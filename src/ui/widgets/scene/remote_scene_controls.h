#pragma once

// The shared controls of the pages that compose what a video decoder shows:
// the page frame that picks one or two columns from its space, the canvas of
// windows, the choice of the window layout and the apply bar of staged
// changes. Each shows what its caller passes and reports the user's actions.
#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

struct RemoteSceneLayoutInfo {
    bool compact = false;
    bool wide = false;
    int pad = 12;
    int gap = 10;
    // The space given: width, and height when it is bounded.
    qreal maxWidth = 0;
    std::optional<qreal> maxHeight;

    static RemoteSceneLayoutInfo fromConstraints(qreal maxWidth, std::optional<qreal> maxHeight);
    std::optional<qreal> canvasMaxHeight() const;
    bool operator==(const RemoteSceneLayoutInfo &) const = default;
};

struct RemoteSceneSlots {
    QWidget *banner = nullptr;
    QWidget *header = nullptr;
    QWidget *canvas = nullptr;
    QWidget *sources = nullptr;
    QWidget *applyBar = nullptr;
};

class RemoteSceneScaffold : public QWidget
{
    Q_OBJECT
public:
    using ActionsBuilder = std::function<QList<QWidget *>(QWidget *parent, bool compact)>;
    using SlotsBuilder = std::function<RemoteSceneSlots(QWidget *parent, const RemoteSceneLayoutInfo &info)>;

    RemoteSceneScaffold(const QString &title, bool embedded, ActionsBuilder actionsBuilder, SlotsBuilder slotsBuilder,
                        QWidget *parent = nullptr);

    const RemoteSceneLayoutInfo &layoutInfo() const { return m_info; }
    // Builds the slots again, as after a change of the page's state.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    bool m_embedded;
    ActionsBuilder m_actions;
    SlotsBuilder m_slots;
    RemoteSceneLayoutInfo m_info;
    bool m_built = false;
    QWidget *m_body;
};

struct RemotePaneItem {
    int index = 0;
    qreal x = 0, y = 0, w = 1, h = 1;
    QString label;
    QString subtitle;
    bool selected = false;
    bool pending = false;
    bool empty() const { return label.trimmed().isEmpty(); }
};

class RemotePaneCanvas : public QWidget
{
    Q_OBJECT
public:
    RemotePaneCanvas(QList<RemotePaneItem> panes, qreal aspectRatio, QColor accentColor, std::function<void(int)> onSelect,
                     std::function<void(int)> onClear, std::optional<qreal> maxHeight, bool compact,
                     QWidget *parent = nullptr);

    // The canvas drawn in this widget, and one pane's tile in it.
    QRectF canvasRect() const;
    QRectF tileRect(int paneIndex) const;
    QRectF clearButtonRect(int paneIndex) const;
    bool small() const;
    qreal paneOpacity(int paneIndex) const;
    // The text a tile shows: its label, its number when tiny, else "Empty".
    QString tileText(int paneIndex) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool hasClearButton(const RemotePaneItem &pane) const;
    bool tiny(const QRectF &tile) const;

    QList<RemotePaneItem> m_panes;
    qreal m_aspect;
    QColor m_accent;
    std::function<void(int)> m_onSelect;
    std::function<void(int)> m_onClear;
    std::optional<qreal> m_maxHeight;
    bool m_compact;
};

struct RemoteLayoutCatalogItem {
    QString id;
    QString label;
    bool builtIn = true;
};

class RemoteLayoutFavoriteBar : public QWidget
{
    Q_OBJECT
public:
    RemoteLayoutFavoriteBar(QList<RemoteLayoutCatalogItem> favorites, QList<RemoteLayoutCatalogItem> all,
                            std::optional<QString> selectedId, QColor accentColor,
                            std::function<void(const RemoteLayoutCatalogItem &)> onSelect, bool compact, bool enabled,
                            QWidget *parent = nullptr);

    QList<QPushButton *> chips() const { return m_chips; }
    QToolButton *menuButton() const { return m_menu; }
    QComboBox *dropdown() const { return m_dropdown; }
    // Chooses an item as a chip, the menu or the dropdown do.
    void choose(const RemoteLayoutCatalogItem &item);
    static QString entryText(const RemoteLayoutCatalogItem &item);

private:
    QList<RemoteLayoutCatalogItem> m_all;
    std::optional<QString> m_selectedId;
    std::function<void(const RemoteLayoutCatalogItem &)> m_onSelect;
    bool m_enabled;
    QList<QPushButton *> m_chips;
    QToolButton *m_menu = nullptr;
    QComboBox *m_dropdown = nullptr;
};

class RemoteStagedApplyBar : public QFrame
{
    Q_OBJECT
public:
    RemoteStagedApplyBar(int count, QColor accentColor, bool busy, bool compact, std::function<void()> onApply,
                         std::function<void()> onDiscard, std::function<void()> onApplyAgain, QWidget *parent = nullptr);

    QPushButton *applyButton() const { return m_apply; }
    QPushButton *discardButton() const { return m_discard; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    QColor m_accent;
    QPushButton *m_apply;
    QPushButton *m_discard;
};

} // namespace kelzo
