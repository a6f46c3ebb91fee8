#pragma once
// The transfers the file-transfer viewer shows: one row per file identifier, updated by each
// FILETRANS event, in the order the transfers began. A table model for the window; the window
// paints it and posts the user's choices, the rules live here. Main thread only.

#include "apps/fileviewer/file_viewer_messages.h"

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

class TransferTable : public QAbstractTableModel {
public:
    enum Column { NameColumn, PeerColumn, DirectionColumn, SizeColumn, ProgressColumn, StatusColumn, ColumnCount };
    // More rows than this: the oldest finished transfer goes, else the oldest of all.
    static constexpr int kMaxRows = 10000;

    explicit TransferTable(QObject* parent = nullptr);

    // Adds the transfer or updates its row; the row's index.
    int apply(const FileViewerWords::TransferEvent& event);
    // Rows of a controller that left and were still running end as interrupted.
    void peerLeft(const QString& peer);

    const FileViewerWords::TransferEvent& transfer(int row) const { return FRows[std::size_t(row)].event; }
    // Still running: a cancel can reach it.
    bool running(int row) const;
    // A received file that arrived whole: its folder can be opened.
    bool openable(int row) const;
    // The local folder of a row's destination (a wire path "C:\a\b" is the local "/a/b"); empty
    // when it names no place here.
    static QString localFolder(const QString& destination);

    // The headers, directions and states are drawn again in the language loaded now.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        FileViewerWords::TransferEvent event;
        bool interrupted = false;
    };
    void dropOne();
    void reindex();
    static QString statusText(const Row& row);

    std::vector<Row> FRows;
    QHash<QString, int> FIndex;  // file identifier -> row
};
