#pragma once
// The small round marks of the report-style lists (address-book computers, connection history),
// by the image index the rows keep: 14 online, 15 unattended online, 16 unattended offline, 17
// unattended and selected, 12 password protected (a lock), anything else a grey dot.
//
// Threads: main thread.

#include <QIcon>

QIcon ListRowImage(int Index);
