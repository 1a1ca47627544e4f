// Store links: the argument vector handed to the desktop's handler, the addresses refused,
// and the headless opener that only records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop_url_opener.h"
#include "tests/platform/platform_fixture.h"

namespace velmoro::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::PlatformFixture;

struct FakeLauncher {
    std::vector<std::vector<std::string>> runs;
    bool canStart = true;

    // The lambda keeps a pointer to this object, so the fake must outlive the opener, which
    // declaring it first ensures. It also means that changing canStart later affects a launcher
    // already handed over.
    ProgramLauncher launcher() {
        return [this](const std::vector<std::string>& argv) {
            runs.push_back(argv);
            return canStart;
        };
    }
};

TEST(DesktopUrlOpenerTest, HandsTheAddressToXdgOpenAsOneArgument) {
    PlatformFixture f;
    FakeLauncher fake;
    DesktopUrlOpener opener(std::make_shared<DeviceSimulator>(DeviceSimulator::Settings{}),
                            f.world.log(), fake.launcher());
    // Characters a shell would act on stay inside the one argument.
    const std::string tricky = "https://play.example/store?id=a&b=$(reboot);c|d'e\"";
    opener.openUrl("https://play.google.com/store/apps/details?id=com.velmoro.carparking");
    opener.openUrl(tricky);
    // Matches the complete vectors: exactly two runs, each with the program name and one untouched
    // argument.
    EXPECT_THAT(fake.runs, ElementsAre(ElementsAre("xdg-open",
                                                   "https://play.google.com/store/apps/"
                                                   "details?id=com.velmoro.carparking"),
                                       ElementsAre("xdg-open", tricky)));
    EXPECT_EQ(opener.openedUrls().size(), 2u);

    fake.canStart = false;
    // A market address passes the check and reaches the launcher, so the logged message is about
    // the failed start and not a refusal.
    opener.openUrl("market://details?id=com.velmoro.zarnel");
    EXPECT_THAT(f.world.log().recorded().back(), HasSubstr("could not start xdg-open"));
}

TEST(DesktopUrlOpenerTest, RefusesWhatIsNotAStoreOrWebAddress) {
    PlatformFixture f;
    FakeLauncher fake;
    DesktopUrlOpener opener(std::make_shared<DeviceSimulator>(DeviceSimulator::Settings{}),
                            f.world.log(), fake.launcher());
    // Each entry breaks a different rule: nothing at all, a leading dash, another scheme, no host
    // after the scheme, a space, a line break, or a missing colon.
    const char* refused[] = {
        "",
        "--help",  // would be an option of xdg-open
        "-https://example.com",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "https://",
        "https://a b",
        "https://example.com/\nsecond",
        "HTTPS//example.com",
    };
    for (const char* url : refused) {
        opener.openUrl(url);
        EXPECT_THAT(f.world.log().recorded().back(), HasSubstr("not opened")) << url;
    }
    // The log check in the loop looks only at the latest entry, so these two confirm for the whole
    // list that nothing was launched or recorded as opened.
    EXPECT_TRUE(fake.runs.empty());
    EXPECT_TRUE(opener.openedUrls().empty());
}

TEST(DesktopUrlOpenerTest, HeadlessOnlyRecords) {
    PlatformFixture f;  // the simulated platform of a headless run
    f.services->urlOpener().openUrl("https://example.com/page");
    EXPECT_TRUE(f.hasLogged("url: open https://example.com/page"));
}

TEST(DesktopUrlOpenerTest, TheRealLauncherStartsProgramsWithoutAShell) {
    const ProgramLauncher launch = spawningLauncher();
    EXPECT_TRUE(launch({"true"}));
    // A shell would itself start and only later report the missing program, so an immediate false
    // shows the program is started directly. The empty vector has no program to name and must also
    // give false.
    EXPECT_FALSE(launch({"velmoro-no-such-program"}));
    EXPECT_FALSE(launch({}));
}

}  // namespace
}  // namespace velmoro::platform
