#include "foundation/operator_logged_in.h"

#include "foundation/global_vars.h"

bool GF_OperatorLoggedIn() { return !GV_OperatorInfo.get().sOperatorRole.isEmpty(); }
