// `velmoro prefs`: its words, its output and its refusals.
#include "app/prefs_command.h"

#include <cfloat>
#include <charconv>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/prefs/memory_store.h"

namespace velmoro {
namespace {

using engine::MemoryPreferenceStore;
using engine::PrefValue;
using ::testing::HasSubstr;
using Values = std::map<std::string, PrefValue, std::less<>>;

// Runs the command against an in-memory store, with string streams in place of the terminal, and
// keeps the exit code and both texts. The tests read the codes as a contract: 0 for done, 1 for an
// absent key and 2 for a refusal. Where a command may write, they compare the store's whole
// contents afterwards, so a stray change shows as well as a missing one.
struct CommandResult {
    int code;
    std::string out;
    std::string err;
};

CommandResult run(engine::PreferenceStore& store, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = runPrefsCommand(store, args, out, err);
    return {code, out.str(), err.str()};
}

TEST(PrefsCommand, ListPrintsOneLineOfJsonWithTypesInKeyOrder) {
    // The keys are given out of order and in mixed case. The expected order is by character code,
    // capitals first, so "XAIX" comes before "coins".
    MemoryPreferenceStore store(Values{{"coins", 250},
                                       {"XAIX", 0.1f},
                                       {"DISTANCE", 3.0f},
                                       {"SavedDate", std::string("12/23/2026 10:15:30")},
                                       {"odd", std::string("say \"hi\"\n\xff")}});
    const CommandResult result = run(store, {"list"});

    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_FALSE(result.out.empty());
    // The first newline is also the last character, so the output is one line and the newline
    // inside "odd" was escaped. The check for empty output must come first: for an empty text both
    // sides would be npos and this would pass.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1);
    // The float as its shortest text, and a whole float still written as a float.
    EXPECT_THAT(result.out, HasSubstr(R"("XAIX":{"type":"float","value":0.1})"));
    // Checked in the raw text because the parsed JSON numbers 3 and 3.0 compare equal.
    EXPECT_THAT(result.out, HasSubstr(R"("DISTANCE":{"type":"float","value":3.0})"));
    // ordered_json keeps the keys as they were written; the plain json type sorts them and would
    // hide a wrong order.
    const auto parsed = nlohmann::ordered_json::parse(result.out);
    std::vector<std::string> keys;
    for (const auto& [key, entry] : parsed.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"DISTANCE", "SavedDate", "XAIX", "coins", "odd"}));
    EXPECT_EQ(parsed["coins"], (nlohmann::json{{"type", "int"}, {"value", 250}}));
    EXPECT_EQ(parsed["SavedDate"]["type"], "string");
    EXPECT_EQ(parsed["SavedDate"]["value"], "12/23/2026 10:15:30");
    // A byte that is not UTF-8 cannot be JSON; it is replaced, the rest kept.
    EXPECT_EQ(parsed["odd"]["value"], "say \"hi\"\n\xef\xbf\xbd");

    MemoryPreferenceStore empty;
    EXPECT_EQ(run(empty, {"list"}).out, "{}\n");
}

TEST(PrefsCommand, GetPrintsTheValueAloneAndFloatsReadBackExactly) {
    // Covers a fraction with no exact decimal form, the largest finite float, the smallest
    // subnormal one, a large negative whole number and a small value.
    const float floats[] = {0.1f, 1.0f / 3.0f, FLT_MAX, FLT_TRUE_MIN, -16777216.0f, 2.5e-7f};
    for (const float value : floats) {
        SCOPED_TRACE(value);
        MemoryPreferenceStore store;
        store.setFloat("k", value);
        const CommandResult result = run(store, {"get", "k"});
        ASSERT_EQ(result.code, 0);
        // Exactly one character is cut off below, so it has to be the newline and not part of the
        // number.
        ASSERT_EQ(result.out.back(), '\n');
        const std::string text = result.out.substr(0, result.out.size() - 1);
        float readBack = 0.0f;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), readBack);
        // Parsing must use up the whole text; a unit, a quote or a second newline after the number
        // would stop it early.
        EXPECT_EQ(parsed.ptr, text.data() + text.size());
        // Exact equality on purpose: a value printed with too few digits would read back as a
        // neighbouring float.
        EXPECT_EQ(readBack, value) << text;
    }

    MemoryPreferenceStore store(Values{{"coins", -12}, {"CAM", std::string("two words")}});
    EXPECT_EQ(run(store, {"get", "coins"}).out, "-12\n");
    EXPECT_EQ(run(store, {"get", "CAM"}).out, "two words\n");
}

