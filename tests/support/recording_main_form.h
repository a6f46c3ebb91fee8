#pragma once
// The main window's interface as a recorder, for tests of the parts that call the window (the
// pipes, the threads, the frames): every operation is kept in Journal as "Operation(arguments)",
// and the operations with a result answer what the test scripted in Answers under the
// operation's name (else false, 0 or an empty text). Three small fakes of what the window reaches
// stand behind it: Peers answers GetPeer, SecureSendPackToPeer answers Answers
// ["SecureSendPackToPeer"] (true when unscripted) and records the packet, and SendToSocketServer
// keeps each frame in SocketFrames. The accessors keep their values as the window does. Any
// thread; handles from interfaceHandle() find nothing once the recorder is destroyed.

#include "mainform/main_form_interface.h"
#include "tests/support/hook_call_journal.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QVariant>
#include <atomic>
#include <functional>

class RecordingMainForm final : public IMainFormInterface {
public:
    ~RecordingMainForm() override { FLifetime.end(); }

    HookCallJournal Journal;

    void script(const QString& operation, const QVariant& answer) {
        QMutexLocker lock(&FLock);
        FAnswers[operation] = answer;
    }
    void addPeer(const std::shared_ptr<IPeer>& peer, const QString& id) {
        QMutexLocker lock(&FLock);
        FPeers[id] = peer;
    }
    QStringList socketFrames() const {
        QMutexLocker lock(&FLock);
        return FSocketFrames;
    }
    QStringList idList() const {
        QMutexLocker lock(&FLock);
        return FIdList;
    }

    // IRemoteMainForm
    void SendToSocketServer(const QString& msg) override {
        record("SendToSocketServer", {msg});
        {
            QMutexLocker lock(&FLock);
            FSocketFrames << msg;
        }
        if (SocketServer)
            SocketServer(msg);
    }
    bool DisconnectFromGateway(CT_TReasonsToDisconnect reason) override {
        return answer<bool>("DisconnectFromGateway", {QString::number(int(reason))});
    }

    // IAddressBookRole
    void SetGroupIndex(int32_t v) override { store("SetGroupIndex", FGroupIndex, v); }
    int32_t GetGroupIndex() const override { return FGroupIndex; }
    void SetGroupOffSet(int32_t v) override { store("SetGroupOffSet", FGroupOffset, v); }
    int32_t GetGroupOffSet() const override { return FGroupOffset; }
    void SetComputerIndex(int32_t v) override { store("SetComputerIndex", FComputerIndex, v); }
    int32_t GetComputerIndex() const override { return FComputerIndex; }
    void SetComputerOffSet(int32_t v) override { store("SetComputerOffSet", FComputerOffset, v); }
    int32_t GetComputerOffSet() const override { return FComputerOffset; }
    void ConnectToHost(const QString& HostId, const QString& Pwd, const QString& Hashed, const QString& sender,
                       const QString& a, const QString& b, const QString& c, const QString& d) override {
        record("ConnectToHost", {HostId, Pwd, Hashed, sender, a, b, c, d});
    }
    QString GetLastHostPwd(const QString& hostid) override { return answer<QString>("GetLastHostPwd", {hostid}); }
    void ConnectToAddressBookComputer(const QString& id) override { record("ConnectToAddressBookComputer", {id}); }
    void ToggleComputerDetailsPanel(const QString& p) override { record("ToggleComputerDetailsPanel", {p}); }
    void RemoveHostFromAddressBook(const QString& id) override { record("RemoveHostFromAddressBook", {id}); }
    void RemoveHostFromHistory(const QString& id, const QString& alias) override {
        record("RemoveHostFromHistory", {id, alias});
    }
    void wakeonlan(QObject* Sender, const QString& macs, bool show) override {
        record("wakeonlan", {Sender ? Sender->objectName() : QStringLiteral("nil"), macs, HookFlag(show)});
    }
    void WakeOnLanAddBookCardClick(const QString& pub, const QString& lan, const QString& id, const QString& macs) override {
        record("WakeOnLanAddBookCardClick", {pub, lan, id, macs});
    }
    void PopulateScrollBoxGroups() override { record("PopulateScrollBoxGroups", {}); }
    void PopulateScrollBoxComputer(const QString& g) override { record("PopulateScrollBoxComputer", {g}); }
    void StartLoadAddressBook(const QString& s) override { record("StartLoadAddressBook", {s}); }
    void StartLoadComputersInGroup() override { record("StartLoadComputersInGroup", {}); }
    bool SendInviteToSession(const QStringList& ids, CT_TimeUnit unit, int64_t count, const QString& note, bool a,
                             bool b, bool c, bool d) override {
        return answer<bool>("SendInviteToSession", {ids.join(QLatin1Char('|')), QString::number(int(unit)),
                                                    QString::number(count), note, HookFlag(a), HookFlag(b),
                                                    HookFlag(c), HookFlag(d)});
    }
    void ResetIDList() override {
        record("ResetIDList", {});
        QMutexLocker lock(&FLock);
        FIdList.clear();
    }
    void SetIdList(QStringList Value) override {
        record("SetIdList", {Value.join(QLatin1Char('|'))});
        QMutexLocker lock(&FLock);
        FIdList = std::move(Value);
    }
    void PopulateChrono() override { record("PopulateChrono", {}); }

