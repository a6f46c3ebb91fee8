#pragma once
// The ports of a viewer's requests as the program carries them out for one link: its replies on
// the link's pipe, the main window through its handle, the web API on workers waited for with
// the link's thread's events running, the user database at the link's folder, the chat and the
// file-transfer viewer through the local pipe server, and the thumbnails on the registry's
// workers. Made for one request on the link's reader thread.

#include "viewerlink/viewer_request_ports.h"
#include "viewerlink/viewer_thumbnail_store.h"

#include <memory>

// This program's facts from the program-wide values. Any thread.
ViewerSenderFacts CurrentViewerSenderFacts();

class ViewerRequestEffects final : public IViewerRequestPorts {
public:
    // `owner` is the registry's hold on the link, if it has one: a thumbnail worker replies
    // through it while the link lives.
    ViewerRequestEffects(TPipeViewer& link, std::weak_ptr<TPipeViewer> owner, MainFormHandle<IMainFormInterface> window,
                         ThumbnailWorkers& thumbnails);

    QString LinkHostId() const override { return FLink._IDHost; }
    PipeViewerState LinkState() const override { return FLink.state(); }
    void ChangeLinkState(const std::function<void(PipeViewerState&)>& change) override { FLink.changeState(change); }
    void Reply(const QString& line) override;
    MainFormHandle<IMainFormInterface> Window() const override { return FWindow; }
    ViewerSenderFacts SenderFacts() const override { return CurrentViewerSenderFacts(); }
    std::optional<ControlledHost> ControlConnectToHost(const QString& hostId) override;
    std::optional<QString> AddressBookGroups() override;
    std::optional<QString> RegisterConnectionStats(const ConnectionStatsReport& report) override;
    void StoreThumbnail(const ThumbnailReport& report) override;
    void ForwardToChat(const QString& line) override;
    void ForwardToFileViewer(const QString& line) override;
    void SendClipTextToFileViewer(const QString& text) override;
    void OpenChat(const QString& hostId) override;
    void CreateChatRoom(const QString& hostId) override;

private:
    TPipeViewer& FLink;
    std::weak_ptr<TPipeViewer> FOwner;
    MainFormHandle<IMainFormInterface> FWindow;
    ThumbnailWorkers& FThumbnails;
};
