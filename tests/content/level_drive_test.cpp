// Every level can be finished: an autopilot drives the real car through the real gameplay
// scene along a route per level (waiting where a barrier, a rising wall, a lift or a sweeping
// arm asks it to), and the level must end completed, not failed.
//
// The autopilot steers toward a point a few metres along its route (pure pursuit), with the
// keyboard's axes and brake, as a careful player would; the routes are in level coordinates,
// the spawn point at the origin, facing +z.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/physics/animator.h"
#include "engine/render/mesh_renderer.h"
#include "game/cameras/cameras_components.h"
#include "game/vehicle/CarBase.h"
#include "game/vehicle/vehicle_components.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro::testing {
namespace {

using engine::Vec3;

enum class Wait {
    None,
    Open,   // a barrier arm or rising wall: seen shut, then open
    Risen,  // a lift at the top of its travel
    Clear,  // a sweeping arm's angle (mod 180) inside [from, to]
};

struct Waypoint {
    float x = 0.0f;
    float z = 0.0f;
    float speed = 4.0f;  // m/s on the way here
    Wait wait = Wait::None;
    const char* object = nullptr;  // what the wait watches, by name
    float from = 0.0f;
    float to = 0.0f;
};

Waypoint go(float x, float z, float speed = 4.0f) {
    return {x, z, speed};
}
Waypoint waitOpen(float x, float z, const char* barrier) {
    return {x, z, 3.0f, Wait::Open, barrier};
}
Waypoint waitRisen(float x, float z, const char* lift) {
    return {x, z, 2.5f, Wait::Risen, lift};
}
Waypoint waitClear(float x, float z, const char* arms, float from, float to) {
    return {x, z, 3.0f, Wait::Clear, arms, from, to};
}

struct Route {
    int level;
    std::vector<Waypoint> points;
};

void PrintTo(const Route& route, std::ostream* out) {
    *out << "level " << route.level;
}

constexpr float kWheelBase = 2.44f;  // m, of the cars in content/templates/cars
constexpr float kFullLock = 35.0f;   // degrees
constexpr float kLookAhead = 3.5f;   // m, at speed; less when slow, for tight corners
constexpr float kStopDecel = 2.5f;   // m/s^2 the autopilot plans to brake with
constexpr double kTimeLimit = 150.0;

float degrees(float radians) {
    return radians * 180.0f / std::numbers::pi_v<float>;
}

class LevelDrive : public GameWorldFixture, public ::testing::TestWithParam<Route> {
  protected:
    LevelDrive() {
        registerVehicleComponents(registry);
        registerCamerasComponents(registry);
    }

    engine::SceneObject* named(const char* name) const {
        const GameManager* manager = GameManager::_instance.get();
        engine::SceneObject* level = manager != nullptr ? manager->level_temp.get() : nullptr;
        if (level == nullptr) return nullptr;
        const auto find = [&](auto& self, engine::SceneObject& o) -> engine::SceneObject* {
            if (o.name() == name) return &o;
            for (engine::Transform* c : o.transform().children()) {
                if (auto* found = self(self, c->object())) return found;
            }
            return nullptr;
        };
        return find(find, *level);
    }

    // Whether the wait of waypoint w is over; `hasSeenShut` carries the barrier's state.
    bool isOver(const Waypoint& w, bool& hasSeenShut) const {
        engine::SceneObject* o = named(w.object);
        if (o == nullptr) return true;
        const engine::Transform& t = o->transform();
        switch (w.wait) {
            case Wait::None:
                return true;
            case Wait::Open: {
                // A barrier arm turns up about its z axis; a rising wall sinks below the road.
                const float z = std::fmod(t.localEulerAngles().z + 360.0f, 360.0f);
                const bool isOpen = (z > 70.0f && z < 180.0f) || t.localPosition().y < -0.95f;
                if (!isOpen) hasSeenShut = true;
                return isOpen && hasSeenShut;
            }
            case Wait::Risen: {
                const auto* animator = o->getComponent<engine::Animator>();
                return animator != nullptr && animator->enabled() &&
                       animator->time() >= animator->clip.duration();
            }
            case Wait::Clear: {
                const float yaw = std::fmod(t.localEulerAngles().y + 720.0f, 180.0f);
                return yaw >= w.from && yaw <= w.to;
            }
        }
        return true;
    }

