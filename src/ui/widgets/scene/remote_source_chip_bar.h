#pragma once

// Selectable sources as small chips that wrap over several lines, with an
// optional filter field and a button for the visibility dialog. A press
// reports the source's id; the bar assigns nothing itself.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class FlowLayout;

struct RemoteSourceChipItem {
    QString id;
    QString label;
    QString detail;
    bool selected = false;
    bool muted = false;
};

struct RemoteSourceVisibilityRow {
    QString id;
    QString label;
    bool visible = true;
    QString detail;
};

struct RemoteSourceChipBarOptions {
    QList<RemoteSourceChipItem> items;
    QString query;
    std::function<void(const QString &)> onQueryChanged;
    std::function<void(const QString &id)> onSelect;
    std::function<void()> onManageVisibility;
    QString filterHint = QStringLiteral("Filter sources");
    QString emptyText = QStringLiteral("No visible sources");
    bool showFilter = false;
    Qt::Alignment alignment = Qt::AlignLeft;
};

class RemoteSourceChipBar : public QWidget
{
    Q_OBJECT
public:
    explicit RemoteSourceChipBar(RemoteSourceChipBarOptions options, QWidget *parent = nullptr);

    // The items whose label, detail or id holds the query (case ignored), in order.
    static QList<RemoteSourceChipItem> filterItems(const QList<RemoteSourceChipItem> &items, const QString &query);

    // Rebuilds with new inputs; the typed text stays unless the query changed to something else.
    void setOptions(RemoteSourceChipBarOptions options);

    QLineEdit *filterField() const { return m_field; }
    QToolButton *visibilityButton() const { return m_visibility; }
    QLabel *emptyLabel() const { return m_empty; }
    QList<QWidget *> chips() const { return m_chips; }

private:
    void rebuild();

    RemoteSourceChipBarOptions m_options;
    QWidget *m_filterRow;
    QLineEdit *m_field;
    QToolButton *m_visibility;
    QWidget *m_chipHost;
    FlowLayout *m_flow;
    QLabel *m_empty;
    QList<QWidget *> m_chips;
};

// The dialog "Filter visible sources": every row ticked or not; the answer
// maps each row id to visible when applied, nothing when cancelled.
class RemoteSourceVisibilityDialog;
QCoro::Task<std::optional<QHash<QString, bool>>> showRemoteSourceVisibilityDialog(QWidget *context,
                                                                                  QList<RemoteSourceVisibilityRow> rows);

} // namespace kelzo
