// NamedEnumCodec: scene data writes the widgets' enumerations by name ("middle-center"),
// which reads better than a number and fails clearly on a typo.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/core/field_codecs.h"

namespace velmoro::engine {

template <class E>
struct EnumName {
    E value;
    std::string_view name;
};

// Names: a function returning the enumeration's names, each value once.
template <class E, std::span<const EnumName<E>> (*Names)()>
struct NamedEnumCodec : PlainCodec<E> {
    static void load(E& out, const DataValue& v, LoadContext& ctx) {
        for (const EnumName<E>& n : Names()) {
            if (v.isString() && v.asString() == n.name) {
                out = n.value;
                return;
            }
        }
        std::string known;
        for (const EnumName<E>& n : Names())
            known += (known.empty() ? "\"" : ", \"") + std::string(n.name) + "\"";
        const std::string found =
            v.isString() ? "\"" + v.asString() + "\"" : std::string(v.kindName());
        ctx.fail("expected one of " + known + ", found " + found);
    }
    static DataValue dump(const E& e) {
        for (const EnumName<E>& n : Names()) {
            if (n.value == e) return std::string(n.name);
        }
        return static_cast<int>(e);
    }
};

}  // namespace velmoro::engine
