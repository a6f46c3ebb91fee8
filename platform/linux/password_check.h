#pragma once
// The two ways a process can check a local account's password.

#include <QByteArray>
#include <optional>

// Through PAM (service "zandrex-remote", the system's "other" rules unless the administrator
// adds its own), authentication and account checks; needs root to read the password database.
bool PamPasswordAccepted(const QByteArray& user, const QByteArray& password);
// Through su on a pseudo-terminal, for a process that is not root: su asks for the password and
// runs a command that prints a mark only when it was accepted.
bool SuPasswordAccepted(const QByteArray& user, const QByteArray& password);
// Runs a shell command as that user through su on a pseudo-terminal (a login shell: the user's
// own environment and home) once the password is accepted; what the command printed, trimmed.
// None when the password was refused or su did not answer.
std::optional<QByteArray> SuRunCommand(const QByteArray& user, const QByteArray& password, const QByteArray& command);