    // What flashes after a failure: the solid the car hit.
    std::string flashing() const {
        const GameManager* manager = GameManager::_instance.get();
        std::string out;
        const auto visit = [&](auto& self, engine::SceneObject& o) -> void {
            if (auto* r = o.getComponent<engine::MeshRenderer>();
                r != nullptr && r->material && r->material == manager->alert_material) {
                out += " " + o.path();
            }
            if (o.name() == "mine_blast" && o.activeSelf()) out += " " + o.path();
            for (engine::Transform* c : o.transform().children()) self(self, c->object());
        };
        for (engine::SceneObject* root : world.roots()) visit(visit, *root);
        return out;
    }
};

TEST_P(LevelDrive, TheAutopilotReachesTheFinish) {
    const Route& route = GetParam();
    MainMenu::_current_level = route.level;
    loadScene(2);
    frames(1);
    GameManager* manager = GameManager::_instance.get();
    ASSERT_NE(manager, nullptr);
    engine::SceneObject* car = manager->_vehicles.get();
    ASSERT_NE(car, nullptr);

    std::size_t next = 0;
    Vec3 from = car->transform().position();
    bool isWaiting = false;
    bool hasSeenShut = false;
    bool isBraking = false;
    const auto brake = [&](bool on) {
        if (on != isBraking) input->pushKey(engine::Key::Space, on);
        isBraking = on;
    };
    std::string trace;
    std::string hit;
    while (!manager->isCompleted && !manager->isFailed &&
           world.time().unscaledTime() < kTimeLimit && next < route.points.size()) {
        // A tutorial page holds the game until its button: press on at once.
        if (world.time().timeScale() == 0.0f) world.time().setTimeScale(1.0f);
        const Vec3 at = car->transform().position();
        const Vec3 ahead = car->transform().forward();
        const float speed = CarBase::Instance ? CarBase::Instance->speed : 0.0f;
        const Waypoint& w = route.points[next];
        const float lookAhead = std::clamp(w.speed * 0.9f, 2.2f, kLookAhead);
        const Vec3 goal{w.x, at.y, w.z};

        const Vec3 leg = goal - Vec3(from.x, at.y, from.z);
        const float legLength = glm::length(leg);
        const Vec3 along = legLength > 0.01f ? leg / legLength : ahead;
        const float done = glm::dot(at - Vec3(from.x, at.y, from.z), along);
        const float left = legLength - done;
        const bool isThere = left < 0.6f || glm::length(goal - at) < 0.8f;
        if (isThere && w.wait != Wait::None && !isWaiting) {
            isWaiting = true;
            hasSeenShut = false;
        }
        if (isWaiting && isOver(w, hasSeenShut)) {
            isWaiting = false;
            from = goal;
            ++next;
            continue;
        }
        if (isThere && w.wait == Wait::None) {
            from = goal;
            ++next;
            continue;
        }

        // The point to steer at: on this leg kLookAhead past the car, or on the next leg.
        Vec3 target = goal;
        if (left > lookAhead) {
            target = Vec3(from.x, at.y, from.z) + along * (std::max(done, 0.0f) + lookAhead);
        } else if (w.wait == Wait::None && next + 1 < route.points.size()) {
            const Waypoint& n = route.points[next + 1];
            const Vec3 after = glm::normalize(Vec3(n.x, at.y, n.z) - goal);
            target = goal + after * (lookAhead - std::max(left, 0.0f));
        }
        const Vec3 toTarget = target - at;
        const Vec3 right{ahead.z, 0.0f, -ahead.x};
        const float alpha = std::atan2(glm::dot(toTarget, right), glm::dot(toTarget, ahead));
        const float reach = std::max(glm::length(toTarget), 1.0f);
        const float steer = degrees(std::atan(2.0f * kWheelBase * std::sin(alpha) / reach));
        input->holdAxis("Horizontal", std::clamp(steer / kFullLock, -1.0f, 1.0f));

        // Slow down for the next stop: a wait, or the end of the route.
        float stopIn = 1e9f;
        float sum = std::max(left, 0.0f);
        for (std::size_t i = next; i < route.points.size(); ++i) {
            if (route.points[i].wait != Wait::None || i + 1 == route.points.size()) {
                stopIn = sum;
                break;
            }
            const Waypoint& a = route.points[i];
            const Waypoint& b = route.points[i + 1];
            sum += std::hypot(b.x - a.x, b.z - a.z);
        }
        const float wanted =
            isWaiting
                ? 0.0f
                : std::min(w.speed, std::sqrt(2.0f * kStopDecel * std::max(stopIn - 0.3f, 0.0f)));
        if (wanted < 0.3f || speed > wanted + 0.8f) {
            input->holdAxis("Vertical", 0.0f);
            brake(true);
        } else {
            brake(false);
            input->holdAxis("Vertical", std::clamp((wanted - speed) * 2.0f, 0.0f, 1.0f));
        }
        frames(1);
        if (manager->isFailed) hit = flashing();
        if (world.time().frameCount() % 15 == 0) {
            trace +=
                fmt::format("\n  t={:.2f} at ({:.1f}, {:.1f}) heading {:.0f} speed {:.1f} to #{}",
                            world.time().unscaledTime(), at.x, at.z,
                            degrees(std::atan2(ahead.x, ahead.z)), speed, next);
            if (trace.size() > 3000) trace.erase(0, trace.find('\n', trace.size() - 3000));
        }
    }
    // Once past the last waypoint, roll on into the slot.
    input->holdAxis("Vertical", 0.0f);
    brake(false);
    advance(3.0);
    const Vec3 end = car->transform().position();
    EXPECT_TRUE(manager->isCompleted) << fmt::format("ended at ({:.1f}, {:.1f}), waypoint {} of {}",
                                                     end.x, end.z, next, route.points.size())
                                      << trace;
    EXPECT_FALSE(manager->isFailed)
        << "failed at (" << end.x << ", " << end.z << "), hit:" << hit << trace;
}

const Route kRoutes[] = {
    {1, {go(0, 45.2, 4)}},
    {2, {go(0, 31.2, 4)}},
    {3, {go(0, 16, 4), go(0, 22, 3), go(13.2, 22, 3)}},
    {4,
     {go(0, 6, 4), go(2.5, 10, 3.5), go(2.5, 13, 3.5), go(-2.5, 20, 3.5), go(-2.5, 24, 3.5),
      go(2.5, 31, 3.5), go(2.5, 35, 3.5), go(0, 40.2, 3)}},
    {5, {go(0, 33, 4), go(0, 39, 3), go(-23.2, 39, 3)}},
    {6,
     {go(0.5, 16, 4), go(0.2, 20.5, 3), go(1.3, 23.6, 3), go(4, 24.2, 3), go(6.7, 23.6, 3),
      go(7.8, 20.5, 3), go(7.5, 16, 3), go(7, 3.8, 3)}},
    {7,
     {go(8, 0, 4), go(16, 0, 3.5), go(18.5, 2, 3), go(19, 5, 3), go(18, 8.5, 3), go(14, 10, 3.5),
      go(4, 10, 3.5), go(0.5, 11.5, 3), go(-0.2, 15, 3), go(0.5, 18.5, 3), go(4, 20, 3.5),
      go(14, 20, 3.5), go(18, 21.5, 3), go(19, 25, 3), go(18, 28.5, 3), go(14, 30.2, 3.5),
      go(4, 30.5, 3.5), go(-2.2, 31, 3)}},
    {8, {go(0, 3, 4), go(-1, 7, 3.5), go(-1, 24, 3.5), go(-1, 28.5, 3), go(13.2, 29, 3)}},
    {9, {go(-2, 3, 3), go(-2, 22, 3.5), go(0, 28.2, 3)}},
    {10, {go(0, 13, 8), go(0, 27, 8), go(0, 31, 3), go(0, 35, 3), go(17.2, 35, 3)}},
    {11,
     {waitOpen(0, 4.5, "Animated_Barrier_1"), go(0, 17, 4), go(0, 24, 3),
      waitOpen(8.5, 24, "Animated_Barrier_2"), go(19.2, 24, 3)}},
    {12, {go(0, 9, 3), waitRisen(0, 12.5, "Lift_1"), go(0, 35.2, 3)}},
    {13,
     {go(16, 0, 4), go(20, 1, 3), go(21.5, 5, 3), go(21.5, 14, 3), go(18, 17, 3), go(14, 17, 2.5),
      go(10.5, 20, 2.5), go(10, 24.2, 2.5)}},
    {14,
     {go(0, 4, 3.5), go(-1.1, 6.5, 3), go(-0.5, 11, 3), go(1.5, 14.5, 3), go(5, 15, 3),
      go(8, 14.5, 3), go(11.5, 18, 3), go(10.5, 25, 3), go(11, 31, 3), go(7, 32.5, 3),
      go(4, 34.5, 3), go(-0.2, 34, 3)}},
    {15,
     {waitOpen(0, 4.3, "Animated_Barrier_1"), waitOpen(0, 14.3, "Animated_Barrier_2"), go(0, 23, 4),
      go(0, 28, 3), waitOpen(6.5, 28, "Animated_Barrier_3"), go(20.2, 28, 3)}},
    {16,
     {go(0.5, 11, 3), go(0.5, 16, 2), go(12, 17.5, 3), go(15, 17.5, 2), go(16.5, 30, 3),
      go(16.5, 33, 2), go(8, 34.5, 3), go(5, 34.5, 2), go(3, 44.2, 2.5)}},
    {17,
     {go(0, 10, 3.5), go(0, 40, 3.5), go(0, 52, 3.5), go(0, 56.5, 3), go(-7, 57, 3.5),
      go(-19.2, 57, 3)}},
    {18,
     {go(0, 6, 3), waitRisen(0, 11.5, "Lift_1"), go(0, 32, 3), go(0, 52, 3), go(0, 58, 3),
      go(14, 58, 3), go(14, 53, 3), go(15.5, 47, 3), go(13.5, 39, 3), go(14.5, 31, 3),
      go(12.5, 23, 3), go(15.5, 15, 3), go(14, 10, 3), go(14, 3.8, 3)}},
    {19,
     {waitClear(0, 6, "Animated_Barrier_1", 25, 45), go(0, 11, 3.5), go(1.5, 19, 3.5),
      go(5.5, 19.5, 3.5), go(9, 21, 3), go(10, 24, 3), go(10, 30.2, 3)}},
    {20, {go(0, 11, 8), go(0, 28, 8), go(1, 31, 3), go(1, 39, 3), go(1, 45.2, 3)}},
    {21,
     {go(0, 8, 3), go(-2, 12.5, 2.5), go(-5, 12.5, 2.5), go(-8.5, 14.5, 2), go(-10.5, 16.7, 2),
      go(-13.2, 17, 2)}},
    {22,
     {waitOpen(0.5, 5.5, "Animated_Barrier_1"), go(0.5, 16, 4), go(1, 20, 3), go(5, 21, 3),
      go(11, 21, 3), go(34, 21.5, 3), go(39, 22, 2.5), go(40.5, 26, 2.5), go(39.7, 30, 2.5),
      go(38.8, 33, 2.5), go(39.5, 36, 2.5), go(40.5, 39, 2.5), go(40, 44, 2.5), go(39, 48, 2.5),
      go(34, 48.5, 3), waitOpen(29.2, 48.5, "Animated_Barrier_2"), go(11.8, 49, 3)}},
    {23,
     {go(0.5, 13, 3), go(0.5, 28, 2), go(19, 29.5, 3), go(24, 29.5, 2), go(25.5, 11, 3),
      go(25.5, 6, 2), go(13, 4.5, 3), go(9, 4.5, 2), go(7.5, 17, 3), go(7.5, 21, 2),
      go(14, 22.5, 3), go(18, 22.5, 2), go(19.5, 16, 3), go(19.5, 12, 2), go(11.8, 11, 3)}},
    {24,
     {go(0, 8, 3), waitRisen(0, 12.5, "Lift_1"), go(0, 30, 4), go(0, 43, 8), go(0, 62, 8),
      go(0, 67, 3), go(0, 70, 3), go(22.2, 70, 3)}},
    {25,
     {go(0, 6, 3),
      go(0.5, 9, 2),
      go(0.5, 15.5, 2),
      waitOpen(0.5, 16.7, "Animated_Barrier_1"),
      go(0, 25, 4),
      go(2, 28, 3),
      go(8, 28, 3),
      go(13, 28, 3),
      waitOpen(16.5, 28, "Animated_Barrier_2"),
      go(24, 28, 3),
      go(25.5, 32, 2.5),
      go(25.5, 58, 2.5),
      go(24, 63.5, 2.5),
      go(20, 63.7, 2.5),
      go(17.5, 65.5, 2),
      go(13, 65.5, 2),
      go(9.5, 65.5, 2),
      go(8, 68.5, 2.5),
      go(4, 69.2, 2.5),
      go(0.5, 68.5, 2.5),
      go(0, 72, 2.5),
      go(0, 75.2, 2.5)}},
};

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelDrive, ::testing::ValuesIn(kRoutes),
                         [](const auto& p) { return fmt::format("level{}", p.param.level); });

}  // namespace
}  // namespace velmoro::testing
