#pragma once
// Text that came from outside (a pipe client, a peer, a file a user can write) as it may stand in
// a log line: it can neither start a line of its own, nor hide or reorder what follows, nor grow
// the log without bound. Pure function; any thread.

#include <QString>
#include <QStringView>

// The longest outside text a log line carries, counted after escaping.
inline constexpr qsizetype kLoggableTextChars = 200;

// `text` with every control character, line or paragraph separator, invisible format character
// (direction overrides among them) and unpaired surrogate written as "\xNN" (below 256) or
// "\uNNNN"; everything else as it stands. When the escaped text would exceed `maxChars`, it is cut
// before the character that would pass the limit (never inside an escape or a surrogate pair) and
// "…[+N]" follows, N the characters of `text` left out.
QString LoggableText(QStringView text, qsizetype maxChars = kLoggableTextChars);
