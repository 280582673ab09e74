#pragma once

// The row of pinned channels of both Roku pads: a "MY CHANNELS" header with
// "Edit", then one tile per channel in pin order (a tap launches it), or a
// hint that opens the channel picker when none is pinned. The row scrolls
// sideways, also with the mouse wheel.
#include "core/remotes/roku/roku_app.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;
class QScrollArea;

namespace kelzo::roku {

class RokuIconCache;

class RokuChannelTile : public QAbstractButton
{
    Q_OBJECT
public:
    RokuChannelTile(RokuApp channel, QString iconUrl, RokuIconCache *icons, QWidget *parent = nullptr);
    const RokuApp &channel() const { return m_channel; }
    QSize sizeHint() const override { return {76, 88}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RokuApp m_channel;
    QString m_iconUrl;
    QPointer<RokuIconCache> m_icons;
};

class RokuServicesStrip : public QWidget
{
    Q_OBJECT
public:
    RokuServicesStrip(QList<RokuApp> favorites, QString iconBaseUrl, std::function<void(const RokuApp &)> onLaunch,
                      std::function<void()> onEdit, bool enabled, RokuIconCache *icons, QWidget *parent = nullptr);

    QList<RokuChannelTile *> tiles() const;
    // The hint shown when no channel is pinned; nullptr otherwise.
    QAbstractButton *emptyHint() const { return m_emptyHint; }
    QPushButton *editButton() const { return m_edit; }
    QScrollArea *row() const { return m_row; }

    static QString emptyText();

private:
    QPushButton *m_edit;
    QScrollArea *m_row = nullptr;
    QAbstractButton *m_emptyHint = nullptr;
};

} // namespace kelzo::roku
