// The in-memory preference store: one ordered map of typed values.
#include "engine/prefs/memory_store.h"

namespace velmoro::engine {
namespace {

// The typed getters share this lookup, which gives null both for an absent key and for one of
// another type. Nothing is converted: a key holding the int 3 read with getFloat yields the
// caller's default, not 3.0.
template <class T>
const T* findAs(const MemoryPreferenceStore& store, std::string_view key) {
    const PrefValue* value = store.find(key);
    return value == nullptr ? nullptr : std::get_if<T>(value);
}

}  // namespace

std::int32_t MemoryPreferenceStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    const auto* value = findAs<std::int32_t>(*this, key);
    return value == nullptr ? defaultValue : *value;
}

float MemoryPreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    const auto* value = findAs<float>(*this, key);
    return value == nullptr ? defaultValue : *value;
}

std::string MemoryPreferenceStore::getString(std::string_view key,
                                             std::string_view defaultValue) const {
    const auto* value = findAs<std::string>(*this, key);
    return value == nullptr ? std::string(defaultValue) : *value;
}

// True whatever the type, so a typed getter may still return its default for this key.
bool MemoryPreferenceStore::hasKey(std::string_view key) const {
    return find(key) != nullptr;
}

void MemoryPreferenceStore::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

// Returns a copy, which later changes to the store don't affect, unlike the pointer from find.
std::optional<PrefValue> MemoryPreferenceStore::get(std::string_view key) const {
    const PrefValue* value = find(key);
    if (value == nullptr) return std::nullopt;
    return *value;
}

// The map's std::less<> compares a string_view directly, so no lookup builds a std::string.
const PrefValue* MemoryPreferenceStore::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// The result tells SqlitePreferenceStore whether the key needs writing. Variants of different
// types are unequal, so the float 1.0 over the int 1 is a change.
bool MemoryPreferenceStore::put(std::string_view key, PrefValue value) {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        return true;
    }
    // A float NaN never equals itself, so storing one always counts as a change.
    if (it->second == value) return false;
    // Replaces the value and its type together; the key stays in place.
    it->second = std::move(value);
    return true;
}

}  // namespace velmoro::engine
