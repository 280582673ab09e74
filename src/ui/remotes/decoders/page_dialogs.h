#pragma once

// The decoder page's dialogs: a source's alias and URI, the list of sources
// with their actions, the poll mode and the question before staged changes
// are dropped. Each completes with the user's answer, nothing when cancelled.
#include "core/remotes/decoders/current_state.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;

namespace kelzo::decoders {

struct VlmSourceAnswer
{
    QString alias;
    QString uri;
};

class VlmSourceDialog : public QDialog
{
    Q_OBJECT
public:
    VlmSourceDialog(const std::optional<VlmSourceDraft> &existing, QWidget *parent = nullptr);
    QLineEdit *aliasField() const { return m_alias; }
    QLineEdit *uriField() const { return m_uri; }
    VlmSourceAnswer answer() const;

private:
    QLineEdit *m_alias;
    QLineEdit *m_uri;
};

QCoro::Task<std::optional<VlmSourceAnswer>> showVlmSourceDialog(QWidget *context,
                                                                 std::optional<VlmSourceDraft> existing);

// "Sources": a row per source (label and masked URI, "Edit", "Remove") and
// "Add source". The actions run through the callbacks; the list redraws from
// `sources` after each.
class VlmSourcesSheet : public QDialog
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<QList<VlmSourceDraft>()> sources;
        std::function<QCoro::Task<>()> add;
        std::function<QCoro::Task<>(VlmSourceDraft)> edit;
        std::function<void(VlmSourceDraft)> remove;
    };
    VlmSourcesSheet(Actions actions, QWidget *parent = nullptr);
    void redraw();

private:
    Actions m_actions;
    QWidget *m_list;
    QVBoxLayout *m_rows;
};

class VlmPollModeDialog : public QDialog
{
    Q_OBJECT
public:
    VlmPollModeDialog(VlmPollMode mode, QWidget *parent = nullptr);
    VlmPollMode mode() const { return m_mode; }
    QSlider *slider() const { return m_slider; }

private:
    void show(VlmPollMode mode);

    VlmPollMode m_mode;
    QLabel *m_label;
    QLabel *m_description;
    QSlider *m_slider;
};

QCoro::Task<std::optional<VlmPollMode>> showVlmPollModeDialog(QWidget *context, VlmPollMode mode);

// "Discard staged changes?" with "Cancel" and "Discard & refresh".
QCoro::Task<bool> confirmVlmDiscard(QWidget *context, QString text);

} // namespace kelzo::decoders
