// The garage's cars: each car a level spawns has its display car for the garage, made from
// the same design — the same look, the same paint material and the same paint table, which is
// the garage's one table for every car — and the gameplay scene and the garage offer them all
// in the garage's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mesh/mesh_filter.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/menu/MainMenu.h"
#include "game/vehicle/CarBase.h"
#include "game/vehicle/CarColor.h"
#include "game/vehicle/CarComponents.h"
#include "game/vehicle/PlayController.h"
#include "game/vehicle/VehicleBody.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro::testing {
namespace {

// Pairs the level car and the display car of each number, compares the two templates, then checks
// that two loaded scenes hold the cars in that same numbering. The car number is the link
// throughout: it makes both template paths, it is the index into the gameplay manager's list, and
// it is the child index on the garage's shelf. Each test builds its own world fixture and reads
// templates from that fixture's content. The look is compared by a recursive walk over matching
// parts, while paint and components are compared on the roots.
constexpr int kCars = 13;  // one per price of the garage

// Numbers start at 0, so the last of the thirteen is "cars/car12". The gameplay test compares the
// manager's entries with this exact text.
std::string carPath(int n) {
    return "cars/car" + std::to_string(n);
}
std::string displayPath(int n) {
    return "garage/display_car" + std::to_string(n);
}

// Two trees of meshed objects alike: the same names, places, sizes, meshes and materials.
void expectSameLook(const engine::SceneObject& level, const engine::SceneObject& display,
                    const std::string& where) {
    // The values compared are local ones, so a part matches wherever its car stands. Equality is
    // exact, with no tolerance for rounding.
    const engine::Transform& a = level.transform();
    const engine::Transform& b = display.transform();
    EXPECT_EQ(level.name(), display.name()) << where;
    EXPECT_EQ(a.localPosition(), b.localPosition()) << where << "/" << level.name();
    EXPECT_EQ(a.localRotation(), b.localRotation()) << where << "/" << level.name();
    EXPECT_EQ(a.localScale(), b.localScale()) << where << "/" << level.name();
    const auto* meshA = level.getComponent<engine::MeshFilter>();
    const auto* meshB = display.getComponent<engine::MeshFilter>();
    // Both parts have a mesh filter or neither has. This must hold before the next block, which
    // tests meshA alone and then reads meshB as well.
    ASSERT_EQ(meshA == nullptr, meshB == nullptr) << where << "/" << level.name();
    if (meshA != nullptr) {
        EXPECT_EQ(meshA->mesh, meshB->mesh) << where << "/" << level.name();
    }
    const auto* paintA = level.getComponent<engine::MeshRenderer>();
    const auto* paintB = display.getComponent<engine::MeshRenderer>();
    ASSERT_EQ(paintA == nullptr, paintB == nullptr) << where << "/" << level.name();
    if (paintA != nullptr) {
        EXPECT_EQ(paintA->material, paintB->material) << where << "/" << level.name();
    }
    // The loop below counts by the first tree and indexes the second, so the counts have to agree
    // first. A failed assertion here leaves just this call; the caller goes on with the next
    // sibling.
    ASSERT_EQ(a.childCount(), b.childCount()) << where << "/" << level.name();
    for (int i = 0; i < a.childCount(); ++i) {
        // Children are paired by index, so a changed sibling order shows up as name mismatches.
        // The path grows on the way down: a child "door" under "car" and "Body" is reported as
        // "car/Body/door".
        expectSameLook(a.child(i)->object(), b.child(i)->object(), where + "/" + level.name());
    }
}

TEST(CarsContentTest, EveryCarHasADisplayCarWithItsLookAndItsPaint) {
    GameWorldFixture f;
    // Car 0's paint table is the yardstick: once each level car equals it and each display car
    // equals its level car, all the tables are equal.
    const CarBase& first = *f.content.templateRoot(f.world, carPath(0)).getComponent<CarBase>();
    for (int n = 0; n < kCars; ++n) {
        SCOPED_TRACE("car " + std::to_string(n));
        const engine::SceneObject& level = f.content.templateRoot(f.world, carPath(n));
        const engine::SceneObject& display = f.content.templateRoot(f.world, displayPath(n));
        const CarBase* levelCar = level.getComponent<CarBase>();
        const CarBase* displayCar = display.getComponent<CarBase>();
        // A missing component ends the whole test here, since both pointers are read from now on.
        ASSERT_NE(levelCar, nullptr);
        ASSERT_NE(displayCar, nullptr);

        // One paint material and one paint table, the garage's, for every car.
        ASSERT_TRUE(levelCar->_body_material);
        // The assertion above has to come first: the name is read from the material, and two unset
        // materials would pass the comparison below.
        EXPECT_EQ(levelCar->_body_material->name(), "cars/car" + std::to_string(n) + "_paint");
        EXPECT_EQ(displayCar->_body_material, levelCar->_body_material);
        EXPECT_EQ(displayCar->colors, levelCar->colors);
        EXPECT_EQ(levelCar->colors, first.colors);
        EXPECT_EQ(displayCar->DefaultColor, levelCar->DefaultColor);
        // The default is an index into the table, so it must be strictly below the size. The cast
        // turns a negative value into a huge one, which fails too, and so does an empty table.
        EXPECT_LT(static_cast<std::size_t>(levelCar->DefaultColor), levelCar->colors.size());

        // The display car is shown by the garage, never driven, and runs its light show.
        EXPECT_TRUE(levelCar->ActiveCar);
        EXPECT_FALSE(displayCar->ActiveCar);
        EXPECT_FALSE(display.activeSelf());
        EXPECT_EQ(display.getComponentInChildren<engine::Rigidbody>(true), nullptr);
        EXPECT_EQ(display.getComponentInChildren<engine::Collider>(true), nullptr);
        EXPECT_EQ(display.getComponentInChildren<engine::WheelCollider>(true), nullptr);
        // These two are looked for on the root object alone, unlike the physics parts above, which
        // are searched for through the children.
        EXPECT_EQ(display.getComponent<PlayController>(), nullptr);
        EXPECT_EQ(display.getComponent<VehicleBody>(), nullptr);
        const auto* show = display.getComponent<CarComponents>();
        ASSERT_NE(show, nullptr);
        // The five references are tested as one condition, so a failure tells that some are unset
        // but not which.
        EXPECT_TRUE(show->frontLightEffects && show->brakeEffects && show->steeringWheel &&
                    show->wheel_FL && show->wheel_FR);

        // The comparison starts at named parts, not at the roots. A part outside this list and the
        // wheel list below is not compared.
        for (const char* part : {"Body", "Head_Lights", "Tail_Lights", "Reverse_Lights"}) {
            const engine::Transform* a = level.transform().find(part);
            const engine::Transform* b = display.transform().find(part);
            ASSERT_TRUE(a != nullptr && b != nullptr) << part;
            expectSameLook(a->object(), b->object(), level.name());
        }
        for (const char* wheel :
             {"Wheels/Wheel_FL", "Wheels/Wheel_FR", "Wheels/Wheel_RL", "Wheels/Wheel_RR"}) {
            const engine::Transform* a = level.transform().find(wheel);
            const engine::Transform* b = display.transform().find(wheel);
            ASSERT_TRUE(a != nullptr && b != nullptr) << wheel;
            expectSameLook(a->object(), b->object(), level.name());
        }
    }
}

TEST(CarsContentTest, TheGameplaySceneOffersEveryCarInTheGaragesOrder) {
    GameWorldFixture f;
    // The chosen level is a static of the menu, so it is set before the gameplay scene loads.
    MainMenu::_current_level = 1;
    f.loadScene(2);
    ASSERT_NE(GameManager::_instance.get(), nullptr);
    const std::vector<engine::TemplateRef>& cars = GameManager::_instance->Cars;
    // A wrong count stops the test here, which keeps the indexing below in range.
    ASSERT_EQ(cars.size(), static_cast<std::size_t>(kCars));
    for (int n = 0; n < kCars; ++n) {
        // Position matters: two swapped cars would keep the count right but fail at both places.
        EXPECT_EQ(cars[static_cast<std::size_t>(n)].path(), carPath(n));
    }
}

TEST(CarsContentTest, TheGarageShowsEveryCarAndPaintsWithTheirTable) {
    GameWorldFixture f;
    f.loadScene(1);
    f.frames(1);
    ASSERT_NE(CarColor::Instance.get(), nullptr);
    ASSERT_NE(MainMenu::instance.get(), nullptr);
    const engine::SceneObject* shelf = MainMenu::instance->_vehicles.get();
    ASSERT_NE(shelf, nullptr);
    // The shelf's children are read by index below, so there must be exactly one for each car.
    ASSERT_EQ(shelf->transform().childCount(), kCars);
    for (int n = 0; n < kCars; ++n) {
        SCOPED_TRACE("car " + std::to_string(n));
        const CarBase& level = *f.content.templateRoot(f.world, carPath(n)).getComponent<CarBase>();
        // Child n has to be car n. The paint materials are named by car number, so a swapped pair
        // would fail the material check.
        const CarBase* shown = shelf->transform().child(n)->object().getComponent<CarBase>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->_body_material, level._body_material);
        // The stored paint index is looked up in the level car's own table.
        EXPECT_EQ(CarColor::Instance->colors, level.colors);
    }
}

}  // namespace
}  // namespace velmoro::testing
