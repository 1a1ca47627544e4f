// Fuzzes the Text widget's markup: nothing in a text can make it fail, and the shown text is
// never longer than the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ui/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmoro::engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto spans = parseRichText(text, 20.0f, Color{1.0f, 1.0f, 1.0f, 1.0f});
    if (visibleText(spans).size() > text.size()) std::abort();
    return 0;
}
