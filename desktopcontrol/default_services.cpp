// The stand-in the session component uses until the host's drop detection exists: it logs what
// was asked and does nothing else.
#include "desktopcontrol/drop_path_source.h"

#include "foundation/program_log.h"

#include <mutex>

namespace {

class IdleDropPathSource final : public IDropPathSource {
public:
    void SetDesktopPath(const QString& Path) override {
        std::lock_guard lock(FLock);
        FDesktopPath = Path;
    }
    void SetOnData(TOnData OnData) override {
        std::lock_guard lock(FLock);
        FOnData = std::move(OnData);
    }
    void MouseTrapCB() override { GF_WriteLog(QStringLiteral("[MouseTrapCB] no drop detection: nothing found"), false); }

private:
    std::mutex FLock;  // guards both
    QString FDesktopPath;
    TOnData FOnData;
};

}  // namespace

std::shared_ptr<IDropPathSource> IDropPathSource::CreateDefault() { return std::make_shared<IdleDropPathSource>(); }
