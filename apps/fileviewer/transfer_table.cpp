#include "apps/fileviewer/transfer_table.h"

#include "foundation/language_lookup.h"
#include "foundation/wire_path.h"

#include <QLocale>

using FileViewerWords::TransferEvent;

namespace {

bool Ended(const QString& status) {
    return status == QLatin1String("COMPLETED") || status == QLatin1String("ERROR") ||
           status == QLatin1String("CANCELLED") || status == QLatin1String("FILEINUSE");
}

}  // namespace

TransferTable::TransferTable(QObject* parent) : QAbstractTableModel(parent) {}

int TransferTable::apply(const TransferEvent& event) {
    if (const auto found = FIndex.constFind(event.idFile); found != FIndex.cend()) {
        const int row = *found;
        FRows[std::size_t(row)] = Row{event, false};
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return row;
    }
    if (FRows.size() >= std::size_t(kMaxRows))
        dropOne();
    const int row = int(FRows.size());
    beginInsertRows({}, row, row);
    FRows.push_back(Row{event, false});
    FIndex.insert(event.idFile, row);
    endInsertRows();
    return row;
}

void TransferTable::peerLeft(const QString& peer) {
    for (std::size_t row = 0; row < FRows.size(); ++row) {
        Row& entry = FRows[row];
        if (entry.event.peer != peer || !running(int(row)))
            continue;
        entry.interrupted = true;
        emit dataChanged(index(int(row), 0), index(int(row), ColumnCount - 1));
    }
}

bool TransferTable::running(int row) const {
    const Row& entry = FRows[std::size_t(row)];
    return !entry.interrupted && !Ended(entry.event.status);
}

bool TransferTable::openable(int row) const {
    const TransferEvent& event = FRows[std::size_t(row)].event;
    return event.direction == FileViewerWords::Direction::Receive && event.status == QLatin1String("COMPLETED") &&
           !localFolder(event.destination).isEmpty();
}

QString TransferTable::localFolder(const QString& destination) { return WirePathToLocal(destination); }

void TransferTable::dropOne() {
    std::size_t victim = 0;
    for (std::size_t row = 0; row < FRows.size(); ++row)
        if (!running(int(row))) {
            victim = row;
            break;
        }
    beginRemoveRows({}, int(victim), int(victim));
    FRows.erase(FRows.begin() + std::ptrdiff_t(victim));
    reindex();
    endRemoveRows();
}

void TransferTable::reindex() {
    FIndex.clear();
    for (std::size_t row = 0; row < FRows.size(); ++row)
        FIndex.insert(FRows[row].event.idFile, int(row));
}

QString TransferTable::statusText(const Row& row) {
    if (row.interrupted)
        return LF_TradStr(QStringLiteral("Interrupted"));
    const QString& status = row.event.status;
    if (status == QLatin1String("WAITING"))
        return LF_TradStr(QStringLiteral("Waiting"));
    if (status == QLatin1String("TRANSFERING"))
        return LF_TradStr(QStringLiteral("Transferring"));
    if (status == QLatin1String("VERIFING"))
        return LF_TradStr(QStringLiteral("Verifying"));
    if (status == QLatin1String("COMPLETED"))
        return LF_TradStr(QStringLiteral("Completed"));
    if (status == QLatin1String("ERROR"))
        return LF_TradStr(QStringLiteral("Error"));
    if (status == QLatin1String("CANCELLED"))
        return LF_TradStr(QStringLiteral("Cancelled"));
    if (status == QLatin1String("FILEINUSE"))
        return LF_TradStr(QStringLiteral("File in use"));
    return status;
}

int TransferTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FRows.size()); }

int TransferTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TransferTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const Row& row = FRows[std::size_t(index.row())];
    if (role == Qt::ToolTipRole && index.column() == NameColumn)
        return row.event.destination;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return row.event.fileName;
    case PeerColumn:
        return row.event.peer;
    case DirectionColumn:
        return row.event.direction == FileViewerWords::Direction::Send ? LF_TradStr(QStringLiteral("Sent")) : LF_TradStr(QStringLiteral("Received"));
    case SizeColumn:
        return QLocale().formattedDataSize(row.event.size);
    case ProgressColumn:
        return row.event.progress;
    case StatusColumn:
        return statusText(row);
    default:
        return {};
    }
}

QVariant TransferTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return LF_TradStr(QStringLiteral("File"));
    case PeerColumn:
        return LF_TradStr(QStringLiteral("Peer"));
    case DirectionColumn:
        return LF_TradStr(QStringLiteral("Direction"));
    case SizeColumn:
        return LF_TradStr(QStringLiteral("Size"));
    case ProgressColumn:
        return LF_TradStr(QStringLiteral("Progress"));
    case StatusColumn:
        return LF_TradStr(QStringLiteral("Status"));
    default:
        return {};
    }
}

void TransferTable::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!FRows.empty())
        emit dataChanged(index(0, 0), index(int(FRows.size()) - 1, ColumnCount - 1));
}
