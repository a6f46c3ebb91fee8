#pragma once
// The last clipboard content a peer announced, kept until it is handed on: the main window fills
// it on the main thread, the pipe code hands it to the file-transfer viewer and clears it from
// its own threads. One record for the whole run (GV_ClipBoardReceived); every access takes its
// lock, and a reader takes the three fields as one snapshot.

#include <QString>
#include <mutex>

class TClipBoardReceived {
public:
    struct TClip {
        QString id;      // the sending peer (or message)
        QString Format;  // the kind the peer named: "CLIPTXT" for text, another word for files
        QString AsText;  // the content as text
    };

    TClipBoardReceived() = default;
    TClipBoardReceived(const TClipBoardReceived&) = delete;
    TClipBoardReceived& operator=(const TClipBoardReceived&) = delete;

    void setClip(const QString& id, const QString& Format, const QString& Text);
    void Clear();
    TClip Clip() const;
    QString id() const { return Clip().id; }
    QString Format() const { return Clip().Format; }
    QString AsText() const { return Clip().AsText; }

private:
    mutable std::mutex FLock;  // guards FClip
    TClip FClip;
};

// The program's one record; emptied again by GF_InitializeGlobalVariables.
extern TClipBoardReceived GV_ClipBoardReceived;
