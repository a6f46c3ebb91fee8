#pragma once
// Cuts the bytes of one pipe connection into the pieces its data-in events carry: each complete
// line with its line end (CR LF, or a bare LF) stripped and eol = true, then whatever follows it
// with eol = false. Joining the pieces up to an eol gives the line; that joining stays with the
// callers. A piece never ends inside a UTF-8 sequence or between the CR and LF of a line end: such
// bytes wait for the next read.

#include "platform/pipe_types.h"

#include <QString>
#include <functional>
#include <string>
#include <string_view>

class PipeLineSplitter {
public:
    using Deliver = std::function<void(const QString& text, bool eol)>;

    explicit PipeLineSplitter(std::size_t maxLineBytes = kPipeMaxLineBytes) : FMaxLineBytes(maxLineBytes) {}

    // Delivers the pieces of `bytes`. Returns false, delivering nothing more, when the line in
    // progress grows beyond the cap: the caller drops the connection.
    bool feed(std::string_view bytes, const Deliver& deliver);
    // End of the stream: delivers what was held back, as a last piece without eol.
    void finish(const Deliver& deliver);

private:
    std::size_t FMaxLineBytes;
    std::size_t FLineBytes = 0;  // bytes of the line in progress delivered so far
    std::string FHeld;           // a trailing CR or an unfinished UTF-8 sequence
};
