#pragma once
// Plays the role of the named-pipe namespace: a pipe is a Unix-domain stream socket in the
// abstract namespace. An abstract name has no file to clean up, so it vanishes with its process,
// also when that process is ended without clean-up.

#include <QByteArray>
#include <QString>

namespace PipeAddress {

// A NUL byte, the data root's instance tag, then the pipe name in UTF-8: two installations on one
// machine never meet, while the programs of one installation (they inherit the data root) do.
QByteArray abstractName(const QString& pipeName);

// The longest abstract name a socket address holds (the NUL included).
inline constexpr int kMaxAbstractNameBytes = 107;

}  // namespace PipeAddress
