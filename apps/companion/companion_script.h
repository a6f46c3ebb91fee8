#pragma once
// The small script that tells a companion what to do beyond registering, one command a line:
//   send <text>                    send the text as a line once registered (or, for the viewer
//                                  end, once the main program has connected)
//   on <VERB> <action>             whenever a line with that "command" arrives; replaces the
//                                  role's own answer to that verb
//   after <ms> <action>            that long after the start
//   delay-listen <ms> / never-listen   when the viewer end's pipe appears
//   split-next                     the next send goes out in two pieces
//   never-read                     stop reading once registered, so the peer's sends fill the pipe
//   no-whoiam                      connect without registering
// Actions: "send <text>", "close" (the pipe), "exit", "ignore", "updsst <id> <seconds> [<bytes>]".
// Blank lines and lines starting with "#" are skipped; any other line it cannot read is kept in
// `unreadable` for the companion to record, never an error.

#include <QString>
#include <QStringList>
#include <vector>

struct ScriptAction {
    enum class Kind { Send, Close, Exit, Ignore, Thumbnail };
    Kind kind = Kind::Ignore;
    QString text;           // Send: the line
    bool split = false;     // Send: in two pieces
    QStringList arguments;  // Thumbnail: id, seconds, optional byte count
};

struct CompanionScript {
    struct OnVerb {
        QString verb;
        ScriptAction action;
    };
    struct After {
        int milliseconds = 0;
        ScriptAction action;
    };

    std::vector<ScriptAction> atStart;
    std::vector<OnVerb> onVerb;
    std::vector<After> after;
    int delayListenMs = 0;
    bool neverListen = false;
    bool neverRead = false;
    bool noWhoiam = false;
    QStringList unreadable;

    // The rules for a verb, in script order; empty when the role's own handling applies.
    std::vector<ScriptAction> actionsFor(const QString& verb) const;
};

namespace CompanionScripts {
CompanionScript parse(const QString& text);
}
