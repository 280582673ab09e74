/*
 * Finds a dialog's widgets by object name and works them with focus, keys, clicks and signals. The
 * other helpers go through part(), which gives null for a null dialog or an unknown name.
 * chooseEntry, saveEnabled and entries turn that into false or an empty list, while typing and
 * pressing fail the test.
 */
#pragma once

// Steps the macro editor's tests take in its dialogs, as a user would.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace kelzo::test {

template <typename T = QWidget>
T *part(QWidget *dialog, const QString &name)
{
    return dialog ? dialog->findChild<T *>(name) : nullptr;
}

// Picks the entry of that text the way a user does, activating it.
inline bool chooseEntry(QWidget *dialog, const QString &comboName, const QString &text)
{
    auto *combo = part<QComboBox>(dialog, comboName);
    const int index = combo ? combo->findText(text) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so it
    // is emitted here.
    emit combo->activated(index);
    return true;
}

inline void typeInto(QWidget *dialog, const QString &fieldName, const QString &text)
{
    auto *edit = part<QLineEdit>(dialog, fieldName);
    QVERIFY2(edit, qPrintable(fieldName));
    edit->setFocus();
    edit->selectAll();
    // Deletes the selected text, so typing an empty text still clears the field.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

inline bool saveEnabled(QWidget *dialog)
{
    auto *save = part<QPushButton>(dialog, QStringLiteral("saveButton"));
    return save && save->isEnabled();
}

inline void pressSave(QWidget *dialog)
{
    auto *save = part<QPushButton>(dialog, QStringLiteral("saveButton"));
    QVERIFY(save);
    QTest::mouseClick(save, Qt::LeftButton);
}

inline void pressCancel(QWidget *dialog)
{
    auto *cancel = part<QPushButton>(dialog, QStringLiteral("cancelButton"));
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
}

inline QStringList entries(QWidget *dialog, const QString &comboName)
{
    QStringList texts;
    if (auto *combo = part<QComboBox>(dialog, comboName))
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    return texts;
}

} // namespace kelzo::test
