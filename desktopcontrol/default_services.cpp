// The drop detection the session component uses unless a test gives its own: the one on X.
#include "desktopcontrol/drop_path_source.h"
#include "desktopcontrol/x_drop_path_source.h"

std::shared_ptr<IDropPathSource> IDropPathSource::CreateDefault() { return std::make_shared<XDropPathSource>(); }
