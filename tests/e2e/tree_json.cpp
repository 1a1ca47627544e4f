// Reading the JSON files a run writes.
#include "tree_json.h"

#include <fstream>
#include <functional>

namespace velmoro::testing {

// A file that cannot be opened reads as empty input, so parse throws rather than returning null.
Json readJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

Json fieldAt(const Json& tree, const std::string& path, const std::string& type,
             const std::string& field) {
    // Depth first, parents before children. The lambda calls itself through the std::function,
    // which it captures by reference.
    std::function<const Json*(const Json&)> find = [&](const Json& node) -> const Json* {
        if (node["path"] == path) return &node;
        for (const Json& child : node["children"]) {
            if (const Json* found = find(child)) return found;
        }
        return nullptr;
    };
    for (const Json& root : tree["objects"]) {
        if (const Json* node = find(root)) {
            for (const Json& c : (*node)["components"]) {
                // The first component of the type wins; an object without one yields the null at
                // the end.
                if (c["type"] == type) return c["fields"][field];
            }
        }
    }
    return nullptr;
}

std::string textAt(const Json& tree, const std::string& path) {
    // A null from fieldAt is not a string, so a missing object or component gives "".
    const Json text = fieldAt(tree, path, "Text", "text");
    return text.is_string() ? text.get<std::string>() : "";
}

}  // namespace velmoro::testing
