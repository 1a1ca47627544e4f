// Every level can be finished: an autopilot drives the real car through the real gameplay
// scene along the route the level generator wrote for the level (waiting where a barrier, a
// rising wall, a lift or a sweeping arm asks it to), and the level must end completed, not
// failed.
//
// The autopilot is a closed loop, so it copes with how each car drives: it steers toward a
// point a little way along its route (pure pursuit, with the car's own wheelbase and full
// lock) and holds the speed each leg asks for with the keyboard's axes and brake, as a careful
// player would.
//
// Car 0 drives every level and every other car a spread of them in the long series
// (scripts/drive-levels); the test build drives a sample of both.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/physics/animator.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/cameras/cameras_components.h"
#include "game/vehicle/CarBase.h"
#include "game/vehicle/vehicle_components.h"
#include "tests/game/game_world_fixture.h"
#include "tools/level_check/level_route.h"

namespace velmoro::testing {
namespace {

using engine::Vec3;
using tools::Wait;
using tools::Waypoint;

constexpr int kLevelCount = 500;
constexpr int kCarCount = 13;
constexpr int kSampleEvery = 10;    // the other cars' spread: every tenth level, and level 1
constexpr float kLookAhead = 3.5f;  // m, at speed; less when slow, for tight corners
constexpr float kStopDecel = 2.5f;  // m/s^2 the autopilot plans to brake with
constexpr double kTimeLimit = 240.0;

struct Drive {
    int level = 1;
    int car = 0;
};

void PrintTo(const Drive& d, std::ostream* out) {
    *out << "level " << d.level << " car " << d.car;
}

int routeCount() {
    int n = 0;
    while (std::filesystem::exists(tools::routeFile(VELMORO_TEST_CONTENT_DIR, n + 1))) ++n;
    return n;
}

// Which drives run: VELMORO_DRIVES=levels drives car 0 through every level and every other car
// through every tenth; VELMORO_DRIVES=all drives every car through every level. Without it (as
// in the sanitizer build the tests run in) a sample: car 0 through the hand-made levels and
// every fiftieth composed one, the other cars through a few of each kind.
enum class Series { Sample, Levels, All };

Series series() {
    const char* drives = std::getenv("VELMORO_DRIVES");
    const std::string value = drives != nullptr ? drives : "";
    if (value == "all") return Series::All;
    if (value == "levels") return Series::Levels;
    return Series::Sample;
}

constexpr int kHandMadeLevels = 25;

std::vector<Drive> carZeroDrives() {
    const bool isAll = series() != Series::Sample;
    std::vector<Drive> out;
    for (int level = 1; level <= kLevelCount; ++level) {
        if (isAll || level <= kHandMadeLevels || level % 50 == 0) out.push_back({level, 0});
    }
    return out;
}

std::vector<Drive> otherCarDrives() {
    const Series s = series();
    std::vector<Drive> out;
    for (int level = 1; level <= kLevelCount; ++level) {
        const bool isSampled = s == Series::Sample
                                   ? (level == 1 || level == 10 || level == 20 || level == 100)
                                   : (level == 1 || level % kSampleEvery == 0);
        if (s != Series::All && !isSampled) continue;
        for (int car = 1; car < kCarCount; ++car) out.push_back({level, car});
    }
    return out;
}

float degrees(float radians) {
    return radians * 180.0f / std::numbers::pi_v<float>;
}

class LevelDrive : public GameWorldFixture, public ::testing::TestWithParam<Drive> {
  protected:
    LevelDrive() {
        registerVehicleComponents(registry);
        registerCamerasComponents(registry);
    }

    engine::SceneObject* named(const std::string& name) const {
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
                out.append(1, ' ').append(o.path());
            }
            if (o.name() == "mine_blast" && o.activeSelf()) out.append(1, ' ').append(o.path());
            for (engine::Transform* c : o.transform().children()) self(self, c->object());
        };
        for (engine::SceneObject* root : world.roots()) visit(visit, *root);
        return out;
    }

