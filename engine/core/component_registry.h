// ComponentRegistry: the component classes that scene data may name, listed explicitly by
// each layer (no static self-registration).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/reflection.h"

namespace velmoro::engine {

class ComponentRegistry {
  public:
    // Publishes T under name; the name is also what dumps and messages call the class.
    template <class T>
    void add(std::string name) {
        ClassInfo& info = classInfoStorage<T>();
        info.setName(name);
        classes_[std::move(name)] = &info;
    }
    // Asked once for every component a scene or template file describes.
    const ClassInfo* find(std::string_view name) const {
        auto it = classes_.find(name);
        return it == classes_.end() ? nullptr : it->second;
    }

  private:
    // Looked up by a view of the name, without making a string of it.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, const ClassInfo*, NameHash, std::equal_to<>> classes_;
};

}  // namespace velmoro::engine
