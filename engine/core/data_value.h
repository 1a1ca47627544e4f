// DataValue: a parsed scene-data value (null, bool, number, text, list or map) that the field
// readers work on, so that only the scene loader needs to know the file format.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmoro::engine {

class DataValue {
  public:
    using List = std::vector<DataValue>;
    // Keeps the order the keys were written in, for messages and dumps.
    using Map = std::vector<std::pair<std::string, DataValue>>;

    struct Number {
        double value = 0.0;
        bool isInteger = false;
    };

    DataValue() = default;
    DataValue(std::nullptr_t) {}      // NOLINT(google-explicit-constructor)
    DataValue(bool b) : value_(b) {}  // NOLINT(google-explicit-constructor)
    DataValue(int i) : value_(Number{static_cast<double>(i), true}) {}           // NOLINT
    DataValue(std::int64_t i) : value_(Number{static_cast<double>(i), true}) {}  // NOLINT
    DataValue(float f) : value_(Number{static_cast<double>(f), false}) {}        // NOLINT
    DataValue(double d) : value_(Number{d, false}) {}                            // NOLINT
    DataValue(std::string s) : value_(std::move(s)) {}                           // NOLINT
    DataValue(const char* s) : value_(std::string(s)) {}                         // NOLINT
    DataValue(List l) : value_(std::move(l)) {}                                  // NOLINT
    DataValue(Map m) : value_(std::move(m)) {}                                   // NOLINT

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    bool isNumber() const { return std::holds_alternative<Number>(value_); }
    bool isInteger() const { return isNumber() && std::get<Number>(value_).isInteger; }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isList() const { return std::holds_alternative<List>(value_); }
    bool isMap() const { return std::holds_alternative<Map>(value_); }

    bool asBool() const { return std::get<bool>(value_); }
    double asNumber() const { return std::get<Number>(value_).value; }
    const std::string& asString() const { return std::get<std::string>(value_); }
    const List& asList() const { return std::get<List>(value_); }
    const Map& asMap() const { return std::get<Map>(value_); }
    List& asList() { return std::get<List>(value_); }
    Map& asMap() { return std::get<Map>(value_); }

    // The value under key in a map, or null when absent or not a map.
    const DataValue* find(std::string_view key) const {
        if (!isMap()) return nullptr;
        for (const auto& [name, value] : asMap()) {
            if (name == key) return &value;
        }
        return nullptr;
    }

    // A short name of the kind of value, for messages ("a number", "a list", ...).
    std::string_view kindName() const {
        if (isNull()) return "null";
        if (isBool()) return "true or false";
        if (isInteger()) return "a whole number";
        if (isNumber()) return "a number";
        if (isString()) return "a text";
        if (isList()) return "a list";
        return "an object";
    }

  private:
    std::variant<std::monostate, bool, Number, std::string, List, Map> value_;
};

}  // namespace velmoro::engine
