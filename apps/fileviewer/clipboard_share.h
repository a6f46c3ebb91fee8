#pragma once
// The file-transfer viewer's part of clipboard sharing, on the X selection "CLIPBOARD": a peer's
// text put there (held by this process until something else takes the selection), and the text
// the local user copies reported while sharing is on. What this process put there itself, or what
// the main program marked as a peer's, is never reported: a text does not travel back to where
// it came from. Main thread only.

#include <QObject>
#include <QString>
#include <functional>

class QClipboard;

class ClipboardShare : public QObject {
public:
    // `report` gets each text the local user copies while sharing is on.
    ClipboardShare(QClipboard* clipboard, bool shared, std::function<void(const QString& text)> report);

    void setShared(bool shared) { FShared = shared; }
    bool shared() const { return FShared; }
    // Puts a peer's text on the clipboard, marked as a peer's.
    void placeText(const QString& text);

private:
    void changed();

    QClipboard* FClipboard;
    bool FShared;
    std::function<void(const QString&)> FReport;
};
