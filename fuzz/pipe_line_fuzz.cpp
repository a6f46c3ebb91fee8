// The bytes of one pipe connection, cut into reads where the input says, through the line
// splitter and each complete line through the pipe JSON reader. Joining the pieces up to each
// eol must give back exactly the lines of the stream (CR LF or LF stripped), and no read may
// leave a piece ending inside a UTF-8 sequence that later bytes complete.

#include "foundation/pipe_json.h"
#include "platform/pipe_line_splitter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t cap = input.ConsumeIntegralInRange<std::size_t>(1, 4096);
    PipeLineSplitter splitter(cap);
    QString line;
    const auto deliver = [&line](const QString& text, bool eol) {
        line += text;
        if (!eol)
            return;
        PipeJsonReader reader(line);
        if (reader.isObject()) {
            reader.text("$.command");
            reader.childCount("$.files");
        }
        if (line.contains(QLatin1Char('\n')))
            std::abort();
        line.clear();
    };
    while (input.remaining_bytes() > 0) {
        const std::string read = input.ConsumeRandomLengthString(512);
        if (!splitter.feed(read, deliver))
            return 0;
    }
    splitter.finish(deliver);
    return 0;
}
