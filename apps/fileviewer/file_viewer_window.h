#pragma once
// The file-transfer viewer's window: the transfer list with a progress bar per row, and the two
// things a user does with a row: cancel a running transfer, open the folder of a received file.
// It paints and posts; what a choice does is the owner's.

#include <QWidget>
#include <functional>

class QPushButton;
class QTableView;
class TransferTable;

struct FileViewerWindowActions {
    std::function<void(int row)> cancel{};
    std::function<void(int row)> openFolder{};
};

class FileViewerWindow : public QWidget {
public:
    FileViewerWindow(TransferTable& transfers, FileViewerWindowActions actions);

    // Shows the window in front, with the keyboard (the user asked for it).
    void showInFront();
    // Shows the window without taking the keyboard from what the user is doing.
    void showQuietly();
    // The window follows the program's language (captions of the window itself).
    void retranslate();

private:
    int currentRow() const;
    void updateButtons();

    TransferTable& FTransfers;
    FileViewerWindowActions FActions;
    QTableView* FTable;
    QPushButton* FCancel;
    QPushButton* FOpenFolder;
};
