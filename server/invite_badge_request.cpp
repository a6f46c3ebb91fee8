#include "server/invite_badge_request.h"

#include <atomic>

namespace {

std::atomic<bool> GInviteBadgeCountRequested{false};

}  // namespace

void RequestInviteBadgeCount() { GInviteBadgeCountRequested.store(true); }

bool TakeInviteBadgeCountRequest() { return GInviteBadgeCountRequested.exchange(false); }
