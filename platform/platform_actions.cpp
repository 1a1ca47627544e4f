// The ad and share script actions.
#include "platform/platform_actions.h"

#include "engine/core/world.h"
#include "engine/script/script_runner.h"
#include "platform/platform_services.h"

namespace velmoro::platform {
namespace {

// A world without PlatformServices and services whose simulator() is null both end in fail. The
// dereference after it relies on fail not returning.
DeviceSimulator& simulatorOf(engine::ScriptActionContext& ctx) {
    const auto* services = ctx.world().subsystem<PlatformServices>();
    DeviceSimulator* simulator = services != nullptr ? services->simulator() : nullptr;
    if (simulator == nullptr) ctx.fail("this run has no simulated platform to act on");
    return *simulator;
}

}  // namespace

void addPlatformActions(engine::ScriptRunner& runner) {
    runner.addAction("ad", 1, 1, [](engine::ScriptActionContext& ctx) {
        const std::string& what = ctx.args()[0];
        // The word is checked before the simulator is looked up, so a misspelt one is reported as
        // such even in a run without a simulator. Past this test, anything but watch is close.
        if (what != "watch" && what != "close") ctx.fail("write 'ad watch' or 'ad close'");
        DeviceSimulator& simulator = simulatorOf(ctx);
        const bool isDone =
            what == "watch" ? simulator.watchFullScreen() : simulator.closeFullScreen();
        if (!isDone) ctx.fail("no full-screen ad is on screen");
        simulator.deliverDue(ctx.world());
        return engine::ActionStatus::Done;
    });
    runner.addAction("share", 1, 1, [](engine::ScriptActionContext& ctx) {
        const std::string& what = ctx.args()[0];
        if (what != "send" && what != "cancel") ctx.fail("write 'share send' or 'share cancel'");
        DeviceSimulator& simulator = simulatorOf(ctx);
        // finishShare both acts and reports: its argument chooses between sending and cancelling,
        // and a false result means there was no sheet to finish.
        if (!simulator.finishShare(what == "send")) ctx.fail("no share sheet is on screen");
        simulator.deliverDue(ctx.world());
        return engine::ActionStatus::Done;
    });
}

}  // namespace velmoro::platform
