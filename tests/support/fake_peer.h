#pragma once
// A peer with no connection behind it, for tests of code that only stores, looks up or reads peers
// (the registry, and later users of IPeer): what every peer holds lives in IPeer; sends are
// recorded and succeed unless `acceptSends` is false.

#include "transport/peer_interface.h"

#include <QList>
#include <atomic>
#include <mutex>

class FakePeer final : public IPeer {
public:
    // The role is the one this side admitted the peer in: a host unless the test says otherwise.
    explicit FakePeer(QString id, QString device = QStringLiteral("PC"), int32_t fullVersion = 0,
                      TPeerType role = TPType_Host)
        : IPeer(nullptr, std::move(id), 0, std::move(device), role) {
        UpdateInfo([fullVersion](TPeerInfo& info) { info.FullversionRemote = fullVersion; });
    }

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

    // Data channels opened toward this peer so far.
    int ChannelsOpened() const { return int(FLastChannel.load()); }

    SDPCallback* GetSdpObserver() override { return &FSdp; }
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

    std::atomic<rtc_handle> FLastChannel{0};  // channels are opened from several threads
    SDPCallback FSdp{};
    mutable std::mutex FSentLock;
    QList<SentMessage> FSent;
};
