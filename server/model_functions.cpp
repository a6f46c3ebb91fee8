#include "server/model_functions.h"

CT_TOperatorInfo MF_CopyOperatorInfo(const CT_TOperatorInfo& Source) {
    CT_TOperatorInfo copy;
    copy.sOperatorRole = Source.sOperatorRole;
    copy.sOperatorID = Source.sOperatorID;
    copy.sToken = Source.sToken;
    copy.iToken_expires = Source.iToken_expires;
    copy.sIdMasterAccout = Source.sIdMasterAccout;
    copy.bOperatorIsAdmin = Source.bOperatorIsAdmin;
    copy.dToken_start = Source.dToken_start;
    return copy;
}
