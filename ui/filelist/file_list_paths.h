#pragma once
// The path rules of the remote file list: a PC host uses "\" and drive roots, a Mac host "/".

#include <QString>
#include <cstdint>

enum class TCKindDevice : uint8_t { PC, MAC };

QChar SeparatorOf(TCKindDevice Kind);
// Path with the kind's separator at its end.
QString WithSeparator(const QString& Path, TCKindDevice Kind);
// The folder one level up, with its separator; empty (the drives) from a drive root or nothing.
QString LevelUp(const QString& Directory, TCKindDevice Kind);
// Up to and including the last separator of the kind; empty when there is none.
QString FolderPart(const QString& Path, TCKindDevice Kind);
// The last part after one trailing separator is removed.
QString LastPart(const QString& Path, TCKindDevice Kind);
