#pragma once
// Readers of the web API's account and address-book answers: the members of a login answer, the
// computers and groups of the current model, the light group list and the older group details.
// Pure functions over an answer already read with the limits of outside JSON; they raise
// WebApiAnswerError where the operation must fail (a member of the wrong type, a number that is
// not a 32-bit integer, an array that must be there and is not), which the operations catch.

#include "server/address_book_records.h"
#include "server/web_api_answer.h"

#include <QString>
#include <cstdint>
#include <optional>

// The account members of a login answer; the client object keeps one of these.
struct TRestAccount {
    QString _role, _id_user, _id_master_accout, _ma_username, _firstname, _lastname, _account_username, _email;
};

// What a login answer told; members it lacked keep what the caller put in.
struct TRestLogin {
    std::optional<QString> access_token{};
    std::optional<int32_t> expires_in{};  // seconds of validity
    TRestAccount account{};
};

enum class LoginMembers { Optional, Required };

// Reads "access_token", "expires_in" (a strict integer), "roles", "id_user", "id_master_account",
// "ma_username", "firstname", "lastname", "username" and "email" into `login`. With Required a
// missing member raises; with Optional it is left as it was.
void ReadLoginAnswer(const WebApiAnswer& answer, LoginMembers members, TRestLogin& login);

// A member that must hold a 32-bit integer (a JSON number or its digits as text); raises otherwise.
int32_t ReadInt32(const WebApiAnswer& answer, const char* key);

// An object of the current model filled by member name; a member it lacks leaves its field
// empty or 0.
TComputer2_0 ReadComputer2_0(const WebApiAnswer& element);
TGroup2_0 ReadGroup2_0(const WebApiAnswer& element);

// The objects of the array `key`, which must be present.
std::vector<TComputer2_0> ReadComputers2_0(const WebApiAnswer& answer, const char* key = "computers");
std::vector<TGroup2_0> ReadGroups2_0(const WebApiAnswer& answer, const char* key = "groups");
// The light groups of "groups" (which must be present), each with "id_group" and "name_group".
TGroupLites ReadGroupLites(const WebApiAnswer& answer);

// The older group details: no list without "groups"; otherwise the groups with their computers,
// every member optional, ending silently at the first part that does not read.
TGroupDetailList ReadGroupsDetail(const WebApiAnswer& answer);
