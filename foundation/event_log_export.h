#pragma once
// Exports the newest entries of one of the system's event logs as XML for the log archive. The
// system journal stands in for the Windows event logs: "Application" takes the entries of
// user-space programs, "System" those of the kernel and of the service manager, and a log the
// journal has no counterpart for (such as "Microsoft-Windows-Backup") gives a document without
// entries.

#include <QString>

// Runs journalctl (newest first, at most NumberOfEvents entries, priorities 0 to 3 when
// ErrorsOnly) through PF_RunAndWait and writes its entries to OutputFile as UTF-16 XML under
// the root element "root". True when the tool ended with 0 and the file was written; false
// otherwise (no journalctl, no journal, an unwritable file), logged.
bool GF_EsportaLogEventiXml(const QString& OutputFile, const QString& EventLogName, int NumberOfEvents, bool ErrorsOnly);
