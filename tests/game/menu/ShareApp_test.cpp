// ShareApp: the share sheet through the simulated Android bridge, the reward on the player's
// return (once per installation), a second tap while sharing, and a missing target app.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "game/menu/ShareApp.h"
#include "game/progress/pref_keys.h"
#include "tests/game/menu/menu_fixture.h"

namespace velmoro {
namespace {

using testing::MenuWorld;

// Drives the share button from tap to reward with a simulated phone standing in for Android.
// ShareWorld chooses which apps are installed, opens the menu and puts a button with a ShareApp
// beside it. A tap goes through the button to the device, which shows a share sheet, and
// finishShare() brings the player back. The tests let a few frames pass after each of these steps
// before they look at the result. Coins and the paid mark are read from the preferences, the
// sheets from the device log.
class ShareWorld : public MenuWorld {
  public:
    explicit ShareWorld(std::vector<std::string> installed = platform::defaultInstalledApps())
        : MenuWorld(3, [&] {
              // The base class needs the finished configuration before this constructor's body
              // runs, so a lambda called on the spot builds it.
              platform::SimulatorConfig config;
              config.installedApps = std::move(installed);
              return config;
          }()) {}

    // Opens the menu with a share button beside it.
    void openWithShareButton() {
        open();
        engine::SceneObject& object = world.createObject("Share");
        button = &object.addComponent<engine::Button>();
        share = &object.addComponent<ShareApp>();
        // Set before the frame below, in which the component starts and binds itself to this
        // button.
        share->shareButton = button;
        frames(1);
    }
    // Counts sheets from the device log, so those already closed are included, which
    // isShareSheetShown() cannot tell.
    int sheetsShown() const {
        const auto& log = device->log();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& e) {
            return e.starts_with("screen: share sheet shown for com.whatsapp");
        }));
    }

    // Both point into the world's objects, own nothing and stay null until openWithShareButton()
    // has run.
    engine::Button* button = nullptr;
    ShareApp* share = nullptr;
};

TEST(ShareAppTest, TheMessageCarriesTheStoreLink) {
    EXPECT_EQ(ShareApp::subject(), "Velmoro");
    EXPECT_EQ(ShareApp::message(),
              "I challenge you to finish all levels before me. Download the app Right now!.\n\n"
              "https://play.google.com/store/apps/details?id=com.velmoro.carparking");
}

TEST(ShareAppTest, TheFirstShareIsPaidOnReturnWhetherSentOrNot) {
    for (const bool isSent : {true, false}) {
        ShareWorld w;
        w.prefs.setInt(kCoinsKey, 40);
        w.openWithShareButton();
        EXPECT_EQ(w.button->onClick.bindings().size(), 1u);

        w.button->onClick.invoke();
        w.frames(2);
        ASSERT_TRUE(w.device->isShareSheetShown());
        EXPECT_TRUE(w.share->isProcessing);
        EXPECT_EQ(w.prefs.getInt(kCoinsKey), 40) << "nothing before the player is back";

        w.device->finishShare(isSent);
        w.frames(3);
        EXPECT_FALSE(w.share->isProcessing);
        // 40 + 500 in both runs: coming back is what pays, not whether the message was sent.
        EXPECT_EQ(w.prefs.getInt(kCoinsKey), 540) << isSent;
        EXPECT_EQ(w.prefs.getInt(kShareKey), 1);
        EXPECT_FALSE(w.isShown("ShareCoin"));
        if (isSent) {
            EXPECT_TRUE(w.hasDeviceLog("share: sent to com.whatsapp: " + ShareApp::message()));
        }

        // Later shares open the sheet again and pay nothing.
        w.button->onClick.invoke();
        w.frames(2);
        ASSERT_TRUE(w.device->isShareSheetShown());
        w.device->finishShare(true);
        w.frames(3);
        EXPECT_EQ(w.prefs.getInt(kCoinsKey), 540);
        // The second sheet shows that the later share really opened, so the unchanged coins mean
        // an unpaid share and not an ignored tap.
        EXPECT_EQ(w.sheetsShown(), 2);
    }
}

TEST(ShareAppTest, ASecondTapWhileSharingStartsNothing) {
    ShareWorld w;
    w.openWithShareButton();
    w.button->onClick.invoke();
    // Comes before any frame has passed, so the first tap must block it at once. The direct
    // ShareText() call below covers the time when the sheet is already up.
    w.button->onClick.invoke();
    w.frames(2);
    w.share->ShareText();
    w.frames(2);
    EXPECT_EQ(w.sheetsShown(), 1);
    EXPECT_FALSE(w.hasDeviceLog("a share sheet is already on screen"));
    w.device->finishShare(true);
    w.frames(3);
    // One reward of 500 from an empty purse, although sharing was asked for three times.
    EXPECT_EQ(w.prefs.getInt(kCoinsKey), 500);
}

TEST(ShareAppTest, WithoutTheTargetAppATapDoesNothing) {
    // Only a browser is installed, so the app that the share is meant for is missing.
    ShareWorld w({"com.android.chrome"});
    w.openWithShareButton();
    const auto before = w.prefs.all();
    w.button->onClick.invoke();
    w.frames(3);
    EXPECT_FALSE(w.share->isProcessing);
    EXPECT_FALSE(w.device->isShareSheetShown());
    // The share must stop before it asks Android to start anything, and isProcessing must not stay
    // set, as that would block later taps.
    EXPECT_FALSE(w.hasDeviceLog("startActivity"));
    EXPECT_EQ(w.prefs.all(), before);
    EXPECT_TRUE(w.isShown("ShareCoin"));
}

}  // namespace
}  // namespace velmoro
