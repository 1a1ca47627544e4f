// The browser build's number reader must read text exactly as the desktop's std::from_chars.
#include "engine/core/portability.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace velmoro::engine {
namespace {

template <class Float>
void expectSameAsStandard(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    Float expected = Float(-7);
    Float actual = Float(-7);
    const auto want = std::from_chars(first, last, expected);
    const auto got = fromCharsByStrtod(first, last, actual);
    EXPECT_EQ(got.ec, want.ec) << '"' << text << '"';
    EXPECT_EQ(got.ptr - first, want.ptr - first) << '"' << text << '"';
    if (expected != expected) {
        EXPECT_NE(actual, actual) << '"' << text << '"';  // both NaN
    } else {
        EXPECT_EQ(actual, expected) << '"' << text << '"';
    }
}

TEST(FromCharsByStrtod, ReadsAsTheStandardLibraryDoes) {
    const char* cases[] = {
        "1.5", "-2", ".5", "5.", "1e3", "-1.25E-2",  // plain numbers
        "1.5abc", "1e", "1e+", "2.5 ",              // stops where the number ends
        "", "-", "+1", " 1", "\t1", "- 1", "abc",    // no number
        "0x10", "-0x1p3",                            // hex: only the leading 0 is read
        "1e400", "-1e400",                           // out of range: value left as it was
        "inf", "-infinity", "nan",                   // the special values
    };
    for (const char* text : cases) {
        expectSameAsStandard<double>(text);
        expectSameAsStandard<float>(text);
    }
    expectSameAsStandard<float>("1e39");  // beyond float, within double
}

}  // namespace
}  // namespace velmoro::engine
