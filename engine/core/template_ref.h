// TemplateRef: names a template under content/templates by its path ("cars/car0"); the
// template is loaded the first time it is copied.
#pragma once

#include <string>
#include <utility>

namespace velmoro::engine {

class TemplateRef {
  public:
    TemplateRef() = default;
    explicit TemplateRef(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    explicit operator bool() const { return !path_.empty(); }

    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;

  private:
    std::string path_;
};

}  // namespace velmoro::engine
