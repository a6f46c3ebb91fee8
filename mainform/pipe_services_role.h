#pragma once
// What the local pipe server and the desktop-viewer pipes ask of the main window: the pipes'
// commands arrive on their own threads and reach the window on the main thread, except
// GetPeer and SecureSendPackToPeer, which any thread may call.

#include "foundation/custom_types.h"
#include "transport/transfer_session.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class IPeer;
class QObject;

class IPipeServicesRole {
public:
    virtual ~IPipeServicesRole() = default;

    // Switches the end-of-session note prompt off.
    virtual void disablePromptFotNoteAtTheEndOfsession() = 0;
    // Sends the connection request to a host again.
    virtual void Answer(const QString& id, TZRTCVideoQualty VQuality) = 0;
    // Brings the window of that process to the foreground.
    virtual void SetAppInForeground(uint64_t ProcHandle) = 0;
    // Reports the end of an outgoing session to the web API.
    virtual void SendDisconnectHostToServer(const QString& id_target_host, const QString& IdSession,
                                            const QString& EffectiveTime) = 0;
    // Removes the pipe client of a desktop viewer.
    virtual void RemovePipeViewer(const QString& id) = 0;
    virtual bool AddNoteToSession(const QString& id_Session, const QString& note) = 0;
    virtual bool AddHostToAddressBook2(const QString& id_host, const QString& password_host,
                                       const QString& id_group) = 0;
    virtual void SendInviteToConnect2(const QString& id) = 0;
    // Shows the window and brings the program to the front (moves itself to the main thread).
    virtual void BringAppToFront(bool FirstExecution) = 0;
    // Closes the program on request of the tray program.
    virtual void CloseFromTaskBar() = 0;
    // Installs the program's service, or removes it when installed.
    virtual void ManageZandrexService() = 0;
    virtual void AutoLogoff() = 0;
    virtual void SendClipBoardTXTToPeers(const QString& Text) = 0;
    virtual void SendClipBoardFileToPeers(const QString& MSGJson, const QString& MSGJsonOLD) = 0;
    // The peer connection with that identifier; false when there is none. Any thread.
    virtual bool GetPeer(const QString& PeerId, std::shared_ptr<IPeer>& Peer) = 0;
    // No effect: the pipe command that asks for it does nothing.
    virtual void RebootPCinSafeMode() = 0;
    // Sends one packet to a peer (see ITransferSession::SecureSendPackToPeer). Any thread.
    virtual bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt,
                                      uint64_t& datachannel, bool CreateDataChannel, const QByteArray& msg_data,
                                      int32_t MSTimeOut) = 0;
    virtual void StopTransferFile(const QString& idFile, QChar ListType, QChar Caller) = 0;
    virtual void StopTransferDragAndDropFile(const QString& idFile) = 0;
    virtual void StartThreadPrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost,
                                                        const QString& DestPath, const QString& DeviceType,
                                                        bool OnFileTransfer, bool Clipboard) = 0;
    // A clipboard file this side is about to ask a controller to push (IFileTransfer's
    // ExpectClipboardFile). Any thread.
    virtual void ExpectClipboardFile(const QString& idPeer, const QString& wireName) = 0;
    // Puts a destination identifier into the connect box.
    virtual void Seted_IDTargetHost(const QString& id) = 0;
    // Runs the connect button's action.
    virtual void ClickConnettiButton(QObject* Sender) = 0;
};
