// PreferenceStore: the persistent key-value store that holds the player's progress.
//
// Each key holds one type: a 32-bit int, a float or a text. Reading a key that is absent, or
// that holds another type than the one asked for, returns the caller's default. Setting a key
// to another type replaces its value and type.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmoro::engine {

using PrefValue = std::variant<std::int32_t, float, std::string>;

enum class PrefType { Int, Float, String };
PrefType prefTypeOf(const PrefValue& value);
std::string_view prefTypeName(PrefType type);  // "int", "float", "string"

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    virtual std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const = 0;
    virtual float getFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string getString(std::string_view key, std::string_view defaultValue = {}) const = 0;

    virtual bool hasKey(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;
    // Writes out anything not yet written (every setter already tries to write at once).
    virtual void save() = 0;

    // The stored value of a key with its type, or nothing when absent.
    virtual std::optional<PrefValue> get(std::string_view key) const = 0;
    // Every key with its value, in key order.
    virtual std::map<std::string, PrefValue, std::less<>> all() const = 0;
};

}  // namespace velmoro::engine
