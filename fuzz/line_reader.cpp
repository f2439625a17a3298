// The windowed automation's line reader over a file holding the input: every line comes out whole,
// none longer than its cap, and short lines join back into the input.
#include <unistd.h>

#include <cstdio>

#include "FuzzSupport.h"
#include "app/LineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::tmpfile();
    if (!file) return 0;
    if (size) std::fwrite(data, 1, size, file);
    std::fflush(file);
    std::rewind(file);
    std::string joined;
    bool first = true;
    {
        app::LineReader reader(::fileno(file));
        while (!reader.Ended()) {
            const auto line = reader.Next(1000);
            if (!line) continue;
            fuzz::Require(line->text.find('\n') == std::string::npos, "a line holds no newline");
            fuzz::Require(line->text.size() <= app::LineReader::MAX_LINE, "a line within its cap");
            fuzz::Require(!line->overlong || line->text.empty(), "an overlong line keeps none of its bytes");
            if (!first) joined += '\n';
            joined += line->text;
            first = false;
        }
    }
    std::fclose(file);
    std::string input = fuzz::Text(data, size);
    if (!input.empty() && input.back() == '\n') input.pop_back();
    if (size < app::LineReader::MAX_LINE) fuzz::Require(joined == input, "lines join back into the input");
    return 0;
}
