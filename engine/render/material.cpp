// Material colours and float properties.
#include "engine/render/material.h"

namespace velmoro::engine {

Material::Material(std::string name, Color color, std::shared_ptr<const Image> texture)
    : name_(std::move(name)), color_(color), texture_(std::move(texture)) {}

float Material::getFloat(std::string_view property) const {
    // The map's std::less<> lets a string_view be looked up without building a string.
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::setFloat(std::string_view property, float value) {
    auto it = floats_.find(property);
    if (it == floats_.end()) {
        // The key is copied into a string only the first time a property is set; later calls
        // overwrite the value in place.
        floats_.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
}

}  // namespace velmoro::engine
