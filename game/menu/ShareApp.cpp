// ShareApp: the share sheet through the Android bridge, and the one-time share reward.
#include "game/menu/ShareApp.h"

#include <cstdint>

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/menu/MainMenu.h"
#include "game/platform_settings.h"
#include "game/progress/coins.h"
#include "game/progress/pref_keys.h"
#include "platform/android_bridge.h"
#include "platform/platform_services.h"

namespace velmoro {

namespace {

// Shares a text message through Android's Intent classes and pays a one-time coin reward. A tap on
// the button runs ShareText, which checks that the target package is installed and then starts a
// routine. The routine opens the chooser, waits for `isFocus` and updates the preferences.
// `isProcessing` keeps a second share from starting meanwhile, and bridge errors are logged and
// treated as a share that did not open.
constexpr const char* kIntentClass = "android.content.Intent";
constexpr const char* kChooserTitle = "Share your high score";

// The bridge belongs to the platform services; callers only borrow the pointer and must handle
// null when those services are absent.
platform::AndroidBridge* android(engine::World& world) {
    auto* services = world.subsystem<platform::PlatformServices>();
    return services != nullptr ? &services->android() : nullptr;
}

}  // namespace

void ShareApp::describe(engine::ClassBuilder<ShareApp>& c) {
    c.field("shareButton", &ShareApp::shareButton)
        .field("isFocus", &ShareApp::isFocus)
        .field("isProcessing", &ShareApp::isProcessing)
        .field("packageName", &ShareApp::packageName);
    c.method("ShareText", &ShareApp::ShareText);
}

std::string ShareApp::subject() {
    return "Velmoro";
}

std::string ShareApp::message() {
    return "I challenge you to finish all levels before me. Download the app Right now!.\n\n" +
           storeDetailsUrl(kAppPackageId);
}

void ShareApp::start() {
    // Bound by name, so the string must match the one registered in describe.
    if (shareButton) shareButton->onClick.add(*this, "ShareText");
}

void ShareApp::onApplicationFocus(bool hasFocus) {
    isFocus = hasFocus;
}

void ShareApp::ShareText() {
    if (isProcessing) return;
    if (!CheckIfAppInstalled()) return;
    startRoutine(ShareTextInAnroid());
}

bool ShareApp::CheckIfAppInstalled() {
    platform::AndroidBridge* bridge = android(world());
    if (bridge == nullptr) return false;
    try {
        const platform::JavaObjectPtr activity = bridge->currentActivity();
        const platform::JavaObjectPtr packages =
            activity->callObject("getPackageManager")->callObject("getInstalledPackages", {1});
        const int size = packages->callInt("size");
        for (int i = 0; i < size; ++i) {
            // The comparison is exact and case-sensitive, and the search ends at the first match.
            if (packages->callObject("get", {i})->getString("packageName") == packageName) {
                return true;
            }
        }
    } catch (const platform::AndroidBridgeError& e) {
        world().log().warning(std::string("ShareApp: cannot list the installed apps: ") + e.what());
    }
    // Reached when no package matches and also after a bridge error, so a failed listing counts as
    // not installed and ShareText stops there.
    return false;
}

bool ShareApp::launchShare(const std::string& shareSubject, const std::string& shareMessage) {
    platform::AndroidBridge* bridge = android(world());
    if (bridge == nullptr) return false;
    try {
        const std::shared_ptr<platform::JavaClass> intentClass = bridge->findClass(kIntentClass);
        const platform::JavaObjectPtr intent = intentClass->newObject();
        intent->call("setAction", {intentClass->getStaticString("ACTION_SEND")});
        intent->call("setType", {std::string("text/plain")});
        intent->call("putExtra", {intentClass->getStaticString("EXTRA_SUBJECT"), shareSubject});
        intent->call("putExtra", {intentClass->getStaticString("EXTRA_TEXT"), shareMessage});
        // Limits the intent to the same package that CheckIfAppInstalled looked for.
        intent->call("setPackage", {packageName});
        const platform::JavaObjectPtr activity = bridge->currentActivity();
        const platform::JavaObjectPtr chooser =
            intentClass->callStaticObject("createChooser", {intent, std::string(kChooserTitle)});
        activity->call("startActivity", {chooser});
        return true;
    } catch (const platform::AndroidBridgeError& e) {
        world().log().warning(std::string("ShareApp: the share did not open: ") + e.what());
        return false;
    }
}

engine::Routine ShareApp::ShareTextInAnroid() {
    const std::string shareSubject = subject();
    const std::string shareMessage = message();
    // Set before the launch, so another tap during the share returns early in ShareText. Both the
    // failure path and the normal one must clear it, or the button would stay dead.
    isProcessing = true;
    if (!launchShare(shareSubject, shareMessage)) {
        isProcessing = false;
        co_return;
    }
    // Suspends the routine, without blocking the game, until the flag kept by onApplicationFocus
    // is true.
    co_await engine::until([this] { return isFocus; });
    isProcessing = false;

    engine::PreferenceStore& prefs = world().prefs();
    // The flag makes this a single payment, and MainMenu::Start reads it too, so the badge stays
    // hidden at later menu starts even if no menu is live here.
    if (prefs.getInt(kShareKey) == 0) {
        prefs.setInt(kShareKey, 1);
        prefs.setInt(kCoinsKey, addCoins(prefs.getInt(kCoinsKey), kShareReward));
        if (MainMenu* menu = MainMenu::instance.get()) {
            if (menu->shareRewardCoin) menu->shareRewardCoin->setActive(false);
        }
    }
}

}  // namespace velmoro
