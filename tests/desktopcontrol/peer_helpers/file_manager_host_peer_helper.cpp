// The host of the file-manager tests between two processes: a session component over the real
// library with a file-transfer engine bound to it, streaming this process's DISPLAY (the test's
// Xvfb). The test's client is admitted as a controller that may use this host's files. Driven by
// the commands of peer_helper_loop.h, where
//   start <peer id> <remote full version> <monitor>   admits the peer (answers "started <0|1>")
// and besides them:
//   version <full version>   the version this host sees its controller at from now on (answers
//                            "version <full version>"): an old one makes it answer in text forms
// Events:  end <file id> <status>   a file this host sent ended (the engine's host event)
// With ZR_HOST_LOG_FOLDER set, the component and the engine log every line into that folder.

#include "tests/support/peer_helpers/host_component.h"
#include "transport/zrtc_file_transfer.h"

using namespace peer_helper;

namespace {

std::shared_ptr<TZRTCFileTransfer> CreateEngine() {
    auto engine = std::make_shared<TZRTCFileTransfer>();
    const QString folder = qEnvironmentVariable("ZR_HOST_LOG_FOLDER");
    if (!folder.isEmpty()) {
        engine->SetLogPath(folder + QLatin1Char('/'));
        engine->SetDebugOn(true);
        engine->SetLogActive(true);
    }
    ReportSentFileEnds(*engine);
    return engine;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto client = StartHostClient();
    auto engine = CreateEngine();
    auto control = CreateHostComponent(client);
    control->SetFileTransfer(engine);

    const AddPeerCommand admit =
        AdmitController(*control, *client, [](TPeerValues& values) { values.ShareFiles = true; });
    RunControllerHostCommands(app, *client, *control, admit);

    EndHostComponent(control);
    engine.reset();
    return 0;
}
