/*
 * Keeps the home list's rows in step with the stored records and the product catalogue, and finds
 * out which devices are online. setRecords turns the current rows into the given ones by removals,
 * insertions and moves, so views keep their place, then marks rows with a new status key as due
 * for a probe. rowShown queues a due row, a zero timer starts the queued probes, and an answer
 * counts only while the row still has the key it was asked for. m_records and m_states run in
 * parallel and must change together between the same begin and end calls.
 */
#include "ui/home/home_device_model.h"

#include "core/common/detach.h"
#include "core/home/home_list.h"
#include "ui/base/control_pages.h"
#include "ui/widgets/product_list_tile.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

namespace kelzo {

namespace {

// About the rows a window of full screen height shows.
constexpr int kRowsProbedAtOnce = 32;

QString homeRowField(const RequiredField<QString> &f)
{
    return f.isSet() ? f.get() : QString();
}

qint64 homeRowId(const DeviceItem &record)
{
    // Records without an id all count as -1, so setRecords sees two of them as a repeat.
    return record.id.isSet() ? record.id.get() : -1;
}

// The placeholder of a record stored without an address (the web
// configuration's add form leaves it) is no address to show.
QString shownAddress(const DeviceItem &record)
{
    const QString address = homeRowField(record.ipaddr);
    return address == kDemoAddress ? QString() : address;
}

} // namespace

HomeDeviceModel::HomeDeviceModel(DeviceRowController *controller, QObject *parent)
    : QAbstractListModel(parent), m_controller(controller)
{
    m_probeStart.setSingleShot(true);
    m_probeStart.setInterval(0);
    connect(&m_probeStart, &QTimer::timeout, this, &HomeDeviceModel::startPendingProbes);
}

void HomeDeviceModel::setRecords(const QList<DeviceItem> &given)
{
    // The first record of each id; the caller's list itself when no id repeats.
    QSet<qint64> wanted;
    wanted.reserve(given.size());
    bool repeats = false;
    // wanted serves twice: it reveals repeated ids here and tells below which rows may stay.
    for (const DeviceItem &r : given)
        if (!Q_UNLIKELY(wanted.contains(homeRowId(r))))
            wanted.insert(homeRowId(r));
        else
            repeats = true;
    const QList<DeviceItem> records = repeats ? dedupeDevicesById(given) : given;

    // Each kvId's product, -1 when the catalog has it twice.
    const QList<ProductItem> oldProducts = std::exchange(m_products, m_controller->allProducts());
    // For each product, -1 means not asked yet, 0 no control page and 1 a control page. A new
    // catalogue discards the old answers because the indexes no longer match.
    m_productPage.fill(-1, m_products.size());
    QHash<QString, int> catalog;
    // A repeated kvId is ambiguous, so its rows get no product at all, just as with an unknown
    // kvId.
    for (int i = 0; i < m_products.size(); ++i) {
        const auto found = catalog.find(m_products.at(i).kvId);
        if (found == catalog.end())
            catalog.insert(m_products.at(i).kvId, i);
        else
            *found = -1;
    }

    // Rows whose record went away, in runs from the end.
    for (int last = int(m_records.size()) - 1; last >= 0;) {
        if (wanted.contains(homeRowId(m_records.at(last)))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(homeRowId(m_records.at(first - 1))))
            --first;
        // With rows 1, 2, 3, 4 and only 1 and 4 wanted, rows 1 to 2 go in one removal. Working
        // from the end leaves the indexes of rows still to be checked unchanged.
        beginRemoveRows(QModelIndex(), first, last);
        m_records.remove(first, last - first + 1);
        m_states.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    QSet<qint64> present;
    present.reserve(m_records.size());
    for (const DeviceItem &r : std::as_const(m_records))
        present.insert(homeRowId(r));
    // Before each step, rows 0 to i - 1 already match the given list. With rows 1, 4 and records
    // 1, 2, 3, 4, the pass at i = 1 inserts two rows, and i goes on at 3, where 4 already stands.
    for (int i = 0; i < records.size(); ++i) {
        const qint64 id = homeRowId(records.at(i));
        if (!present.contains(id)) {
            // New records come in runs (the first fill is one run): one insert each.
            qsizetype count = 1;
            while (i + count < records.size() && !present.contains(homeRowId(records.at(i + count))))
                ++count;
            insertRun(i, records, i, count, catalog);
            i += int(count) - 1;
            continue;
        }
        // The search needs no end test: the id is among the present rows, and since ids are
        // distinct it cannot lie before i.
        int at = i;
        while (homeRowId(m_records.at(at)) != id)
            ++at;
        if (at != i) {
            // Rows only ever move up here, so the destination is simply i; Qt counts it as the row
            // to insert before.
            beginMoveRows(QModelIndex(), at, at, QModelIndex(), i);
            m_records.move(at, i);
            m_states.move(at, i);
            endMoveRows();
        }
        const bool recordChanged = !(m_records.at(i) == records.at(i));
        if (recordChanged)
            m_records[i] = records.at(i);
        // This index belongs to the old catalogue until resolve replaces it, so the products are
        // compared and not their positions. A product that merely moved from 4 to 5 causes no
        // dataChanged.
        const int before = m_states.at(i).product;
        resolve(i, catalog);
        const int after = m_states.at(i).product;
        const bool productChanged = (before < 0) != (after < 0)
                                    || (before >= 0 && !(oldProducts.at(before) == m_products.at(after)));
        if (recordChanged || productChanged)
            Q_EMIT dataChanged(index(i), index(i));
    }

    // A row probes again only when its id, address or kvId changed; the mark
    // stays off until the probe answers.
    const bool mayProbe = m_controller->isHomeController() && (!m_shouldPing || m_shouldPing());
    // A pass of its own after all insertions and moves, so the row numbers given to rowShown are
    // final.
    for (int i = 0; i < m_records.size(); ++i) {
        RowState &state = m_states[i];
        if (state.product < 0)
            continue;
        const DeviceItem &record = m_records.at(i);
        const QString key = QString::number(homeRowId(record)) + QLatin1Char('|') + homeRowField(record.ipaddr)
                            + QLatin1Char('|') + homeRowField(record.kvId);
        if (key == state.statusKey)
            continue;
        const bool wasOnline = state.online;
        // The key is stored whether or not probing is allowed now, so the same record given again
        // does not make the row due.
        state.statusKey = key;
        // The earlier answer was for another id, address or kvId and says nothing about this one.
        state.online = false;
        state.probeDue = mayProbe;
        if (wasOnline)
            Q_EMIT dataChanged(index(i), index(i), {OnlineRole, Qt::AccessibleTextRole});
        // The rows of a first screen probe at once; those further down when
        // they are drawn (a row on screen is drawn again for a new record).
        if (i < kRowsProbedAtOnce)
            rowShown(i);
    }
}

void HomeDeviceModel::rowShown(int row)
{
    if (row < 0 || row >= m_states.size() || !m_states.at(row).probeDue)
        return;
    RowState &state = m_states[row];
    // Cleared at once, so repeated painting queues the row only once for each key.
    state.probeDue = false;
    // The id and key are queued rather than the row number, because rows may move or go before the
    // timer fires.
    m_pendingProbes.append({homeRowId(m_records.at(row)), state.statusKey});
    // Probes start once the rows are drawn, not while they are being drawn.
    if (!m_probeStart.isActive())
        m_probeStart.start();
}

void HomeDeviceModel::insertRun(int at, const QList<DeviceItem> &records, qsizetype first, qsizetype count,
                                const QHash<QString, int> &catalog)
{
    // Qt wants the last row included: two rows at 1 are announced as 1 to 2.
    beginInsertRows(QModelIndex(), at, at + int(count) - 1);
    if (m_records.isEmpty() && count == records.size())
        m_records = records; // shared, not copied
    else
        m_records.insert(at, count, DeviceItem());
    m_states.insert(at, count, RowState());
    for (qsizetype k = 0; k < count; ++k) {
        // After a first fill the list still shares its data with the caller's, so there is nothing
        // to copy, and writing through operator[] would detach it.
        if (!m_records.isSharedWith(records))
            m_records[at + k] = records.at(first + k);
        // Needs the row's record and state both in place, so it follows the two insertions; ending
        // the insertion afterwards shows views finished rows.
        resolve(int(at + k), catalog);
    }
    endInsertRows();
}

void HomeDeviceModel::resolve(int row, const QHash<QString, int> &catalog)
{
    RowState &state = m_states[row];
    const QString kvId = homeRowField(m_records.at(row).kvId);
    state.product = -1;
    state.noControlPage = false;
    // An empty catalogue cannot tell a wrong kvId from a right one, so nothing is logged.
    if (catalog.isEmpty())
        return;
    state.product = catalog.value(kvId, -1);
    if (state.product >= 0) {
        // The answer is kept per product, so ten rows of one product ask hasControlPage once per
        // setRecords.
        qint8 &page = m_productPage[state.product];
        if (page < 0)
            page = hasControlPage(m_products.at(state.product)) ? 1 : 0;
        state.noControlPage = page == 0;
    } else if (state.warnedKind != kvId) {
        // Said once per record kind, not on every reload.
        qWarning().noquote() << "ProductListTile: Product not found for KV ID: " + kvId;
        // Remembered in the row's state, so two rows with the same unknown kvId each log it once.
        state.warnedKind = kvId;
    }
}

const ProductItem *HomeDeviceModel::productOf(int row) const
{
    // The pointer goes into m_products and holds only until the next setRecords replaces that
    // list.
    const int product = m_states.at(row).product;
    return product >= 0 ? &m_products.at(product) : nullptr;
}

void HomeDeviceModel::startPendingProbes()
{
    QHash<qint64, int> rowOfId;
    for (int i = 0; i < m_records.size(); ++i)
        rowOfId.insert(homeRowId(m_records.at(i)), i);
    // The list is emptied before any probe starts, so whatever is queued meanwhile waits for the
    // next timer.
    const QList<QPair<qint64, QString>> pending = std::exchange(m_pendingProbes, {});
    for (const auto &[id, key] : pending) {
        const int i = rowOfId.value(id, -1);
        // A row whose key changed since has a newer probe in the list.
        if (i >= 0 && m_states.at(i).statusKey == key)
            detach(probe(i, key, m_records.at(i)), QStringLiteral("Checking whether the device is online"));
    }
}

QCoro::Task<> HomeDeviceModel::probe(int rowHint, QString key, DeviceItem record)
{
    // The model may be destroyed while the answer is awaited, so no member is touched before this
    // pointer is tested. Key and record come by value because references might not outlive the
    // suspension.
    QPointer<HomeDeviceModel> self(this);
    // Taken first, since the record is moved into the call below.
    const qint64 id = homeRowId(record);
    const bool online = co_await m_controller->refreshOnlineStatus(std::move(record));
    if (!self)
        co_return;
    // The row is usually still where it was when the probe started.
    const int rows = int(m_records.size());
    for (int n = 0; n < rows; ++n) {
        // From hint 5 among 8 rows the search goes 5, 6, 7, 0, 1 and so on; if only 3 rows remain
        // it starts at 2. With no rows the loop, and so the division, never runs.
        const int i = (rowHint + n) % rows;
        if (homeRowId(m_records.at(i)) != id)
            continue;
        // The row has changed since the question was asked; its newer key decides the mark, and
        // this answer is dropped.
        if (m_states.at(i).statusKey != key)
            co_return;
        m_states[i].online = online;
        Q_EMIT dataChanged(index(i), index(i), {OnlineRole, Qt::AccessibleTextRole});
        Q_EMIT onlineStatusKnown(id, online);
        co_return;
    }
}

int HomeDeviceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant HomeDeviceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const DeviceItem &record = m_records.at(index.row());
    const RowState &state = m_states.at(index.row());
    const ProductItem *product = productOf(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return homeRowField(record.tag);
    case Qt::AccessibleTextRole: {
        // A row without a product is not drawn, so it has no spoken text either.
        if (!product)
            return QString();
        QStringList parts{homeRowField(record.tag), product->modelName, shownAddress(record)};
        if (state.online)
            parts << QStringLiteral("online");
        if (state.noControlPage)
            parts << kNoControlPageText;
        // Empty fields would leave stray commas: a tag "Hall" with model "X", no address and the
        // device online reads "Hall, X, online".
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case RecordRole:
        return QVariant::fromValue(record);
    case ProductRole:
        return product ? QVariant::fromValue(*product) : QVariant();
    case HasProductRole:
        return product != nullptr;
    case ModelNameRole:
        return product ? product->modelName : QString();
    case AddressRole:
        return shownAddress(record);
    case OnlineRole:
        return state.online;
    case NoControlPageRole:
        return state.noControlPage;
    default:
        return {};
    }
}

Qt::ItemFlags HomeDeviceModel::flags(const QModelIndex &index) const
{
    // Rows without a product can be neither selected nor activated, in line with the zero height
    // the delegate gives them.
    if (!index.isValid() || isEmptyRow(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

DeviceItem HomeDeviceModel::record(int row) const
{
    return row >= 0 && row < m_records.size() ? m_records.at(row) : DeviceItem();
}

bool HomeDeviceModel::isEmptyRow(int row) const
{
    // A row out of range counts as empty, so callers need no range check of their own.
    return row < 0 || row >= m_states.size() || m_states.at(row).product < 0;
}

QString HomeDeviceModel::statusKey(int row) const
{
    return row >= 0 && row < m_states.size() ? m_states.at(row).statusKey : QString();
}

} // namespace kelzo
