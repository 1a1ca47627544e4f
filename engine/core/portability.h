// The few C++20 pieces that the browser build's standard library (LLVM libc++ 13) lacks, filled
// in so that the same code builds there and on the desktop: coroutines, std::bit_cast, and
// reading floating-point numbers from text.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
// libc++ 13 still keeps coroutines in std::experimental; clang 14 finds them in std as well.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#if __has_include(<bit>)
#include <bit>
#endif
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
             is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

namespace velmoro::engine {

// std::from_chars for float and double with strtod's reading under std::from_chars's rules: no
// leading space, no '+', no "0x" prefix (a hex number reads as its leading 0), and a value out
// of range is reported as such and leaves `value` as it was.
template <class Float>
    requires std::is_floating_point_v<Float>
std::from_chars_result fromCharsByStrtod(const char* first, const char* last, Float& value) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (first == last || *first == '+' || isSpace(*first)) return {first, std::errc::invalid_argument};
    std::string text(first, last);  // strtod needs the end marked
    const std::size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X')) {
        text.resize(digits + 1);
    }
    if (text.size() > digits && isSpace(text[digits])) return {first, std::errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    Float parsed{};
    if constexpr (std::is_same_v<Float, float>) {
        parsed = std::strtof(text.c_str(), &end);
    } else if constexpr (std::is_same_v<Float, double>) {
        parsed = std::strtod(text.c_str(), &end);
    } else {
        parsed = std::strtold(text.c_str(), &end);
    }
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

// Reads a number as std::from_chars does; floating-point numbers go through strtod where the
// standard library cannot read them itself.
template <class T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
#if !defined(__cpp_lib_to_chars)
    if constexpr (std::is_floating_point_v<T>) {
        return fromCharsByStrtod(first, last, value);
    } else {
        return std::from_chars(first, last, value);
    }
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace velmoro::engine
