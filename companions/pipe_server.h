#pragma once
// The program's local pipe server, "clientremotepipeipworks" + own process id: the companion
// programs and other instances of the program connect to it. It listens from early in the
// start-up, before the process decides whether it goes on, so that a process that only hands its
// request over has it too; the start-up hands it the main window once the window exists. The
// table of commands comes with the companion programs: until then each line is logged (debug)
// and dropped.
//
// Threads: made and started on the main thread; events on the pipe's own thread; the window
// handle may be set and read from any thread.

#include "mainform/main_form_interface.h"
#include "platform/pipe_server.h"

#include <QString>
#include <memory>
#include <mutex>

class TPipeServer {
public:
    // The pipe's name before the process id.
    static constexpr const char* kPipeNamePrefix = "clientremotepipeipworks";

    explicit TPipeServer(uint32_t processId);
    TPipeServer(const TPipeServer&) = delete;
    TPipeServer& operator=(const TPipeServer&) = delete;

    // Starts listening; false (errorText() says why) when the name cannot be taken.
    bool listen();
    bool isListening() const { return FServer->isListening(); }
    QString errorText() const { return FServer->errorText(); }
    QString pipeName() const { return FServer->pipeName(); }

    // The main window (PrimaryForm); an empty handle until the start-up hands it over, and commands
    // that need the window do nothing while it is empty.
    void setPrimaryForm(MainFormHandle<IMainFormInterface> form);
    MainFormHandle<IMainFormInterface> primaryForm() const;

private:
    void lineIn(int connectionId, const QString& text, bool eol);

    std::unique_ptr<PipeServer> FServer;
    mutable std::mutex FFormLock;
    MainFormHandle<IMainFormInterface> FPrimaryForm;
};

// The process's pipe server, made by GF_StartPipeServer; null before. It lives until the process
// ends. Any thread.
TPipeServer* GV_PipeServer();

// Creates the process's pipe server and starts it listening (once; later calls do nothing);
// failures are logged (forced). Main thread.
void GF_StartAndConfigurePipeServer();
