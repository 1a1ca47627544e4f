// The preference store's type rules, run against every backend.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/prefs/memory_store.h"
#include "engine/prefs/sqlite_store.h"
#include "tests/engine/prefs/temp_dir.h"

namespace velmoro::engine {
namespace {

using Values = std::map<std::string, PrefValue, std::less<>>;

// A backend offers store() and afterWrites(). The typed tests write through the first, call the
// second, and then read through store() again, so one test body serves each way of keeping the
// values.
class MemoryBackend {
  public:
    PreferenceStore& store() { return store_; }
    void afterWrites() {}

  private:
    MemoryPreferenceStore store_;
};

// Keeps its database in a temp dir of its own, so two instances never share a file. Reads here go
// to the same store object that took the writes.
class SqliteBackend {
  public:
    PreferenceStore& store() { return *store_; }
    // Not virtual: the derived backend hides it, which works because the tests hold a backend by
    // its concrete type.
    void afterWrites() {}

  protected:
    std::unique_ptr<SqlitePreferenceStore> open() {
        auto opened = SqlitePreferenceStore::open(dir_ / "prefs.db");
        // The message is evaluated only when the check fails, which is when the notice is set, so
        // the dereference never meets an empty optional.
        EXPECT_FALSE(opened.notice) << *opened.notice;
        return std::move(opened.store);
    }

