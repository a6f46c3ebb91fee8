#include "apps/fileviewer/file_viewer_program.h"

#include "apps/companion/companion_language.h"
#include "apps/companion/companion_main.h"
#include "foundation/global_vars.h"

#include <QGuiApplication>
#include <QProcess>

namespace {

// A line from the main program may carry a peer's clipboard text: a little more than its limit
// in UTF-8 with the JSON around it, and nothing longer.
constexpr std::size_t kMaxLineBytes = std::size_t(FileViewerWords::kMaxClipboardTextUnits) * 3 + 4096;

}  // namespace

FileViewerProgram::FileViewerProgram(const CompanionCommandLine& commandLine, FileViewerProgramParts parts)
    : FParts(std::move(parts)), FLanguage(commandLine.value(QStringLiteral("language"))) {
    if (!FParts.openFolder)
        FParts.openFolder = [](const QString& folder) { QProcess::startDetached(QStringLiteral("xdg-open"), {folder}); };
    FParts.ended = EndedOrQuit(std::move(FParts.ended));
    LoadCompanionLanguage(FLanguage);
    FLink = std::make_unique<MainPipeLink>(
        QStringLiteral("[FileViewer]"),
        MainPipeLinkEvents{.line = [this](const QString& line) { received(line); }, .closed = [this] { FParts.ended(); }},
        kMaxLineBytes);
    FClipboard = std::make_unique<ClipboardShare>(
        QGuiApplication::clipboard(), commandLine.value(QStringLiteral("shareclipboard")) == QLatin1String("1"),
        ClipboardReports{.text = [this](const QString& text) { FLink->send(FileViewerWords::ClipboardTextChanged(text)); },
                         .files = [this](const std::vector<FileViewerWords::ClipboardFile>& files) {
                             FLink->send(FileViewerWords::ClipboardFilesChanged(files));
                         }});
    FWindow = std::make_unique<FileViewerWindow>(
        FTransfers, FileViewerWindowActions{.cancel = [this](int row) { cancel(row); },
                                            .openFolder = [this](int row) { openFolder(row); }});
}

// The window and the clipboard watch go before the link they post to.
FileViewerProgram::~FileViewerProgram() {
    FWindow.reset();
    FClipboard.reset();
    FLink.reset();
}

bool FileViewerProgram::start(qint64 mainPid) { return FLink->open(mainPid, {FileViewerWords::WhoIAm()}); }

void FileViewerProgram::received(const QString& line) {
    if (const std::optional<FileViewerWords::Message> message = FileViewerWords::Read(line))
        apply(*message);
    else
        FLink->ignored(line);
}

void FileViewerProgram::apply(const FileViewerWords::Message& message) {
    using namespace FileViewerWords;
    std::visit(Overloaded{
                   [this](const ShowApp&) { FWindow->showInFront(); },
                   [this](const SetClipboardText& clip) { FClipboard->placeText(clip.text); },
                   [this](const TransferEvent& event) { transfer(event); },
                   [this](const ShareClipboard& share) { FClipboard->setShared(share.share); },
                   [this](const ControllerLeft& left) { FTransfers.peerLeft(left.peer); },
                   [this](const ChangeLanguage& language) {
                       FLanguage = language.language;
                       LoadCompanionLanguage(FLanguage);
                       FTransfers.retranslate();
                       FWindow->retranslate();
                   },
                   [](const DebugMode& debug) { GV_DebugMode = debug.on; },
                   [this](const StopClipboardFiles&) { FFetch.stop(); },
                   [this](const PrepareClipboardFiles& list) { fetch(list); },
               },
               message);
}

// A transfer that begins brings the window up, so that the user sees what arrives or leaves.
void FileViewerProgram::transfer(const FileViewerWords::TransferEvent& event) {
    const int before = FTransfers.rowCount();
    FTransfers.apply(event);
    if (FTransfers.rowCount() > before && !FWindow->isVisible())
        FWindow->showQuietly();
    if (const std::optional<QStringList> arrived = FFetch.transferred(event))
        FClipboard->placeFiles(*arrived);
}

void FileViewerProgram::fetch(const FileViewerWords::PrepareClipboardFiles& list) {
    for (const QString& request : FFetch.begin(list))
        FLink->send(request);
}

void FileViewerProgram::cancel(int row) {
    if (!FTransfers.running(row))
        return;
    const FileViewerWords::TransferEvent& event = FTransfers.transfer(row);
    // Clipboard files are stopped by their peer's name; every other transfer by its file identifier.
    FLink->send(event.onClipboard ? FileViewerWords::AbortClipboardFiles(event.peer, {event.idFile})
                                  : FileViewerWords::AbortDragDropFile(event.idFile, event.peer));
}

void FileViewerProgram::openFolder(int row) {
    if (FTransfers.openable(row))
        FParts.openFolder(TransferTable::localFolder(FTransfers.transfer(row).destination));
}
