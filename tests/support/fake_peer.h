#pragma once
// A peer with no connection behind it, for tests of code that only stores, looks up or reads peers
// (the registry, and later users of IPeer): fields are plain values, sends are recorded and
// succeed unless `acceptSends` is false.

#include "transport/peer_interface.h"

#include <QList>
#include <mutex>

class FakePeer final : public IPeer {
public:
    explicit FakePeer(QString id, QString device = QStringLiteral("PC"), int32_t fullVersion = 0)
        : FId(std::move(id)), FDevice(std::move(device)), FFullversionRemote(fullVersion) {}

    struct SentMessage {
        QString Operation;
        QByteArray Data;
        rtc_handle Channel = 0;
    };
    bool acceptSends = true;
    QList<SentMessage> sent() const {
        std::lock_guard lock(FSentLock);
        return FSent;
    }

    QString GetIdPeer() const override { return FId; }
    int32_t GetEndPoint() const override { return FEndPoint; }
    TPeerType GetPeerType() const override { return FPeerType; }
    void SetPeerType(TPeerType Value) override { FPeerType = Value; }
    TPeerConnectionStatus GetConnectionStatus() const override { return FStatus; }
    void SetConnectionStatus(TPeerConnectionStatus Value) override { FStatus = Value; }
    QString GetIpaddress_public() const override { return FIpPublic; }
    void SetIpaddress_public(const QString& Value) override { FIpPublic = Value; }
    QString GetIpaddress_lan() const override { return FIpLan; }
    void SetIpaddress_lan(const QString& Value) override { FIpLan = Value; }
    QString GetComputer_name() const override { return FComputerName; }
    void SetComputer_name(const QString& Value) override { FComputerName = Value; }
    QString GetComputer_descr() const override { return FComputerDescr; }
    void SetComputer_descr(const QString& Value) override { FComputerDescr = Value; }
    QString GetOrganization_name() const override { return FOrganization; }
    void SetOrganization_name(const QString& Value) override { FOrganization = Value; }
    QString GetVersionRemote() const override { return FVersionRemote; }
    void SetVersionRemote(const QString& Value) override { FVersionRemote = Value; }
    QString GetDevice() const override { return FDevice; }
    int32_t GetFullversionRemote() const override { return FFullversionRemote; }
    void SetFullversionRemote(int32_t Value) override { FFullversionRemote = Value; }
    QString GetGuid() const override { return FGuid; }
    void SetGuid(const QString& Value) override { FGuid = Value; }
    bool GetShareClipboard() const override { return FShareClipboard; }
    void SetShareClipboard(bool Value) override { FShareClipboard = Value; }
    bool GetShareFiles() const override { return FShareFiles; }
    void SetShareFiles(bool Value) override { FShareFiles = Value; }
    bool GetOnlyWieving() const override { return FOnlyWieving; }
    void SetOnlyWieving(bool Value) override { FOnlyWieving = Value; }
    bool GetNeedApprovation() const override { return FNeedApprovation; }
    void SetNeedApprovation(bool Value) override { FNeedApprovation = Value; }
    bool GetPrivateMode() const override { return FPrivateMode; }
    void SetPrivateMode(bool Value) override { FPrivateMode = Value; }
    bool GetIsSession0() const override { return FIsSession0; }
    void SetIsSession0(bool Value) override { FIsSession0 = Value; }
    int32_t GetActiveMonitor() const override { return FActiveMonitor; }
    void SetActiveMonitor(int32_t Value) override { FActiveMonitor = Value; }
    QString GetClipboardCache() const override { return FClipboardCache; }
    void SetClipboardCache(const QString& Value) override { FClipboardCache = Value; }
    bool GetAllowJSONFileTransfer() const override {
        return PeerTakesJsonCommands(FFullversionRemote, FDevice);
    }
    rtc_handle GetPc() const override { return FPc; }
    void SetPc(rtc_handle Value) override { FPc = Value; }
    rtc_handle GetSenderInterface() const override { return FSender; }
    void SetSenderInterface(rtc_handle Value) override { FSender = Value; }
    rtc_handle GetLocalAudioTrack() const override { return FLocalAudio; }
    rtc_handle GetLocalVideoTrack() const override { return FLocalVideo; }
    rtc_handle GetRemoteAudioTrack() const override { return FRemoteAudio; }
    rtc_handle GetRemoteVideoTrack() const override { return FRemoteVideo; }
    void SetLocalAudioTrack(rtc_handle Track) override { FLocalAudio = Track; }
    void SetLocalVideoTrack(rtc_handle Track) override { FLocalVideo = Track; }
    void SetRemoteAudioTrack(rtc_handle Track) override { FRemoteAudio = Track; }
    void SetRemoteVideoTrack(rtc_handle Track) override { FRemoteVideo = Track; }
    SDPCallback* GetSdpObserver() override { return &FSdp; }
    IWebrtcClient* GetClient() const override { return nullptr; }
    const uint8_t* GetFrame() const override { return FFrame.isEmpty() ? nullptr : reinterpret_cast<const uint8_t*>(FFrame.constData()); }
    int32_t GetFrameWidth() const override { return FWidth; }
    int32_t GetFrameHeight() const override { return FHeight; }
    int64_t GetFrameLength() const override { return FFrame.size(); }
    void SetFrame(std::unique_ptr<uint8_t[]>, int64_t) override { FFrame.clear(); }
    void SetFrame(const uint8_t* Source, int32_t W, int32_t H, int32_t Bpp, int32_t) override {
        FFrame = QByteArray(reinterpret_cast<const char*>(Source), W * H * Bpp);
        FWidth = W;
        FHeight = H;
    }
    rtc_handle CreateDataChannelOrdered(QString& Label, TZRTCDataChannelPriority) override {
        Label = QStringLiteral("a20260315100000000");
        return ++FLastChannel;
    }
    void CloseDataChannel(rtc_handle) override {}
    bool SendDataToPeer(const QString& Text) override { return record("SendDataToPeer", Text.toUtf8()); }
    bool SendDataToPeer(const QByteArray& Data, rtc_handle Channel) override {
        return record("SendDataToPeerBytes", Data, Channel);
    }
    bool SendFileListToPeer(const QStringList& List, QChar) override {
        return record("SendFileListToPeer", List.join(QLatin1Char('\n')).toUtf8());
    }
    bool SendFileListToPeerOO(const QStringList& List, QChar) override {
        return record("SendFileListToPeerOO", List.join(QLatin1Char('\n')).toUtf8());
    }
    bool SendFileToPrinter(const QByteArray& Data) override { return record("SendFileToPrinter", Data); }
    bool SendDesktopEvent(const QByteArray& Data) override { return record("SendDesktopEvent", Data); }
    bool SendClipboard(const QByteArray& Data) override { return record("SendClipboard", Data); }
    bool SednClipboardEX(const QByteArray& Data, bool, QString& Error) override {
        Error.clear();
        return record("SednClipboardEX", Data);
    }
    bool SendClipboardHDROP(const QByteArray& Data) override { return record("SendClipboardHDROP", Data); }
    bool SendChatMessage(const QByteArray& Data) override { return record("SendChatMessage", Data); }
    bool SendIconToPeer(const QByteArray& Data) override { return record("SendIconToPeer", Data); }
    bool SendFileListToPeer(const QByteArray& Message) override { return record("SendFileListToPeerBytes", Message); }

private:
    bool record(const char* Operation, const QByteArray& Data, rtc_handle Channel = 0) {
        std::lock_guard lock(FSentLock);
        FSent.append({QLatin1String(Operation), Data, Channel});
        return acceptSends;
    }

    QString FId;
    QString FDevice;
    int32_t FFullversionRemote = 0;
    int32_t FEndPoint = 0;
    TPeerType FPeerType = TPType_Host;
    TPeerConnectionStatus FStatus = pcNEW;
    QString FIpPublic, FIpLan, FComputerName, FComputerDescr, FOrganization, FVersionRemote, FGuid, FClipboardCache;
    bool FShareClipboard = true, FShareFiles = true, FOnlyWieving = false, FNeedApprovation = false;
    bool FPrivateMode = false, FIsSession0 = false;
    int32_t FActiveMonitor = 0;
    rtc_handle FPc = 0, FSender = 0, FLocalAudio = 0, FLocalVideo = 0, FRemoteAudio = 0, FRemoteVideo = 0;
    rtc_handle FLastChannel = 0;
    SDPCallback FSdp{};
    QByteArray FFrame;
    int32_t FWidth = 0, FHeight = 0;
    mutable std::mutex FSentLock;
    QList<SentMessage> FSent;
};
