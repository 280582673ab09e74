#pragma once

// The column of a hub's members at the left of its page: how many are
// targeted, "All", "Clear" and "Groups", and one row per member with its
// brand, reachability, the latest key send's outcome and menu. It holds no state: every action goes to the
// page through a callback, and an absent callback hides its control.
#include "core/data/device_item.h"
#include "ui/remotes/hub/hub_page_state.h"

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QMenu;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace kelzo::hub {

using MemberAction = std::function<void(const DeviceItem &member)>;

struct HubMemberRailInputs
{
    QList<DeviceItem> members;
    QSet<qint64> selectedIds;
    std::function<void(qint64 id)> onToggle;
    std::function<void()> onSelectAll;
    std::function<void()> onClear;
    std::function<QColor(const DeviceItem &)> brandColor;
    std::function<QColor(const DeviceItem &)> onlineDotColor;
    std::function<QString(const DeviceItem &)> onlineLabel;
    std::function<std::optional<HubSendOutcomes::Outcome>(const DeviceItem &)> sendOutcome;
    std::optional<qint64> defaultMemberId;
    std::function<void()> onGroups;
    MemberAction onOpenPad;
    MemberAction onSetDefault;
    MemberAction onForgetPairing;
    MemberAction onRemove;
    bool compact = false;
    bool enabled = true;
};

struct HubMemberRowInputs
{
    DeviceItem item;
    bool compact = false;
    bool selected = false;
    bool enabled = true;
    QString brandLabel;
    QColor brandColor;
    QColor dotColor;
    QString onlineLabel;
    std::optional<HubSendOutcomes::Outcome> sendOutcome;
    bool isDefault = false;
    bool paired = false;
    std::function<void()> onTap;
    std::function<void()> onOpen;
    std::function<void()> onSetDefault;
    std::function<void()> onForget;
    std::function<void()> onRemove;
};

// The brand's initial in a circle of its colour, with the reachability dot.
class HubMemberAvatar : public QWidget
{
    Q_OBJECT
public:
    explicit HubMemberAvatar(QWidget *parent = nullptr);
    void set(const QString &initial, const QColor &brand, const QColor &dot);
    QColor dotColor() const { return m_dot; }
    QSize sizeHint() const override { return QSize(30, 30); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initial;
    QColor m_brand;
    QColor m_dot;
};

class HubMemberRow : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kLongPress_ms = 550;

    explicit HubMemberRow(QWidget *parent = nullptr);
    void setInputs(HubMemberRowInputs inputs);
    const HubMemberRowInputs &inputs() const { return m_inputs; }

    static QString labelOf(const DeviceItem &item);
    QString secondLine() const;
    // How the latest key send went here ("Sent", "Failed" ...); empty before any.
    QString sendLine() const;
    // Why the latest send did not reach the member, as the row says it under
    // the name; empty when it did or before any. A TV that has no pairing
    // yet is told to pair first, and how.
    QString reasonLine() const;
    QLabel *sendLabel() const { return m_send; }
    QLabel *reasonLabel() const { return m_reason; }
    QToolButton *menuButton() const { return m_menuButton; }
    HubMemberAvatar *avatar() const { return m_avatar; }
    // The menu's entries as the row would offer them now.
    QMenu *buildMenu(QWidget *parent) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuild();
    void openMenu(QWidget *anchor);

    HubMemberRowInputs m_inputs;
    bool m_builtCompact = false;
    bool m_built = false;
    QCheckBox *m_tick = nullptr;
    HubMemberAvatar *m_avatar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_second = nullptr;
    QLabel *m_send = nullptr;
    QLabel *m_reason = nullptr;
    QToolButton *m_menuButton = nullptr;
    QTimer *m_longPress;
    bool m_longPressed = false;
};

class HubMemberRail : public QWidget
{
    Q_OBJECT
public:
    explicit HubMemberRail(QWidget *parent = nullptr);
    void setInputs(HubMemberRailInputs inputs);

    // "No remotes", "Nothing selected", "All · 3", "2 of 3 selected" (compact: "0 selected", "All", "2/3").
    static QString summary(const QList<DeviceItem> &members, const QSet<qint64> &selectedIds, bool compact);

    QString summaryText() const;
    QPushButton *allButton() const { return m_all; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *groupsButton() const { return m_groups; }
    HubMemberRow *row(qint64 memberId) const { return m_rows.value(memberId); }
    QList<HubMemberRow *> rows() const;

private:
    HubMemberRailInputs m_inputs;
    QLabel *m_summary;
    QWidget *m_buttons;
    QPushButton *m_all;
    QPushButton *m_clear;
    QPushButton *m_groups;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QLabel *m_empty;
    QHash<qint64, HubMemberRow *> m_rows;
    QList<qint64> m_rowOrder;
};

} // namespace kelzo::hub
