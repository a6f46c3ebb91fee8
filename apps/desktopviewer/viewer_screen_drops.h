#pragma once
// Local files dropped on the host's screen in the viewer: the host is asked which folder lies
// under the drop ("|MouseTrap|" at the drop's host position, after the pointer was moved there),
// and the files wait for its answer ("|DropPath|" + folder, which the viewer reports as its
// OnMouseTrap); then their transfer into that folder starts. A later drop replaces files still
// waiting; an answer with nothing waiting, or an empty folder, starts nothing. An answer that does
// not come within kAnswerWaitMs ends the wait: the files do not go, and `unanswered` tells the
// user.
//
// Watches the widget it is installed on (the viewer's drawing panel). Main thread.

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

struct ViewerScreenDropsParts {
    // The host's desktop position of a panel position; none while no picture is fitted.
    std::function<std::optional<QPoint>(QPointF panelPosition)> hostPositionOf;
    // Asks the host for the folder under its desktop position.
    std::function<void(QPoint hostPosition)> askDropFolder;
    // Starts the transfer of local files into a host folder.
    std::function<void(const QStringList& localFiles, const QString& hostFolder)> transfer;
    // Runs `expire` once after `ms` on this thread (a timer of the owner's); it may be dropped
    // unrun when the owner goes.
    std::function<void(int ms, std::function<void()> expire)> after;
    // The host did not name the folder under the drop in time: these files were not sent.
    std::function<void(const QStringList& localFiles)> unanswered;
};

class ViewerScreenDrops : public QObject {
    Q_OBJECT
public:
    // The host answers at once (it looks at the window under a point); the rest is the channel.
    static constexpr int kAnswerWaitMs = 30000;

    ViewerScreenDrops(QWidget& panel, ViewerScreenDropsParts parts);

    // The host's answer: the folder under the last drop.
    void DropFolderArrived(const QString& hostFolder);
    QStringList Waiting() const { return FWaiting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Expire(uint64_t drop);

    ViewerScreenDropsParts FParts;
    QStringList FWaiting;
    uint64_t FDrops = 0;  // drops taken so far; the waiting files are the last one's
};