    // IStatusRole
    void EnableDisableToggleEnable2FA(int32_t st) override { record("EnableDisableToggleEnable2FA", {QString::number(st)}); }
    void EnableDisable2FASavedLogin(int32_t st) override { record("EnableDisable2FASavedLogin", {QString::number(st)}); }
    void ShowThreadBar() override { record("ShowThreadBar", {}); }
    bool GetUpdateAccountLabels() override { return answer<bool>("GetUpdateAccountLabels", {}); }
    void SetUpdateLabelStatus(bool v) override { store("SetUpdateLabelStatus", FUpdateLabelStatus, v); }
    void TextForLabelsAccount(const QString& caller) override { record("TextForLabelsAccount", {caller}); }
    void SetFormInormationforShow() override { record("SetFormInormationforShow", {}); }
    CT_TClientState GetClientStatus() const override { return ClientStatus; }
    bool IsVisible() const override { return Visible; }
    void SetFormStatus(CT_TClientState s, bool onlyLabel) override {
        record("SetFormStatus", {QString::number(int(s)), HookFlag(onlyLabel)});
    }
    bool AddHostToAddressBookFromRebranding(const QString& a, const QString& id, const QString& p) override {
        return answer<bool>("AddHostToAddressBookFromRebranding", {a, id, p});
    }
    void CheckAndGetAutomaticConnect() override { record("CheckAndGetAutomaticConnect", {}); }
    bool GetUpdateStatus() const override { return UpdateStatus; }
    bool GetUpdateLabelStatus() const override { return FUpdateLabelStatus; }
    void ShowInvite(int32_t n) override { record("ShowInvite", {QString::number(n)}); }

    // IPrintingRole
    void PrintRecivedFile(const QString& t, const QString& f) override { record("PrintRecivedFile", {t, f}); }
    void SendingfileToPrint(const QString& op, int32_t p, int32_t s, int32_t t) override {
        record("SendingfileToPrint", {op, QString::number(p), QString::number(s), QString::number(t)});
    }
    void SendFileToControlPrinter(const QString& nf) override { record("SendFileToControlPrinter", {nf}); }
    bool IsSendFileControlPrinterStopped() override { return answer<bool>("IsSendFileControlPrinterStopped", {}); }
    void ShowRemotePrinterWindow(int32_t m, int32_t p, int32_t n, int32_t t) override {
        record("ShowRemotePrinterWindow", {QString::number(m), QString::number(p), QString::number(n), QString::number(t)});
    }

    // IMarketingRole
    bool GetAllowDownloadMarketingMessageList() const override { return AllowDownloadMarketingMessageList; }
    bool GetMorningMarketingMessage() const override { return FMorning; }
    bool GetAfternoonMarketingMessage() const override { return FAfternoon; }
    void SetAfternoonMarketingMessage(bool v) override { store("SetAfternoonMarketingMessage", FAfternoon, v); }
    void SetMorningMarketingMessage(bool v) override { store("SetMorningMarketingMessage", FMorning, v); }
    TDateTime GetDayCheckMarketingMessage() const override { return FDayCheck; }
    void SetDayCheckMarketingMessage(TDateTime v) override { store("SetDayCheckMarketingMessage", FDayCheck, v); }
    bool ShowMarketingMessage() override { return answer<bool>("ShowMarketingMessage", {}); }
    void ShowMarketingMessageForm(const QString& url, bool modal) override {
        record("ShowMarketingMessageForm", {url, HookFlag(modal)});
    }

