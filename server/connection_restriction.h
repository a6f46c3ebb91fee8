#pragma once
// The restricted list: with the switch (GV_ConnectionRestricted) on, only a controller whose
// identifier or reported address is listed may connect. Entries are compared whole, ignoring
// letter case. An empty list with the switch on admits nobody: an access rule that lists no one
// fails closed. Reads program-wide settings; any thread.

#include <QString>

bool GF_IsIDOrIPAllowed(const QString& id, const QString& ip);
