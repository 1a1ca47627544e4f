// The simulated Android framework: the share flow through it, the installed packages, and the
// errors a real bridge raises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/platform_fixture.h"

namespace velmoro::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::PlatformFixture;

// The share launch, call for call as the share button makes it.
void share(AndroidBridge& bridge, const std::string& package) {
    // The class object gives the constants and static methods, and also creates the instance that
    // the following calls fill in.
    const auto intentClass = bridge.findClass("android.content.Intent");
    const auto intent = intentClass->newObject();
    intent->callObject("setAction", {intentClass->getStaticString("ACTION_SEND")});
    // Arguments carry their Java types, and a method is found by its name together with them. That
    // is why the text is passed as a std::string.
    intent->callObject("setType", {std::string("text/plain")});
    // The two extras are told apart by their keys. They become the subject and the message of the
    // sheet.
    intent->callObject("putExtra",
                       {intentClass->getStaticString("EXTRA_SUBJECT"), std::string("Velmoro")});
    intent->callObject(
        "putExtra", {intentClass->getStaticString("EXTRA_TEXT"), std::string("Beat me!\n\nlink")});
    // Names the app that receives the share. If it is not installed, starting the activity fails
    // and no sheet appears.
    intent->callObject("setPackage", {package});
    const auto activity = bridge.currentActivity();
    const auto chooser = intentClass->callStaticObject(
        "createChooser", {intent, std::string("Share your high score")});
    // Nothing shows until this call. It starts the chooser, which wraps the intent and carries the
    // sheet's title, not the intent itself.
    activity->call("startActivity", {chooser});
}

// Sending and cancelling give the focus back in the same way; only sending writes the "sent" entry
// to the log.
TEST(SimAndroidBridgeTest, AShareShowsTheSheetWhichHoldsTheFocusUntilDone) {
    for (const bool isSent : {true, false}) {
        PlatformFixture f;
        share(f.services->android(), "com.whatsapp");
        // A copy of the layout's sheet, so it can still be read whatever the device does next.
        const auto sheet = f.device->layout().shareSheet;
        // Leaves the test if there is no sheet, since the lines below read through the optional.
        ASSERT_TRUE(sheet.has_value());
        EXPECT_EQ(sheet->title, "Share your high score");
        EXPECT_EQ(sheet->subject, "Velmoro");
        EXPECT_EQ(sheet->message, "Beat me!\n\nlink");
        EXPECT_EQ(sheet->targetPackage, "com.whatsapp");
        f.frames(1);
        EXPECT_FALSE(f.world.hasFocus());
        EXPECT_TRUE(f.device->finishShare(isSent));
        f.frames(1);
        EXPECT_THAT(f.focus->changes, ElementsAre(false, true));
        EXPECT_EQ(f.hasLogged("share: sent to com.whatsapp"), isSent);
        // The first call took the sheet down, so a second one finds nothing to finish and reports
        // false.
        EXPECT_FALSE(f.device->finishShare(isSent));
    }
}

// The list is reached through the same chain of Java calls that a game would make on a phone:
// activity, package manager, packages.
TEST(SimAndroidBridgeTest, ListsTheInstalledPackages) {
    SimulatorConfig config;
    // Replaces the default apps and does not add to them: the size below must be exactly 2, with
    // the entries in this order.
    config.installedApps = {"com.android.chrome", "org.example.chat"};
    PlatformFixture f(config);
    const auto list = f.services->android()
                          .currentActivity()
                          ->callObject("getPackageManager")
                          ->callObject("getInstalledPackages", {1});
    ASSERT_EQ(list->callInt("size"), 2);
    EXPECT_EQ(list->callObject("get", {1})->getString("packageName"), "org.example.chat");
    // The default phone has the share target.
    PlatformFixture defaults;
    const auto all = defaults.services->android()
                         .currentActivity()
                         ->callObject("getPackageManager")
                         ->callObject("getInstalledPackages", {1});
    std::vector<std::string> names;
    for (int i = 0; i < all->callInt("size"); ++i) {
        names.push_back(all->callObject("get", {i})->getString("packageName"));
    }
    EXPECT_THAT(names, ::testing::Contains("com.whatsapp"));
}

// Each row makes one bad call and gives a part of the expected message. The calls are only stored
// in the table; they run in the loop further down, so the objects they refer to are created first.
TEST(SimAndroidBridgeTest, RaisesTheJavaErrorForWhatItDoesNotHave) {
    PlatformFixture f;
    AndroidBridge& bridge = f.services->android();
    const auto intentClass = bridge.findClass("android.content.Intent");
    const auto intent = intentClass->newObject();
    // Fetched once, outside the rows, so that a row can fail only at the call it is about. The
    // default phone has three packages, hence "Size: 3" in the index error.
    const auto list = bridge.currentActivity()
                          ->callObject("getPackageManager")
                          ->callObject("getInstalledPackages", {1});
    const std::pair<std::function<void()>, const char*> rows[] = {
        {[&] { bridge.findClass("android.content.Intant"); },
         "ClassNotFoundException: android.content.Intant"},
        {[&] { intentClass->getStaticString("ACTION_SENDD"); }, "NoSuchFieldError"},
        {[&] { intent->callObject("setActon", {std::string("x")}); },
         "android.content.Intent has no such method setActon(String)"},
        // the name is there, the arguments are not its own
        {[&] {
             intent->callObject("putExtra", {std::string("k"), 3});
         },
         "android.content.Intent has no method putExtra(String, int)"},
        {[&] { intent->callInt("setType", {std::string("text/plain")}); },
         "returns an object, not int"},
        {[&] { list->callObject("size"); }, "returns int, not an object"},
        {[&] { list->callObject("get", {99}); }, "IndexOutOfBoundsException: Index: 99, Size: 3"},
        {[&] { list->callObject("get", {0})->getString("packageNam"); }, "NoSuchFieldError"},
        {[&] { intent->getString("packageName"); }, "NoSuchFieldError"},
        {[&] { bridge.findClass("android.content.pm.PackageManager")->newObject(); },
         "has no constructor without arguments"},
        {[&] {
             // A null intent and an object of the wrong class are different errors. This row
             // passes null; the next one passes the package list, a real object that is not an
             // intent.
             intentClass->callStaticObject("createChooser", {JavaObjectPtr{}, std::string("t")});
         },
         "NullPointerException"},
        {[&] {
             intentClass->callStaticObject("createChooser", {list, std::string("t")});
         },
         "ClassCastException"},
        {[&] { share(bridge, "org.not.installed"); },
         "ActivityNotFoundException: No Activity found to handle Intent"},
        {[&] { bridge.currentActivity()->call("startActivity", {intentClass->newObject()}); },
         "ActivityNotFoundException"},
    };
    for (const auto& [call, message] : rows) {
        try {
            call();
            // Reached only when the call raised nothing, so a row that stops failing is reported
            // with the message it should have given.
            ADD_FAILURE() << "no error, expected: " << message;
        } catch (const AndroidBridgeError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message));
        }
    }
    // Two of the rows try to start an activity. A failed start must leave no sheet behind.
    EXPECT_FALSE(f.device->isShareSheetShown());
}

}  // namespace
}  // namespace velmoro::platform
