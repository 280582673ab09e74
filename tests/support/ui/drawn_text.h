#pragma once

// What the widgets of a screen draw of their texts, for the tests that give
// a device names with tags or an "&" and check that each is drawn as it
// stands: a label's text as Qt renders it (rich text becomes what it shows),
// a button's, check box's or menu entry's without its shortcut marks, the
// entries of drop-downs and lists as they are.
#include "support/test_env.h"
#include "ui/devices/framework/device_page.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

namespace kelzo::test {

// Names a test gives a device's ports: what rich text would swallow or set
// in bold, and an "&" a button would take for a shortcut.
inline const QString kNameWithScript = QStringLiteral("Cam {A}&<script>");
inline const QString kNameInBold = QStringLiteral("<b>Bold</b>");

// A text as a button or menu entry draws it: "&&" is one "&", a lone "&" marks the shortcut and is not drawn.
inline QString withoutShortcutMarks(const QString &text)
{
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size()) {
            ++i;
            if (text.at(i) != u'&') {
                drawn += text.at(i);
                continue;
            }
        }
        drawn += text.at(i);
    }
    return drawn;
}

inline QString drawnLabelText(const QLabel *label)
{
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Every text drawn under `root`, shown or not (a widget may wait in a scroll area).
inline QStringList drawnTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts << drawnLabelText(label);
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        texts << withoutShortcutMarks(button->text());
    for (const QComboBox *box : root->findChildren<QComboBox *>())
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
    for (const QListWidget *list : root->findChildren<QListWidget *>())
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
    for (const QMenu *menu : root->findChildren<QMenu *>())
        for (const QAction *action : menu->actions())
            texts << withoutShortcutMarks(action->text());
    return texts;
}

// The texts under `root` that hold `text` but draw something else of it
// (read as rich text, or an "&" taken for a shortcut), as they are drawn.
inline QStringList misdrawn(const QWidget *root, const QString &text)
{
    QStringList wrong;
    const auto check = [&](const QString &raw, const QString &drawn) {
        if (raw.contains(text) && !drawn.contains(text))
            wrong << drawn;
    };
    for (const QLabel *label : root->findChildren<QLabel *>())
        check(label->text(), drawnLabelText(label));
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        check(button->text(), withoutShortcutMarks(button->text()));
    for (const QMenu *menu : root->findChildren<QMenu *>())
        for (const QAction *action : menu->actions())
            check(action->text(), withoutShortcutMarks(action->text()));
    return wrong;
}

// How many drawn texts under `root` hold `text` as it stands.
inline qsizetype drawnCount(const QWidget *root, const QString &text)
{
    qsizetype n = 0;
    for (const QString &drawn : drawnTexts(root))
        n += drawn.contains(text) ? 1 : 0;
    return n;
}

// Empty when at least `least` texts under `root` draw `text` as it stands
// and none draws something else of it; otherwise what is drawn there.
inline QString drawnAsItStands(const QWidget *root, const QString &text, int least = 1)
{
    const QStringList wrong = misdrawn(root, text);
    if (!wrong.isEmpty())
        return QStringLiteral("\"%1\" drawn as: ").arg(text) + wrong.join(QStringLiteral(" | "));
    if (drawnCount(root, text) < least)
        return QStringLiteral("\"%1\" drawn fewer than %2 times among: ").arg(text).arg(least)
               + drawnTexts(root).join(QStringLiteral(" | "));
    return QString();
}

// Empty when every tab of `page` draws each of `names` as it stands, the
// first tab each at least once; otherwise what is wrong where. Each tab is
// saved as a PNG named `shot` and the tab's number.
inline QString drawnOnEveryTab(DevicePage *page, const QStringList &names, const QString &shot)
{
    for (int tab = 0; tab < int(page->tabLabels().size()); ++tab) {
        page->selectTab(tab);
        if (!QTest::qWaitFor([page] { return page->currentTab() && page->currentTab()->isVisible(); }))
            return page->tabLabels().at(tab) + QStringLiteral(" does not show");
        for (const QString &name : names)
            if (const QString wrong = drawnAsItStands(page, name, tab == 0 ? 1 : 0); !wrong.isEmpty())
                return page->tabLabels().at(tab) + QStringLiteral(": ") + wrong;
        saveScreenshot(page->window(), shot + QString::number(tab));
    }
    return QString();
}

} // namespace kelzo::test
