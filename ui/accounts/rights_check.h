#pragma once
// ControlSessionToken: the operator's rights read again from the web service. An accepted check
// makes the answer the operator session; a refused one logs the operator out; an exception is
// logged with its message and the stack trace and changes nothing. Main thread (the call waits
// for its web worker with the window's events running).

#include "foundation/custom_types.h"

#include <functional>
#include <optional>

// One check at the web service for the session given: the operator record it accepted, or
// nothing when it refused.
using RightsCheckRun = std::function<std::optional<CT_TOperatorInfo>(const CT_TOperatorInfo& Session)>;

// The check at the web service (oControllUserRights on its worker).
void ControlSessionToken();
// The same with the check `Run` makes.
void ControlSessionToken(const RightsCheckRun& Run);
