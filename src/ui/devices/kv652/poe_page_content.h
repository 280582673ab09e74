#pragma once

// PoE control of one switch: its front-panel picture, the favourite ports
// (of the whole device; the area shows when any port is one) and the grid of
// its ports with "All Off" and "All On". Wide windows put the favourites
// beside the grid, tall ones above it. Everything is redrawn in place from
// the device when its refresh counter changes.
#include "core/devices/kv652/device.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelzo::kv652 {

class Device;
class FavoriteStar;
class PoeSwitch;
class SwitchPoeStatusGraphic;

// One port of the grid: its number, its name, the favourite star and the PoE switch.
class PortButtonCard : public QFrame
{
    Q_OBJECT
public:
    PortButtonCard(const QString &portKey, QWidget *parent = nullptr);
    void show(const PoePort &port);
    const QString &portKey() const { return m_key; }
    PoeSwitch *poeSwitch() const { return m_switch; }
    FavoriteStar *star() const { return m_star; }

private:
    QString m_key;
    QLabel *m_number;
    QLabel *m_name;
    FavoriteStar *m_star;
    PoeSwitch *m_switch;
};

class PoePageContent : public QWidget
{
    Q_OBJECT
public:
    PoePageContent(Device *device, const QString &switchId, QWidget *parent = nullptr);

    QString switchId() const { return m_switchId; }
    QList<PortButtonCard *> cards() const { return m_cards; }
    int gridColumns() const { return m_columns; }
    QWidget *favoritesArea() const { return m_favorites; }
    // The favourites' rows: the port key of each, in order.
    QStringList favoriteKeys() const { return m_favoriteKeys; }
    QPushButton *allOnButton() const { return m_allOn; }
    QPushButton *allOffButton() const { return m_allOff; }

    // Redraws from the device.
    void refreshView();
    // One port's PoE switched from its card or favourites row.
    void switchPort(const QString &portKey, bool enable);
    QCoro::Task<void> toggleFavorite(QString portKey);
    QCoro::Task<void> switchAll(bool enable);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool landscape() const;
    bool anyFavorite() const;
    void arrange();
    void placeCards();
    void rebuildFavorites();

    QPointer<Device> m_device;
    QString m_switchId;
    SwitchPoeStatusGraphic *m_graphic;
    QScrollArea *m_graphicScroll;
    QBoxLayout *m_lower;
    QWidget *m_favorites;
    QVBoxLayout *m_favoriteRows;
    QFrame *m_favoritesRule;
    QFrame *m_lowerRule;
    QWidget *m_gridHolder;
    QGridLayout *m_grid;
    QPushButton *m_allOn;
    QPushButton *m_allOff;
    QList<PortButtonCard *> m_cards;
    QStringList m_favoriteKeys;
    int m_columns = 0;
    bool m_landscape = false;
};

} // namespace kelzo::kv652
