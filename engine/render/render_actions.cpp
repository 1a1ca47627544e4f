// The screenshot script action: asked for in the input phase, written at the end of the frame,
// reported on the next frame.
#include "engine/render/render_actions.h"

#include <memory>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace velmoro::engine {

void addRenderActions(ScriptRunner& runner) {
    // One action runs at a time, so one pending status is enough.
    auto pending = std::make_shared<std::shared_ptr<const ScreenshotStatus>>();
    runner.addAction("screenshot", 1, 1, [pending](ScriptActionContext& ctx) {
        if (!*pending) {
            RenderSystem* render = ctx.world().subsystem<RenderSystem>();
            if (render == nullptr || !render->hasPicture()) {
                ctx.fail("screenshot: this run draws no picture (headless)");
            }
            *pending = render->requestScreenshot(ctx.args()[0]);
            return ActionStatus::Waiting;
        }
        if (!(*pending)->isDone) return ActionStatus::Waiting;
        const std::string error = (*pending)->error;
        pending->reset();
        if (!error.empty()) ctx.fail("screenshot: " + error);
        return ActionStatus::Done;
    });
}

}  // namespace velmoro::engine
