// The names of the preference value types, as the store file and the prefs command spell them.
#include "engine/prefs/preference_store.h"

namespace velmoro::engine {

PrefType prefTypeOf(const PrefValue& value) {
    struct TypeOf {
        PrefType operator()(std::int32_t) const { return PrefType::Int; }
        PrefType operator()(float) const { return PrefType::Float; }
        PrefType operator()(const std::string&) const { return PrefType::String; }
    };
    return std::visit(TypeOf{}, value);
}

std::string_view prefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    return "unknown";
}

}  // namespace velmoro::engine
