// The blinker: 0.25 s after Blink the object turns to the blink material for 0.5 s, then back
// for 0.25 s, over and over, until the blinker is destroyed.
#include <gtest/gtest.h>

#include "game/vehicle/OnBlink.h"
#include "vehicle_fixture.h"

namespace velmoro::testing {
namespace {

// Each test gives a cube renderer its own material, hands the object to one blinker, advances the
// world's clock and reads back which material the renderer holds. The three materials are separate
// shared handles, so a comparison tells by identity which one is in place, even though nothing is
// drawn. Members are initialised before the constructor body runs, so the handles exist when the
// blinker receives them.
class OnBlinkTest : public ::testing::Test {
  protected:
    OnBlinkTest() {
        blinker = &f.world.createObject("Blinker").addComponent<OnBlink>();
        blinker->BlinkMaterial = blink;
        blinker->NormalMaterial = normal;
    }
    engine::MeshRenderer& renderedAs(engine::SceneObject& o, const engine::MaterialHandle& m) {
        o.addComponent<engine::MeshFilter>().mesh = engine::makeCube();
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.material = m;
        return r;
    }

    VehicleFixture f;
    engine::MaterialHandle blink = std::make_shared<engine::Material>("blink");
    engine::MaterialHandle normal = std::make_shared<engine::Material>("normal");
    engine::MaterialHandle own = std::make_shared<engine::Material>("own");
    OnBlink* blinker = nullptr;
};

TEST_F(OnBlinkTest, BlinksHalfASecondThenRestsAQuarter) {
    engine::SceneObject& crate = f.world.createObject("Crate");
    engine::MeshRenderer& renderer = renderedAs(crate, own);
    EXPECT_EQ(OnBlink::Instance.get(), blinker);
    blinker->Blink(&crate);
    struct Sample {
        double at;  // s after Blink
        const engine::MaterialHandle* material;
    };
    const Sample samples[] = {
        {0.2, &own},      // not yet
        {0.3, &blink},    // first blink phase from 0.25 s
        {0.7, &blink},    //
        {0.8, &normal},   // normal phase from 0.75 s
        {0.95, &normal},  //
        {1.05, &blink},   // again from 1.0 s
        {1.55, &normal},  // and back at 1.5 s
    };
    // The samples are absolute times and advance takes a step, so they must be listed in rising
    // order: from 0.2 to 0.3 the step is 0.1 s. They keep 0.05 s away from the switches, so the
    // frame on which a switch lands does not decide the result.
    double now = 0.0;
    for (const Sample& s : samples) {
        f.advance(s.at - now);
        now = s.at;
        EXPECT_EQ(renderer.material, *s.material) << "at " << s.at << " s";
    }
}

TEST_F(OnBlinkTest, ObjectWithoutARendererBlinksItsFirstChild) {
    engine::SceneObject& crate = f.world.createObject("Crate");
    engine::SceneObject& shell = f.world.createObject("Shell", &crate);
    engine::MeshRenderer& renderer = renderedAs(shell, own);
    blinker->Blink(&crate);
    f.advance(0.3);
    EXPECT_EQ(renderer.material, blink);
}

TEST_F(OnBlinkTest, DestroyedBlinkerStopsBlinking) {
    engine::SceneObject& crate = f.world.createObject("Crate");
    engine::MeshRenderer& renderer = renderedAs(crate, own);
    blinker->Blink(&crate);
    f.advance(0.3);
    f.world.destroy(blinker->object());
    f.advance(2.0);
    // The object keeps whatever it wore when the blinker went. A running blinker would be resting
    // in the normal material at 2.3 s, since its third blink spans 1.75 to 2.25 s.
    EXPECT_EQ(renderer.material, blink);
    EXPECT_EQ(OnBlink::Instance.get(), nullptr);
}

TEST_F(OnBlinkTest, ObjectDestroyedWhileBlinkingIsLetGo) {
    engine::SceneObject& crate = f.world.createObject("Crate");
    renderedAs(crate, own);
    blinker->Blink(&crate);
    f.advance(0.3);
    f.world.destroy(crate);
    f.advance(2.0);
    EXPECT_EQ(blinker->BlinkObject.get(), nullptr);
}

}  // namespace
}  // namespace velmoro::testing