    // Has to be declared before store_: open() uses it while store_ is being initialised, and in
    // the reverse order of destruction the store closes before its directory is removed.
    TempDir dir_;
    std::unique_ptr<SqlitePreferenceStore> store_ = open();
};

// Reads the same checks back from the file after a reopen, not from the cache that wrote it.
class SqliteReopenedBackend : public SqliteBackend {
  public:
    void afterWrites() {
        // Closes the first store before the next one opens. Assigning directly would run open()
        // while the old connection was still there, and the values might then not come from a
        // cleanly closed file.
        store_.reset();
        store_ = open();
    }
};

struct BackendNames {
    template <class Backend>
    static std::string GetName(int) {
        // is_same_v compares exact types, so the reopened backend does not count as SqliteBackend
        // although it derives from it, and falls through to the last name.
        if (std::is_same_v<Backend, MemoryBackend>) return "Memory";
        if (std::is_same_v<Backend, SqliteBackend>) return "Sqlite";
        return "SqliteReopened";
    }
};

// GoogleTest builds a new fixture for each test, and with it a new, empty backend.
template <class Backend>
class PreferenceStoreRules : public ::testing::Test {
  protected:
    Backend backend_;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend, SqliteReopenedBackend>;
TYPED_TEST_SUITE(PreferenceStoreRules, Backends, BackendNames);

struct Case {
    const char* what;
    std::function<void(PreferenceStore&)> write;
    // Holds nullopt if the key should be absent. The type of the initialiser picks the
    // alternative: 3.0f expects a float and 3 an int, and the two do not compare equal.
    std::optional<PrefValue> expected;  // of key "k" afterwards
};

// Each entry writes through the interface only, so the table fits any backend. Expected strings
// are spelled std::string, with an explicit length where they contain a NUL that would otherwise
// end them early.
const Case kCases[] = {
    {"absent key", [](PreferenceStore&) {}, std::nullopt},
    {"int", [](PreferenceStore& s) { s.setInt("k", 250); }, 250},
    {"lowest int", [](PreferenceStore& s) { s.setInt("k", INT32_MIN); }, INT32_MIN},
    {"highest int", [](PreferenceStore& s) { s.setInt("k", INT32_MAX); }, INT32_MAX},
    {"float without a short binary form", [](PreferenceStore& s) { s.setFloat("k", 0.1f); }, 0.1f},
    {"largest float", [](PreferenceStore& s) { s.setFloat("k", FLT_MAX); }, FLT_MAX},
    {"smallest subnormal float", [](PreferenceStore& s) { s.setFloat("k", FLT_TRUE_MIN); },
     FLT_TRUE_MIN},
    {"infinite float",
     [](PreferenceStore& s) { s.setFloat("k", -std::numeric_limits<float>::infinity()); },
     -std::numeric_limits<float>::infinity()},
    {"whole float stays a float", [](PreferenceStore& s) { s.setFloat("k", 3.0f); }, 3.0f},
    {"string", [](PreferenceStore& s) { s.setString("k", "12/23/2026 10:15:30"); },
     std::string("12/23/2026 10:15:30")},
    {"empty string is a value, not an absence", [](PreferenceStore& s) { s.setString("k", ""); },
     std::string()},
    {"string with a NUL and bytes that are not UTF-8",
     [](PreferenceStore& s) { s.setString("k", std::string_view("a\0b\xff\xfe", 5)); },
     std::string("a\0b\xff\xfe", 5)},
    {"int then string: the string replaces it",
     [](PreferenceStore& s) {
         s.setInt("k", 5);
         s.setString("k", "five");
     },
     std::string("five")},
    {"string then float",
     [](PreferenceStore& s) {
         s.setString("k", "five");
         s.setFloat("k", 5.5f);
     },
     5.5f},
    {"float then int of the same number",
     [](PreferenceStore& s) {
         // The two values are equal as numbers, so a store that skips unchanged values has to
         // compare the type as well, or the key would stay a float.
         s.setFloat("k", 7.0f);
         s.setInt("k", 7);
     },
     7},
    {"deleted",
     [](PreferenceStore& s) {
         s.setInt("k", 1);
         s.deleteKey("k");
     },
     std::nullopt},
    {"deleted, then set as another type",
     [](PreferenceStore& s) {
         // The deletion must leave no trace of the old type that could affect the string set
         // afterwards.
         s.setInt("k", 1);
         s.deleteKey("k");
         s.setString("k", "back");
     },
     std::string("back")},
    {"deleting an absent key", [](PreferenceStore& s) { s.deleteKey("k"); }, std::nullopt},
    {"other keys do not touch it",
     [](PreferenceStore& s) {
         // "K" differs only in case and "k2" only by a suffix, so this fails if keys are matched
         // without regard to case or by prefix.
         s.setInt("k", 3);
         s.setInt("K", 4);
         s.deleteKey("k2");
     },
     3},
};

TYPED_TEST(PreferenceStoreRules, EachReadGivesTheValueOnlyForItsOwnType) {
    // None of the three defaults occurs as an expected value in the table, so a getter that
    // returns its default cannot be mistaken for one that found the entry.
    constexpr std::int32_t kIntDefault = -7;
    constexpr float kFloatDefault = 2.5f;
    const std::string kStringDefault = "default";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new backend for each case, because all of them use the key "k" and would otherwise see
        // what the case before left there.
        TypeParam backend;
        c.write(backend.store());
        backend.afterWrites();
        // Fetched again after afterWrites(), which may have destroyed the store that was written
        // to; a reference taken earlier would dangle.
        const PreferenceStore& store = backend.store();
        const std::optional<PrefValue>& expected = c.expected;
        // At most one of these pointers is non-null. For the int 250, getInt must give 250, while
        // getFloat must give 2.5 and getString "default", with no conversion between types.
        const auto* asInt = expected ? std::get_if<std::int32_t>(&*expected) : nullptr;
        const auto* asFloat = expected ? std::get_if<float>(&*expected) : nullptr;
        const auto* asString = expected ? std::get_if<std::string>(&*expected) : nullptr;

        EXPECT_EQ(store.get("k"), expected);
        EXPECT_EQ(store.hasKey("k"), expected.has_value());
        EXPECT_EQ(store.getInt("k", kIntDefault), asInt ? *asInt : kIntDefault);
        EXPECT_EQ(store.getFloat("k", kFloatDefault), asFloat ? *asFloat : kFloatDefault);
        EXPECT_EQ(store.getString("k", kStringDefault), asString ? *asString : kStringDefault);
        const Values all = store.all();
        const auto found = all.find("k");
        EXPECT_EQ(found == all.end() ? std::nullopt : std::optional(found->second), expected);
    }
}

TYPED_TEST(PreferenceStoreRules, AllHoldsEveryKeyWithItsLatestValue) {
    PreferenceStore& store = this->backend_.store();
    store.setInt("level10", 41);
    store.setInt("level2", 30);
    store.setString("coins", "not a number");
    store.setInt("coins", 1200);
    store.setFloat("XAIX", 0.25f);
    store.setString("CAM", "1");
    store.setInt("gone", 1);
    store.deleteKey("gone");
    this->backend_.afterWrites();

    // "coins" appears once, as the int that replaced its string, and "gone" does not appear at
    // all.
    const Values expected{{"CAM", std::string("1")},
                          {"XAIX", 0.25f},
                          {"coins", 1200},
                          {"level10", 41},
                          {"level2", 30}};
    EXPECT_EQ(this->backend_.store().all(), expected);
}

TYPED_TEST(PreferenceStoreRules, NaNStaysAFloat) {
    // Kept out of the table because NaN is unequal to itself, so its equality checks could not
    // pass. SQLite also turns a NaN bound as a double into NULL, which makes this value a special
    // one for a file.
    this->backend_.store().setFloat("k", std::numeric_limits<float>::quiet_NaN());
    this->backend_.afterWrites();
    const std::optional<PrefValue> stored = this->backend_.store().get("k");
    // Has to stop the test on failure, since std::get below would throw on an empty optional's
    // missing value or on another type.
    ASSERT_TRUE(stored && std::holds_alternative<float>(*stored));
    EXPECT_TRUE(std::isnan(std::get<float>(*stored)));
    EXPECT_EQ(this->backend_.store().getInt("k", 9), 9);
}

}  // namespace
}  // namespace velmoro::engine
