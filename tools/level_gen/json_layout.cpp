// Object descriptions, one a line.
#include "tools/level_gen/json_layout.h"

#include <fstream>
#include <stdexcept>

namespace velmoro::tools {
namespace {

// Appends one object without a newline after it, since the caller decides between a comma and a
// bare line end. An empty children array is left out of the text.
void write(const Json& object, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    Json own = Json::object();
    const Json* children = nullptr;
    for (const auto& [key, value] : object.items()) {
        if (key == "children") {
            children = &value;
        } else {
            own[key] = value;
        }
    }
    std::string line = own.dump();
    if (children == nullptr || children->empty()) {
        out += indent + line;
        return;
    }
    // An object with nothing but children leaves a lone "{" here, hence no comma before "children"
    // in that case.
    line.pop_back();  // the closing brace: the children follow
    out += indent + line + (own.empty() ? "" : ",") + "\"children\":[\n";
    for (std::size_t i = 0; i < children->size(); ++i) {
        write((*children)[i], depth + 1, out);
        out += i + 1 < children->size() ? ",\n" : "\n";
    }
    out += indent + "]}";
}

}  // namespace

std::string layoutObject(const Json& object) {
    std::string out;
    write(object, 0, out);
    out += '\n';
    return out;
}

void writeTextFile(const std::filesystem::path& file, const std::string& text) {
    // Binary mode keeps "\n" as it is on every platform. A failed open sets the stream's fail
    // state, which the check after the write reports.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace velmoro::tools
