// The garage's camera template in a menu scene: it is the main camera, keeps a car standing at
// the origin in the picture all the way round, and turns when the drag area is dragged.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/cameras/PanZoom.h"
#include "game/cameras/PinchZoom.h"
#include "game/cameras/PinchZoomCustom.h"
#include "game/cameras/garageOrbit.h"
#include "game/progress/pref_keys.h"
#include "tests/game/cameras/cameras_fixture.h"

namespace velmoro {
namespace {

using engine::Vec3;
using testing::CamerasFixture;

// The menu scene as far as the camera is concerned: the template, and a drag area over the
// whole screen wired to the orbit as the menu wires it.
struct MenuCamera {
    MenuCamera() {
        f.scenes.set(1, "MainMenu", [this](engine::World& world) {
            rig = &world.instantiate(f.content.templateRoot(world, "menu/garage_camera"));
            engine::SceneObject& canvas = world.createObject("Canvas");
            canvas.addComponent<engine::Canvas>();
            canvas.addComponent<engine::RectTransform>();
            engine::SceneObject& area = world.createObject("Drag Area", &canvas);
            auto& rect = area.addComponent<engine::RectTransform>();
            rect.setAnchorMin({0.0f, 0.0f});
            rect.setAnchorMax({1.0f, 1.0f});
            rect.setSize({0.0f, 0.0f});
            area.addComponent<engine::UiImage>().color = {0.0f, 0.0f, 0.0f, 0.0f};
            auto& trigger = area.addComponent<engine::EventTrigger>();
            auto& orbit =
                *rig->transform().find("Main Camera")->object().getComponent<garageOrbit>();
            trigger.onPress.add(orbit, "isDrag", true);
            trigger.onRelease.add(orbit, "isDrag", false);
        });
        f.loadScene(1);
        f.frames(1);
        camera = engine::Camera::main(f.world);
        orbit = camera != nullptr ? camera->getComponent<garageOrbit>() : nullptr;
    }

    CamerasFixture f;
    engine::SceneObject* rig = nullptr;
    engine::Camera* camera = nullptr;
    garageOrbit* orbit = nullptr;
};

TEST(GarageCameraTest, TheTemplateIsTheMainCameraWithItsOrbitAndZoom) {
    MenuCamera menu;
    ASSERT_NE(menu.camera, nullptr);
    ASSERT_NE(menu.orbit, nullptr);
    engine::SceneObject& camera = menu.camera->object();
    EXPECT_EQ(camera.tag(), "MainCamera");
    EXPECT_EQ(camera.transform().parent(), &menu.rig->transform()) << "orbits its parent";
    EXPECT_EQ(menu.orbit->target.get(), &menu.rig->transform()) << "enabled from the template";
    const auto* zoom = camera.getComponent<PanZoom>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_NE(camera.getComponent<PinchZoom>(), nullptr);
    EXPECT_NE(camera.getComponent<PinchZoomCustom>(), nullptr);
    EXPECT_GE(menu.camera->fieldOfView, zoom->zoomOutMin);
    EXPECT_LE(menu.camera->fieldOfView, zoom->zoomOutMax);
}

TEST(GarageCameraTest, ACarAtTheOriginStaysInThePictureAllTheWayRound) {
    MenuCamera menu;
    ASSERT_NE(menu.orbit, nullptr);
    const auto* zoom = menu.camera->getComponent<PanZoom>();
    // The box of the garage's largest car, 2 m wide, 1.8 m high, 5.4 m long, standing on the
    // floor at the origin.
    const Vec3 half(1.0f, 0.9f, 2.7f);
    const Vec3 centre(0.0f, 0.9f, 0.0f);
    for (const bool zoomedOut : {false, true}) {
        menu.camera->fieldOfView = zoomedOut ? zoom->zoomOutMax : 9.0f;
        for (float yaw = 0.0f; yaw < 360.0f; yaw += 30.0f) {
            menu.orbit->rotationYAxis = yaw;
            menu.f.frames(1);
            const engine::Transform& eye = menu.camera->transform();
            EXPECT_GT(eye.position().y, 1.5f) << yaw << ": above the car";
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                                (corner & 4) ? 1.0f : -1.0f);
                const Vec3 seen = menu.camera->worldToViewportPoint(centre + sign * half);
                EXPECT_GT(seen.z, 5.0f) << yaw;
                EXPECT_GT(seen.x, 0.1f) << yaw << " corner " << corner;
                EXPECT_LT(seen.x, 0.9f) << yaw << " corner " << corner;
                EXPECT_GT(seen.y, 0.1f) << yaw << " corner " << corner;
                EXPECT_LT(seen.y, 0.9f) << yaw << " corner " << corner;
            }
        }
    }
}

TEST(GarageCameraTest, DraggingTheDragAreaTurnsTheCameraAndTheAnglesAreKept) {
    MenuCamera menu;
    ASSERT_NE(menu.orbit, nullptr);
    const float yaw = menu.orbit->rotationYAxis;
    const testing::ScriptResult result = menu.f.runScript("drag \"Canvas/Drag Area\" 300 0 0.5\n");
    ASSERT_EQ(result.exitCode, 0) << result.message;
    EXPECT_FALSE(menu.orbit->orbitEn) << "released";
    EXPECT_GT(menu.orbit->rotationYAxis - yaw, 30.0f) << "turned well beyond the idle drift";

    // Coming back to the menu starts from where the camera was left (still coasting then).
    const float coasting = menu.orbit->rotationYAxis;
    menu.f.world.loadScene(1);
    menu.f.frames(2);
    const float saved = menu.f.prefs.getFloat(kYaixKey);
    EXPECT_GT(saved, coasting);
    const auto* again = engine::Camera::main(menu.f.world)->getComponent<garageOrbit>();
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->rotationYAxis, saved, 0.1f);
}

}  // namespace
}  // namespace velmoro
