// The game's settings for the outside world: its package id and the store pages it opens.
#pragma once

#include <string>
#include <string_view>

namespace velmoro {

// The app's own package id at the store.
inline constexpr std::string_view kAppPackageId = "com.velmoro.carparking";
// The maker's other games, zarnel and Tovrik.
inline constexpr std::string_view kZarnelPackageId = "com.velmoro.zarnel";
inline constexpr std::string_view kTovrikPackageId = "com.velmoro.tovrik";

// The store's page of the maker.
inline constexpr std::string_view kDeveloperPageUrl =
    "https://play.google.com/store/apps/developer?id=Velmoro+Games";

// The store's details page of a package ("rate us", the other games, the share message).
inline std::string storeDetailsUrl(std::string_view packageId) {
    return "https://play.google.com/store/apps/details?id=" + std::string(packageId);
}

}  // namespace velmoro
