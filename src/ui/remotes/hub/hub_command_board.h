#pragma once

// The board of the 17 remote keys in five sections. Each tile counts how
// many of the targeted members take its key; a tile none of them takes, or
// any tile while the board is disabled, is faded and cannot be pressed.
// The arrow keys move between tiles, Enter presses the focused one.
#include "core/data/device_item.h"
#include "core/remotes/remote_key.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

namespace kelzo::hub {

struct HubCommandSpec
{
    RemoteKey key;
    QString label;
    QString icon;
};

struct HubCommandSection
{
    QString title;
    QList<HubCommandSpec> specs;
};

// One key: icon, label and "supported/targeted" in figures of equal width.
class HubCommandTile : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 72;
    static constexpr int kMinHeight = 52;

    HubCommandTile(const HubCommandSpec &spec, QWidget *parent = nullptr);

    void setCounts(int supportedCount, int memberCount, bool enabled);
    RemoteKey key() const { return m_spec.key; }
    QString label() const { return m_spec.label; }
    QString countText() const;
    bool isActive() const { return isEnabled(); }

    QSize sizeHint() const override;
    void setTileSize(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    HubCommandSpec m_spec;
    int m_supported = 0;
    int m_members = 0;
    QSize m_size{84, 62};
};

class HubCommandBoard : public QWidget
{
    Q_OBJECT
public:
    explicit HubCommandBoard(std::function<void(RemoteKey)> onKey, QWidget *parent = nullptr);

    static const QList<HubCommandSection> &sections();

    // `members` are the targeted members.
    void setInputs(const QList<DeviceItem> &members, bool enabled);

    HubCommandTile *tile(RemoteKey key) const;
    const QList<HubCommandTile *> &tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int arrange(int width, bool apply) const;
    // Larger tiles where the board has the room.
    static QSize tileSizeFor(int width);
    void moveFocus(HubCommandTile *from, int key);

    std::function<void(RemoteKey)> m_onKey;
    QList<QLabel *> m_titles;
    QList<QList<HubCommandTile *>> m_sectionTiles;
    QList<HubCommandTile *> m_tiles;
};

} // namespace kelzo::hub
