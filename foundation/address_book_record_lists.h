#pragma once
// The light results of the web API's marketing, same-network and group operations.

#include "foundation/custom_types.h"
#include "foundation/owned_record_list.h"

#include <QString>
#include <cstdint>

struct TMarketingMessages {
    QString id;
    QString version_remote_start;
    QString version_remote_end;
    TDateTime dt_start_utc = 0;  // UTC
    TDateTime dt_end_utc = 0;    // UTC
    bool enabled = false;
    QString url;
    int32_t message_type = 0;
    QString event_code;
    int32_t priority = 0;
    QString scheduling;
    int32_t receiver_type = 0;
    int32_t occurrences = 0;
};
using PMarketingMessages = TMarketingMessages*;
using TMarketingMessagesList = OwnedRecordList<TMarketingMessages>;

struct TClientsSameLan {
    QString id_remote;
    QString mac_address;
    QString ipaddress_lan;
};
using PClientsSameLan = TClientsSameLan*;
using TClientsSameLanList = OwnedRecordList<TClientsSameLan>;

struct TGroupLite {
    QString id_group;
    QString name_group;
};
using PGroupLite = TGroupLite*;
using TGroupLiteList = OwnedRecordList<TGroupLite>;
