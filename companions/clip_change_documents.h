#pragma once
// The two documents a CLIPCHANGE of the file-transfer viewer becomes: one with every kept entry
// for peers that take JSON file transfer, and the older form with only the plain files ("F"),
// which is what older peers can fetch. The input is a pipe peer's line: anything goes.

#include "foundation/pipe_json.h"

#include <QString>

struct ClipChangeDocuments {
    std::size_t inputCount = 0;  // entries of "files", kept or not ("numfiles")
    QString current;             // empty when nothing is to be passed
    QString older;               // empty when there is no plain file
};

ClipChangeDocuments BuildClipChangeDocuments(const PipeJsonReader& json);
