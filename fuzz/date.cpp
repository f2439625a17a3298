// A date as --date and the automation's set_date give it; an accepted date writes back as given.
#include "FuzzSupport.h"
#include "engine/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    const auto date = engine::Date::Parse(text);
    if (date) fuzz::Require(date->ToString() == text, "a date writes back as given");
    return 0;
}
