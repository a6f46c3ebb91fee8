#pragma once
// Program-wide records and enumerations shared by every subsystem.

#include "foundation/computer_class_2_0.h"
#include "foundation/group_class_2_0.h"
#include "foundation/video_quality.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Days since 1899-12-30, the fraction being the time of day.
using TDateTime = double;

enum class CT_TimeUnit : uint8_t { Seconds, minutes, hours, days };

// The preferred video codec (program-wide settings store it as this number: 2 is H264); the
// controller names it in its connection message (GF_VideoCodecNameToNumber).
enum class TVideoCodec : uint8_t { VP8, VP9, H264, AV1, H265 };

// State of the signalling link.
enum class CT_TClientState : uint8_t { Connected, Disconnected, NoInternet, DLLProblem };

enum class CT_TReasonsToDisconnect : uint8_t {
    toUpdate, toRestart, toDisconnect, toIstallService, toRefreshConnection, toChangeServer,
    toChangeDisplaySettings, toRestartSystem
};

// Companion programs registered on the local pipe server.
enum CT_ClientType : uint8_t { TCT_Chat, TCT_INBOX, TCT_CLIPIPE, TCT_CLIREW, TCT_ZRPRINT, TCT_ZRPRPRW };

// Operations of the web-API worker thread.
enum CT_TThreadOperation : uint8_t {
    oGetID, oControlconnecthost, oSetNoteForSession, oWhereIsHost, oGetCoturn, oGetZandrexLastVersion,
    oWhois, oControllUserRights, oIsClientAccountExist, oGetGroupsDetail, oGetGroups, oGetComputersInGroup,
    oGetFilteredComputers, oControlDisconnectHost, oUpdateHost, oDownloadUpdate, oUnzipUpdater,
    oGetMarketingMessageList, oGetGroupsDesktopView, oRequestEnableMFA, oEnableMFA, oDisableMFA, oOtpTokenMFA,
    oTestLogin, oGetGroupsComputersList, oGetOTP, oGetUserOPT_Code, oGetHostInHistoryStatus, oReportLogError,
    oGetCoturnURLs, oGetGroups2, oSetStats, oEndStat, oOtpTokenMFALogin
};

// The state of one outgoing connection attempt.
struct TNewConnectionParam {
    QString IdTHost;
    QString Password;
    bool Connected = false;
    bool Error = false;
    QString ErrorType;
    QString ErrorDescription;
    QString PrevErrorType;
    QString Warning;
    bool isOnBook = false;
    QString Hashed_Password;
    QString Device;
    QString Remote_Pc_Guid;
    QString Remote_Pc_id;
    QString Remote_Version;
    QString AllowFileSharing;
    QString AllowOnlyVieving;
    QString ShareClipboard;
    QString NeedApprovation;
    bool FromInvite = false;
    bool ResponceReceived = false;
    TZRTCVideoQualty VideoQuality = VQ_NONE;

    void SetErrorCode(const QString& code) {
        ErrorType = code;
        Error = !code.isEmpty();
    }
};

struct CT_TOperatorInfo {
    QString sOperatorRole;
    QString sOperatorID;
    QString sToken;
    int32_t iToken_expires = 0;  // seconds
    QString sIdMasterAccout;
    bool bOperatorIsAdmin = false;
    TDateTime dToken_start = 0;
    QString ma_username;
    QString firstname;
    QString lastname;
    QString username;

    // Empties every text and zeroes the expiry and admin flag; the token's start time stays.
    void Reset() {
        const TDateTime start = dToken_start;
        *this = CT_TOperatorInfo{};
        dToken_start = start;
    }
};

struct CT_TTokenRestApiInfo {
    QString sToken;
    int32_t iToken_expires = 0;  // seconds of validity
    TDateTime dToken_start = 0;

    void ResetRestApiInfo() { *this = CT_TTokenRestApiInfo{}; }
};

struct CT_ExeDetails {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
    int32_t FileVersionInt = 0;
};

struct CT_IDClientType {
    int32_t id = 0;  // pipe connection id
    CT_ClientType CType = TCT_Chat;
};

// An address book this computer belongs to.
struct CT_inAddresBookEl {
    QString Name;
    QString id;
    QString MaUsername;
};

struct CT_lastPswdWithExpire {
    QString pswd;  // encrypted with the machine key
    QString date;  // expiry "yyyymmddhhnnss"
};

struct CT_IceServer {
    QString id;
    QString URL;
    QString username;
    QString password;
    int32_t port = 0;
    QString TType;
    QString Trasport;
};

struct CT_ComputerInfo {
    QString OS_Version;
    QString OS_VersionFull;
    QString IpLan;
    QString Ip;
    int64_t Ram = 0;  // bytes
    QString CpuName;
    int32_t Cores = 0;
    int32_t LogicalCores = 0;
};

struct CT_ProgramVersionInfo {
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Release = 0;
    int32_t Build = 0;
    int32_t Priority = 0;
    TDateTime Date = 0;
    QString Link;
    bool IsBeta = false;
};

struct CT_DisplayMode {
    int32_t Width = 0;
    int32_t Heigth = 0;
    QList<int32_t> Frequences;
    QList<int32_t> BitMode;
};

struct CT_Monitor {
    int32_t id = 0;
    QString name;
    QList<CT_DisplayMode> DisplayModes;
    bool Primary = false;
};

struct MarketingMessageShown {
    QString id;
    int32_t NumberTimesDisplayed = 0;
    TDateTime LastTimeShown = 0;
};
using CT_PMarketingMessagesShown = MarketingMessageShown*;

struct InboxInvite {
    QString id;
    QString code;
    QString note;
    QString remoteIdFrom;
    TDateTime arrivalDate = 0;
    int32_t viewed = 0;
    QString allowFileSharing;
    QString allowOnlyVieving;
    QString shareClipboard;
    QString needApprovation;
};
using CT_PInboxInvite = InboxInvite*;

// The address book of the web API's cost-list answer. A list is absent when the request failed or
// the answer lacked it, which callers tell apart from an empty list.
using TComputer2_0List = std::optional<std::vector<TComputer2_0>>;
using TGroup2_0List = std::optional<std::vector<TGroup2_0>>;
struct TListCostResult {
    TComputer2_0List ComputerList;
    TGroup2_0List GroupList;
};
