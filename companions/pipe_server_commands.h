#pragma once
// The table of commands the companion programs and other instances send to the pipe server: one
// row and one handler per verb. Handlers run on the pipe's thread and reach the window only
// through the server's handle, which is empty until the start-up hands the window over.

#include <QString>

class PipeJsonReader;
class TPipeServer;

// One received command line.
struct PipeCommand {
    TPipeServer& server;
    int connectionId;
    const QString& command;  // the verb ("$.command"), compared case-sensitively
    const PipeJsonReader& json;
    const QString& message;  // the whole line, for log lines
};

// Carries out the row of the command's verb; an unknown verb does nothing.
void RunPipeCommand(const PipeCommand& c);