    // The distance between the car's front and rear axles.
    static float wheelBase(engine::SceneObject& car) {
        float front = 0.0f;
        float rear = 0.0f;
        const auto visit = [&](auto& self, engine::SceneObject& o) -> void {
            if (o.getComponent<engine::WheelCollider>() != nullptr) {
                const float z = car.transform().inverseTransformPoint(o.transform().position()).z;
                front = std::max(front, z);
                rear = std::min(rear, z);
            }
            for (engine::Transform* c : o.transform().children()) self(self, c->object());
        };
        visit(visit, car);
        return front - rear > 1.0f ? front - rear : 2.5f;
    }

    void drive();
};

void LevelDrive::drive() {
    const Drive& d = GetParam();
    const tools::Route route =
        tools::readRoute(tools::routeFile(VELMORO_TEST_CONTENT_DIR, d.level));
    MainMenu::_current_level = d.level;
    MainMenu::_current_vehicle = d.car;
    loadScene(2);
    frames(1);
    GameManager* manager = GameManager::_instance.get();
    ASSERT_NE(manager, nullptr);
    engine::SceneObject* car = manager->_vehicles.get();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(CarBase::Instance, nullptr);
    const float base = wheelBase(*car);
    const float fullLock = std::max(CarBase::Instance->maxSteeringAngle, 10.0f);
    const auto& points = route.points;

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
           world.time().unscaledTime() < kTimeLimit && next < points.size()) {
        // A tutorial page holds the game until its button: press on at once.
        if (world.time().timeScale() == 0.0f) world.time().setTimeScale(1.0f);
        const Vec3 at = car->transform().position();
        const Vec3 ahead = car->transform().forward();
        const float speed = CarBase::Instance ? CarBase::Instance->speed : 0.0f;
        const Waypoint& w = points[next];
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

        // The point to steer at: on this leg lookAhead past the car, or on the next leg.
        Vec3 target = goal;
        if (left > lookAhead) {
            target = Vec3(from.x, at.y, from.z) + along * (std::max(done, 0.0f) + lookAhead);
        } else if (w.wait == Wait::None && next + 1 < points.size()) {
            const Waypoint& n = points[next + 1];
            const Vec3 after = glm::normalize(Vec3(n.x, at.y, n.z) - goal);
            target = goal + after * (lookAhead - std::max(left, 0.0f));
        }
        const Vec3 toTarget = target - at;
        const Vec3 right{ahead.z, 0.0f, -ahead.x};
        const float alpha = std::atan2(glm::dot(toTarget, right), glm::dot(toTarget, ahead));
        const float reach = std::max(glm::length(toTarget), 1.0f);
        const float steer = degrees(std::atan(2.0f * base * std::sin(alpha) / reach));
        input->holdAxis("Horizontal", std::clamp(steer / fullLock, -1.0f, 1.0f));

        // Slow down for the next stop: a wait, or the end of the route.
        float stopIn = 1e9f;
        float sum = std::max(left, 0.0f);
        for (std::size_t i = next; i < points.size(); ++i) {
            if (points[i].wait != Wait::None || i + 1 == points.size()) {
                stopIn = sum;
                break;
            }
            sum += std::hypot(points[i + 1].x - points[i].x, points[i + 1].z - points[i].z);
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
                                                     end.x, end.z, next, points.size())
                                      << trace;
    EXPECT_FALSE(manager->isFailed)
        << "failed at (" << end.x << ", " << end.z << "), hit:" << hit << trace;
}

TEST_P(LevelDrive, TheAutopilotReachesTheFinish) {
    drive();
}

std::string driveName(const ::testing::TestParamInfo<Drive>& p) {
    return fmt::format("level{}_car{}", p.param.level, p.param.car);
}

TEST(LevelRoutes, EveryLevelTemplateHasARoute) {
    int templates = 0;
    while (std::filesystem::exists(std::filesystem::path(VELMORO_TEST_CONTENT_DIR) / "templates" /
                                   "levels" / fmt::format("level{}.json", templates + 1))) {
        ++templates;
    }
    EXPECT_EQ(templates, kLevelCount);
    EXPECT_EQ(routeCount(), templates);
}

INSTANTIATE_TEST_SUITE_P(CarZero, LevelDrive, ::testing::ValuesIn(carZeroDrives()), driveName);
INSTANTIATE_TEST_SUITE_P(OtherCars, LevelDrive, ::testing::ValuesIn(otherCarDrives()), driveName);

}  // namespace
}  // namespace velmoro::testing
