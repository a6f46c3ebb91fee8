#pragma once
// A viewer-links port that records the lines it is handed instead of reaching viewer programs.
// A host it was handed a line for has a viewer from then on, as a created pipe would; `Delivers`
// says what it answers. `WhileSending` runs inside each hand-over, where the real port may hold
// the main thread. Main thread, as the port's contract says.

#include "server/viewer_links.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <utility>

class RecordingViewerLinks final : public IViewerLinks {
public:
    bool HasViewer(const QString& hostId) override { return Viewers.contains(hostId); }
    bool SendLineToViewer(const ViewerLine& line) override {
        Lines.append(line);
        Viewers.insert(line.hostId);
        if (WhileSending)
            WhileSending();
        return Delivers;
    }
    void PrepareViewer(const ViewerLine& line) override {
        Prepared.append(line.hostId);
        PreparedDevices.append(line.device);
    }
    void KeepAViewerWarm() override { ++KeptWarm; }
    void FetchRelayServers(const QString& hostId) override { RelayServersFetched.append(hostId); }
    void AttemptEnded(const QString& hostId) override { Ended.append(hostId); }
    bool ShowViewer(const QString& hostId) override {
        if (!Viewers.contains(hostId))
            return false;
        Shown.append(hostId);
        return true;
    }
    bool SendCommandToViewer(const QString& hostId, ViewerCommand command) override {
        if (command == ViewerCommand::Show)
            return ShowViewer(hostId);
        if (!Viewers.contains(hostId))
            return false;
        Commands.append({hostId, command});
        return true;
    }
    bool SendReceiveFileAndSendToCliboard(const QString& hostId, const QString&, int64_t) override {
        return Viewers.contains(hostId);
    }

    QSet<QString> Viewers;
    QList<ViewerLine> Lines;
    QStringList Prepared;  // the hosts whose viewer was prepared, in order
    QStringList PreparedDevices;  // and the device each was prepared for
    int KeptWarm = 0;  // how often a viewer was asked to be kept warm
    QStringList RelayServersFetched;  // the hosts whose relay servers were asked for, in order
    QStringList Ended;  // the hosts whose attempt ended before a line came, in order
    QStringList Shown;
    QList<std::pair<QString, ViewerCommand>> Commands;  // every one but Show, to a viewer there
    bool Delivers = true;
    std::function<void()> WhileSending{};
};
