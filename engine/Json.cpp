#include "engine/Json.h"

#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

// The page reads a number's text with the browser's own parser, which rounds correctly as strtod
// does: the wasm then carries none of libc's long-double scanner and its soft-float arithmetic.
EM_JS(double, timberfit_json_number, (const char* text), { return +UTF8ToString(text); });

namespace {
// The library's own adapter under a name of this file, so that only this file's lexer reads
// numbers the page's way.
struct PageText : nlohmann::detail::iterator_input_adapter<const char*> {
    using nlohmann::detail::iterator_input_adapter<const char*>::iterator_input_adapter;
};
}  // namespace

// The lexer has already checked the text against JSON's grammar (and writes '.', the C locale's
// point, which is the page's only locale).
template <>
void nlohmann::detail::lexer<nlohmann::json, PageText>::strtof(double& f, const char* str, char** endptr) noexcept {
    f = timberfit_json_number(str);
    *endptr = const_cast<char*>(str + std::strlen(str));
}
#endif

namespace {

#if defined(__EMSCRIPTEN__)
using Text = PageText;
#else
using Text = nlohmann::detail::iterator_input_adapter<const char*>;
#endif

// The library's own builder of values, refusing to open a container past the cap: the parser then
// stops there. It keeps its own stack, so only the value it builds is at risk.
class CappedBuilder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  public:
    CappedBuilder(nlohmann::json& result, int maxDepth) : json_sax_dom_parser(result, false), maxDepth(maxDepth) {}
    bool start_object(std::size_t size) { return Enter() && json_sax_dom_parser::start_object(size); }
    bool start_array(std::size_t size) { return Enter() && json_sax_dom_parser::start_array(size); }
    bool end_object() {
        --depth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth;
        return json_sax_dom_parser::end_array();
    }

  private:
    bool Enter() { return ++depth <= maxDepth; }
    int maxDepth;
    int depth = 0;
};

}  // namespace

namespace engine {

nlohmann::json ParseJson(std::string_view text, int maxDepth) {
    nlohmann::json value;
    CappedBuilder builder(value, maxDepth);
    nlohmann::detail::parser<nlohmann::json, Text> parser(Text(text.data(), text.data() + text.size()), nullptr, false);
    if (!parser.sax_parse(&builder, true)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return value;
}

}  // namespace engine
