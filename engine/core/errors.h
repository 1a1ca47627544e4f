// Exceptions raised at the engine's boundaries.
#pragma once

#include <stdexcept>
#include <string>

namespace velmoro::engine {

// Scene data that cannot be loaded: the message names the file, the object path and the field.
class SceneDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace velmoro::engine
