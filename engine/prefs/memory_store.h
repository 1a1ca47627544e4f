// MemoryPreferenceStore: preferences held in memory only, for tests and as the SQLite cache.
#pragma once

#include "engine/prefs/preference_store.h"

namespace velmoro::engine {

class MemoryPreferenceStore final : public PreferenceStore {
  public:
    MemoryPreferenceStore() = default;
    explicit MemoryPreferenceStore(std::map<std::string, PrefValue, std::less<>> values)
        : values_(std::move(values)) {}

    void setInt(std::string_view key, std::int32_t value) override { put(key, value); }
    void setFloat(std::string_view key, float value) override { put(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        put(key, std::string(value));
    }

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;

    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    // Nothing to write: the values are already where they live.
    void save() override {}

    std::optional<PrefValue> get(std::string_view key) const override;
    std::map<std::string, PrefValue, std::less<>> all() const override { return values_; }

    // The stored value without a copy, or null when absent; valid until the next change.
    const PrefValue* find(std::string_view key) const;
    // Stores the value; false when the key already held exactly this value and type.
    bool put(std::string_view key, PrefValue value);

  private:
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace velmoro::engine
