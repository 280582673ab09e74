#pragma once

// A list of choices under a heading, as the apps and inputs sheets of the TCL
// remote show them: a tap closes the sheet first, then runs the choice.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QListWidget;
class QListWidgetItem;

namespace kelzo::tcl {

class TclRemoteController;

struct TclChoice
{
    QString id;
    QString label;
    QString icon;
};

class TclChoiceSheet : public QDialog
{
    Q_OBJECT
public:
    TclChoiceSheet(const QString &heading, const QList<TclChoice> &choices, std::function<void(int index)> onChoose,
                   QWidget *parent);
    QListWidget *list() const { return m_list; }
    // The row of a choice by its id.
    QListWidgetItem *row(const QString &id) const;

private:
    void choose(int index);

    std::function<void(int)> m_onChoose;
    QListWidget *m_list;
};

// Both open over `page`; a failure of the chosen action shows on the page while it is shown.
TclChoiceSheet *showTclAppsSheet(QWidget *page, QPointer<TclRemoteController> controller);
TclChoiceSheet *showTclInputsSheet(QWidget *page, QPointer<TclRemoteController> controller);

} // namespace kelzo::tcl
