// ComponentRegistry: the component classes that scene data may name, listed explicitly by
// each layer (no static self-registration).
#pragma once

#include <map>
#include <string>
#include <string_view>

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
    const ClassInfo* find(std::string_view name) const {
        auto it = classes_.find(name);
        return it == classes_.end() ? nullptr : it->second;
    }
    const std::map<std::string, const ClassInfo*, std::less<>>& classes() const { return classes_; }

  private:
    std::map<std::string, const ClassInfo*, std::less<>> classes_;
};

}  // namespace velmoro::engine
