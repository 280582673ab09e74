#pragma once

// Switch addresses to pick from, found by the network scanner or a quick
// discovery: a header with "Rescan" and "Full scanner", the discovery's
// progress and status, and the addresses in numeric order as chips (up to
// eight) or as a filtered list (nine or more, or when the user asks for it).
#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace kelzo::provisioning {

class SwitchIpSuggestionsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kChipLimit = 8;

    struct Inputs {
        QStringList suggestions;
        QString current;
        std::function<void(const QString &)> onSelect;
        std::function<void()> onDiscover;
        std::function<void()> onOpenScanner;
        bool discovering = false;
        std::optional<std::pair<int, int>> progress;
        std::optional<QString> lastScanLabel;
        std::optional<QString> status;
    };

    explicit SwitchIpSuggestionsPanel(QWidget *parent = nullptr);

    void set(Inputs inputs);
    static QStringList sorted(QStringList addresses);
    static QStringList filtered(const QStringList &addresses, const QString &filter);

    bool listForm() const;
    bool listModeChosen() const { return m_listMode; }
    QLineEdit *filterField() const { return m_filter; }
    QListWidget *list() const { return m_list; }

private:
    void rebuild();
    void addHeader(QVBoxLayout *column, qsizetype count);
    void addDiscoveryLines(QVBoxLayout *column);
    void addNoSuggestionsHint(QVBoxLayout *column);
    void addChips(QVBoxLayout *column, const QStringList &ordered);
    void addFilteredList(QVBoxLayout *column, qsizetype count, bool filterHadFocus, int cursor);
    void fillList();

    Inputs m_in;
    bool m_listMode = false;
    QString m_filterText;
    qsizetype m_count = -1;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QLineEdit *m_filter = nullptr;
    QListWidget *m_list = nullptr;
};

} // namespace kelzo::provisioning