TEST(PrefsCommand, SetStoresEachTypeAndDeleteRemoves) {
    // Starts as a string, so the set below has to replace the type along with the value.
    MemoryPreferenceStore store(Values{{"coins", std::string("replaced by an int")}});
    // The lowest 32-bit value, which a parser that reads the digits first and negates afterwards
    // would overflow on.
    EXPECT_EQ(run(store, {"set", "coins", "int", "-2147483648"}).code, 0);
    EXPECT_EQ(run(store, {"set", "XAIX", "float", "1e-3"}).code, 0);
    // The named type decides, not the look of the text: "12" stays a string.
    EXPECT_EQ(run(store, {"set", "CAM", "string", "12"}).code, 0);
    EXPECT_EQ(run(store, {"set", "empty", "string", ""}).code, 0);
    // Set and then deleted, so the key must be missing from the final contents.
    EXPECT_EQ(run(store, {"set", "gone", "int", "1"}).code, 0);
    EXPECT_EQ(run(store, {"delete", "gone"}).code, 0);

    EXPECT_EQ(store.all(), (Values{{"CAM", std::string("12")},
                                   {"XAIX", 1e-3f},
                                   {"coins", INT32_MIN},
                                   {"empty", std::string()}}));
}

TEST(PrefsCommand, AnAbsentKeyIsExitOneWithNothingPrinted) {
    MemoryPreferenceStore store;
    for (const char* verb : {"get", "delete"}) {
        SCOPED_TRACE(verb);
        // An absent key is an answer rather than a misuse: a script can tell it from a refusal by
        // the code alone, and from an empty string value, which is a key that exists.
        const CommandResult result = run(store, {verb, "coins"});
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
    }
}

TEST(PrefsCommand, RefusesWhatItCannotDoAndChangesNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The rows go from wrong word counts to an unknown type to values that do not fit. 2147483648
    // is one above the largest 32-bit int, and 1e39 is beyond the largest float, about 3.4e38.
    // "12x", "0.5f" and " 5" show that the whole text must be the number, with nothing before or
    // after it.
    const Case cases[] = {
        {{}, "usage"},
        {{"frobnicate"}, "usage"},
        {{"list", "coins"}, "usage"},
        {{"get"}, "usage"},
        {{"get", "coins", "extra"}, "usage"},
        {{"set", "coins", "int"}, "usage"},
        {{"delete"}, "usage"},
        {{"set", "coins", "bool", "1"}, "unknown type 'bool'"},
        {{"set", "coins", "int", "12x"}, "'12x' is not a whole 32-bit number"},
        {{"set", "coins", "int", "1.5"}, "not a whole 32-bit number"},
        {{"set", "coins", "int", "2147483648"}, "not a whole 32-bit number"},
        {{"set", "coins", "int", ""}, "not a whole 32-bit number"},
        {{"set", "coins", "int", " 5"}, "not a whole 32-bit number"},
        {{"set", "XAIX", "float", "nan"}, "'nan' is not a finite number"},
        {{"set", "XAIX", "float", "inf"}, "not a finite number"},
        {{"set", "XAIX", "float", "1e39"}, "not a finite number"},
        {{"set", "XAIX", "float", "0.5f"}, "not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // A new store for each case, already holding "coins". A refused set that had stored the 12
        // of "12x", or a delete that guessed its key, would show in the comparison at the end.
        MemoryPreferenceStore store(Values{{"coins", 5}});
        const CommandResult result = run(store, c.args);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_THAT(result.err, HasSubstr(c.message));
        // The refusal is a single line, even for the usage text.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
        EXPECT_EQ(store.all(), (Values{{"coins", 5}}));
    }
}

}  // namespace
}  // namespace velmoro
