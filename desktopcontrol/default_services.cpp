// The stand-ins the session component uses until the host's input synthesis and drop detection
// exist: each logs what was asked and does nothing else.
#include "desktopcontrol/drop_path_source.h"
#include "desktopcontrol/input_injector.h"

#include "foundation/program_log.h"

#include <mutex>

namespace {

class LoggingInputInjector final : public IInputInjector {
public:
    void DE_MouseClick(TMouseButton Button, int32_t X, int32_t Y) override {
        GF_WriteLog(QStringLiteral("[DE_MouseClick] no input synthesis: button %1 at %2,%3 not injected")
                        .arg(int(Button))
                        .arg(X)
                        .arg(Y),
                    false);
    }
};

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

std::shared_ptr<IInputInjector> IInputInjector::CreateDefault() { return std::make_shared<LoggingInputInjector>(); }
std::shared_ptr<IDropPathSource> IDropPathSource::CreateDefault() { return std::make_shared<IdleDropPathSource>(); }
