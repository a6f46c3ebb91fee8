#pragma once
// Copies of the program-wide operator session handed to a web-API worker.

#include "foundation/custom_types.h"

// A record with the role, operator id, token, its lifetime, master account, admin flag and token
// start of `Source`; the names of the operator stay empty.
CT_TOperatorInfo MF_CopyOperatorInfo(const CT_TOperatorInfo& Source);
