#pragma once

// The brand shortcuts of a remote page (guide, input, apps) as a sheet along
// the bottom of the window: a drag handle, the heading "Shortcuts" and a row
// per shortcut with its icon; a tap closes the sheet, then runs the shortcut.
#include "ui/remotes/remote_pad.h"

#include <QDialog>
#include <QList>
#include <functional>

class QListWidget;
class QListWidgetItem;

namespace kelzo {

class RemoteShortcutsSheet : public QDialog
{
    Q_OBJECT
public:
    RemoteShortcutsSheet(const QList<RemotePadAction> &shortcuts, std::function<void(const RemotePadAction &)> run,
                         QWidget *parent);

    QListWidget *list() const { return m_list; }
    // The row of a shortcut by its id; nullptr when it has none.
    QListWidgetItem *row(const QString &id) const;

private:
    void choose(int index);

    QList<RemotePadAction> m_shortcuts;
    std::function<void(const RemotePadAction &)> m_run;
    QListWidget *m_list;
};

} // namespace kelzo
