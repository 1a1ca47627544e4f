// Fuzzes the scene-data reader: any bytes give a value or a SceneDataError, and what it reads
// writes back as JSON that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/errors.h"
#include "engine/scene/json_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmoro::engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const DataValue value = parseJson(text, "fuzz");
        const std::string written = toJson(value);
        if (toJson(parseJson(written, "again")) != written) std::abort();
    } catch (const SceneDataError&) {
    }
    return 0;
}