    // IPipeServicesRole
    void disablePromptFotNoteAtTheEndOfsession() override { record("disablePromptFotNoteAtTheEndOfsession", {}); }
    void Answer(const QString& id, TZRTCVideoQualty q) override { record("Answer", {id, QString::number(int(q))}); }
    void SetAppInForeground(uint64_t h) override { record("SetAppInForeground", {QString::number(h)}); }
    void SendDisconnectHostToServer(const QString& a, const QString& b, const QString& c) override {
        record("SendDisconnectHostToServer", {a, b, c});
    }
    void RemovePipeViewer(const QString& id) override { record("RemovePipeViewer", {id}); }
    bool AddNoteToSession(const QString& s, const QString& n) override { return answer<bool>("AddNoteToSession", {s, n}); }
    bool AddHostToAddressBook2(const QString& h, const QString& p, const QString& g) override {
        return answer<bool>("AddHostToAddressBook2", {h, p, g});
    }
    void SendInviteToConnect2(const QString& id) override { record("SendInviteToConnect2", {id}); }
    void BringAppToFront(bool first) override { record("BringAppToFront", {HookFlag(first)}); }
    void CloseFromTaskBar() override { record("CloseFromTaskBar", {}); }
    void ManageZandrexService() override { record("ManageZandrexService", {}); }
    void AutoLogoff() override { record("AutoLogoff", {}); }
    void SendClipBoardTXTToPeers(const QString& t) override { record("SendClipBoardTXTToPeers", {t}); }
    void SendClipBoardFileToPeers(const QString& a, const QString& b) override { record("SendClipBoardFileToPeers", {a, b}); }
    bool GetPeer(const QString& PeerId, std::shared_ptr<IPeer>& Peer) override {
        record("GetPeer", {PeerId});
        QMutexLocker lock(&FLock);
        Peer = FPeers.value(PeerId);
        return Peer != nullptr;
    }
    void RebootPCinSafeMode() override { record("RebootPCinSafeMode", {}); }
    bool SecureSendPackToPeer(const QString& idPeer, TPackType type, const QString& text, uint64_t& channel,
                              bool create, const QByteArray& data, int32_t timeout) override {
        record("SecureSendPackToPeer", {idPeer, QString::number(int(type)), text, QString::number(channel),
                                        HookFlag(create), QString::fromLatin1(data.toHex()), QString::number(timeout)});
        QMutexLocker lock(&FLock);
        return FAnswers.value(QStringLiteral("SecureSendPackToPeer"), true).toBool();
    }
    void StopTransferFile(const QString& id, QChar list, QChar caller) override {
        record("StopTransferFile", {id, QString(list), QString(caller)});
    }
    void StopTransferDragAndDropFile(const QString& id) override { record("StopTransferDragAndDropFile", {id}); }
    void StartThreadPrepareToRequestRemoteFiles(const QStringList& files, const QString& host, const QString& dest,
                                                const QString& device, bool onTransfer, bool clip) override {
        record("StartThreadPrepareToRequestRemoteFiles",
               {files.join(QLatin1Char('|')), host, dest, device, HookFlag(onTransfer), HookFlag(clip)});
    }
    void ExpectClipboardFile(const QString& peer, const QString& wireName) override {
        record("ExpectClipboardFile", {peer, wireName});
    }
    void Seted_IDTargetHost(const QString& id) override { record("Seted_IDTargetHost", {id}); }
    void ClickConnettiButton(QObject* Sender) override {
        record("ClickConnettiButton", {Sender ? Sender->objectName() : QStringLiteral("nil")});
    }

    // Where the frames go on to, for a test with a real signalling link; set before any call.
    std::function<void(const QString&)> SocketServer;

    // Plain state a test sets directly.
    std::atomic<CT_TClientState> ClientStatus{CT_TClientState::Disconnected};
    std::atomic<bool> Visible{false};
    std::atomic<bool> UpdateStatus{false};
    std::atomic<bool> AllowDownloadMarketingMessageList{false};

protected:
    std::weak_ptr<MainFormLifetime> lifetime() const override { return FLifetime.weak(); }

private:
    void record(const char* operation, const QStringList& arguments) {
        Journal.record(QLatin1String(operation) + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    template <class Value, class Field>
    void store(const char* operation, Field& field, Value value) {
        record(operation, {QVariant::fromValue(value).toString()});
        field = value;
    }
    template <class Result>
    Result answer(const char* operation, const QStringList& arguments) {
        record(operation, arguments);
        QMutexLocker lock(&FLock);
        return FAnswers.value(QLatin1String(operation)).template value<Result>();
    }

    MainFormLifetimeKeeper FLifetime;
    mutable QMutex FLock;  // guards the maps and lists below
    QMap<QString, QVariant> FAnswers;
    QMap<QString, std::shared_ptr<IPeer>> FPeers;
    QStringList FSocketFrames;
    QStringList FIdList;
    std::atomic<int32_t> FGroupIndex{0}, FGroupOffset{0}, FComputerIndex{0}, FComputerOffset{0};
    std::atomic<bool> FUpdateLabelStatus{false}, FMorning{false}, FAfternoon{false};
    std::atomic<TDateTime> FDayCheck{0};
};
