// The physics step of a level-sized world (ground, static boxes and ramps, 10 triggers, one
// four-wheel car driving laps): through the PhysicsSystem, event dispatch included, beside the
// same world stepped by bare Bullet calls, to see what the engine's bookkeeping adds and whether
// it grows with the number of static props (150, a level's worth, then 600 and 2,400).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "bench/side_by_side.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/memory_store.h"

namespace velmoro::engine {
namespace {

// Builds one level layout, then lets two independent simulations of it run side by side: one made
// of engine components, the other of Bullet objects set up by hand with the same sizes, masses and
// driving rule. The layout is computed once and passed to both constructors, so geometry cannot
// drift between them, but the car, suspension and drive code is written twice and has to be
// changed in pairs. The benchmark warms both up, then times one step of each per iteration and
// compares medians.
constexpr float kStep = 0.02f;
constexpr float kCarMass = 1200.0f;
constexpr float kWheelRadius = 0.35f;
constexpr float kMotorTorque = 750.0f;  // N m per wheel, below the lap speed
constexpr float kLapSpeed = 8.0f;       // m/s
constexpr float kSteerDegrees = 10.0f;
// One lap at full speed: the circumference of a 14.7 m circle, about 92.4 m, at 8 m/s takes about
// 11.5 s, or some 577 steps.
constexpr double kLapSeconds = 2.0 * 3.14159265 * 14.7 / kLapSpeed;
// Front wheels come first (positive z); both worlds steer indices 0 and 1, so the order matters.
// The 2.6 m between the axles and the 10 degree steer give the lap radius: 2.6 / tan(10°) is about
// 14.7 m.
constexpr Vec3 kWheelSpots[4] = {
    {-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}, {-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}};

// The level: where its pieces are, shared by both worlds.
struct Piece {
    Vec3 position;
    Vec3 size;
    // Both worlds negate this angle when they build the rotation, so a ramp leans the same way in
    // each.
    float pitchDegrees;  // ramps are tilted boxes
};

// Lays out props row by row and gates around the circle, as plain data that neither world
// modifies.
struct Level {
    Vec3 lapCentre{14.7f, 0.0f, 0.0f};  // a 10 degree steer circles about here
    std::vector<Piece> solids;
    std::vector<Piece> triggers;

    float groundSize = 0.0f;

    // The column count grows with the root of the prop count, with 1.6 leaving room for skipped
    // cells: 150 props need 15.5, so the minimum of 16 holds, while 600 need 31 and 2,400 need 62.
    explicit Level(int props) {
        // Boxes and ramps on a square grid about the lap, clear of it.
        const int columns = std::max(16, static_cast<int>(std::ceil(std::sqrt(props * 1.6))));
        // Centres the columns on the origin at 12 m spacing: 16 columns run from -90 to 90, 31
        // from -180 to 180. The ground then reaches 10 m past the outermost centres, giving 200 m
        // and 380 m sides.
        const float corner = -90.0f - 6.0f * static_cast<float>(columns - 16);
        groundSize = 2.0f * -corner + 20.0f;
        // The loop ends on props placed, not cells visited, so cells skipped near the lap are made
        // up further along the grid and the count comes out exact.
        for (int i = 0; std::ssize(solids) < props; ++i) {
            const Vec3 at{corner + 12.0f * static_cast<float>(i % columns), 0.0f,
                          corner + 12.0f * static_cast<float>(i / columns)};
            const float fromLap = glm::length(at - lapCentre);
            // Drops cells in a ring around the 14.7 m driving circle; cells within 6 m of its
            // centre still get a prop.
            if (fromLap > 6.0f && fromLap < 24.0f) continue;
            // Chosen by cell index, so skipped cells count too and ramps are only roughly a fifth
            // of the props.
            const bool isRamp = i % 5 == 0;
            solids.push_back(isRamp ? Piece{at + Vec3(0.0f, 0.5f, 0.0f), {4.0f, 1.0f, 8.0f}, 12.0f}
                                    : Piece{at + Vec3(0.0f, 1.0f, 0.0f), {2.0f, 2.0f, 2.0f}, 0.0f});
        }
        // 10 gates on the lap, tall enough to meet the car's body.
        for (int i = 0; i < 10; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 10.0f;
            // Gate 0 lands on the origin, where the car starts. Neighbouring centres are about 9.1
            // m apart, so the 5 m boxes do not overlap and the car leaves one before entering the
            // next.
            const Vec3 at = lapCentre + 14.7f * Vec3(-std::cos(a), 0.0f, std::sin(a));
            triggers.push_back(Piece{at + Vec3(0.0f, 1.5f, 0.0f), {5.0f, 3.0f, 5.0f}, 0.0f});
        }
    }
};

// --- Through the engine -------------------------------------------------------------------

// Counts the gates the car drives through, so that the figures show events were delivered.
class GateCounter : public Component {
  public:
    int count = 0;

  protected:
    void onTriggerEnter(Collider& /*gate*/) override { ++count; }
};

// Declares the preference store ahead of the world that is given its address, so the store is
// destroyed after it. Construction adds the physics system first, then the static pieces, then the
// car.
struct EngineWorld {
    MemoryPreferenceStore prefs;
    World world;
    PhysicsSystem* physics = nullptr;
    Rigidbody* car = nullptr;
    WheelCollider* wheels[4] = {};
    GateCounter* gates = nullptr;

    // The object comes back switched off, so that callers can finish its components before
    // switching it on.
    SceneObject& hidden(const char* name, const Vec3& position, SceneObject* parent = nullptr) {
        SceneObject& o = world.createObject(name, parent);
        o.setActive(false);
        o.transform().setLocalPosition(position);
        return o;
    }

    void box(const Piece& p, bool isTrigger) {
        SceneObject& o = hidden(isTrigger ? "Gate" : "Prop", p.position);
        o.transform().setLocalRotation(quatFromEuler({-p.pitchDegrees, 0.0f, 0.0f}));
        auto& c = o.addComponent<BoxCollider>();
        c.size = p.size;
        c.isTrigger = isTrigger;
        o.setActive(true);
    }

    explicit EngineWorld(const Level& level) {
        world.setPrefs(&prefs);
        world.log().setEchoToStderr(false);
        physics = &world.addSubsystem(std::make_unique<PhysicsSystem>());
        box(Piece{{0.0f, -0.5f, 0.0f}, {level.groundSize, 1.0f, level.groundSize}, 0.0f}, false);
        for (const Piece& p : level.solids) box(p, false);
        for (const Piece& p : level.triggers) box(p, true);
        SceneObject& root = hidden("Car", {0.0f, 0.6f, 0.0f});
        car = &root.addComponent<Rigidbody>();
        car->setMass(kCarMass);
        auto& shell = root.addComponent<BoxCollider>();
        shell.size = Vec3(1.8f, 1.0f, 4.2f);
        shell.center = Vec3(0.0f, 0.7f, 0.0f);
        for (int i = 0; i < 4; ++i) {
            wheels[i] = &hidden("Wheel", kWheelSpots[i], &root).addComponent<WheelCollider>();
            // Only the wheel's own flag goes on here; the root stays off until the whole car is
            // assembled.
            wheels[i]->transform().object().setActive(true);
            wheels[i]->radius = kWheelRadius;
        }
        wheels[0]->steerAngle = kSteerDegrees;
        wheels[1]->steerAngle = kSteerDegrees;
        gates = &root.addComponent<GateCounter>();
        root.setActive(true);
    }

    void step() {
        // Full torque below the lap speed and none at or above it, which holds the car near 8 m/s.
        // BareWorld::step applies the same rule.
        const float torque = glm::length(car->velocity()) < kLapSpeed ? kMotorTorque : 0.0f;
        for (WheelCollider* w : wheels) w->motorTorque = torque;
        physics->physicsStep(world, kStep);
    }
};

// --- Bare Bullet --------------------------------------------------------------------------

// Wheel rays that skip the triggers, as any Bullet vehicle in a world with triggers needs.
class BareRaycaster final : public btVehicleRaycaster {
  public:
    explicit BareRaycaster(btCollisionWorld& world) : world_(world) {}
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        // Solids are in group 1 and accept group 8, so the ray meets them. Gates (group 4) and the
        // car itself (group 2) fall outside its mask of 1.
        ray.m_collisionFilterGroup = 8;
        ray.m_collisionFilterMask = 1;
        world_.rayTest(from, to, ray);
        // Null tells the vehicle that this wheel has no ground under it.
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

  private:
    btCollisionWorld& world_;
};

// Member order matters: the world takes the addresses of the dispatcher, broadphase and solver
// declared above it, and the raycaster needs the world. Shapes precede the objects that point at
// them, so they are destroyed later.
struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCompoundShape carShape;
    std::unique_ptr<btRigidBody> car;
    BareRaycaster raycaster{world};
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;

    void box(const Piece& p, bool isTrigger) {
        // Bullet boxes take half extents, hence the 0.5.
        shapes.push_back(
            std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(p.position.x, p.position.y, p.position.z));
        t.setRotation(btQuaternion(btVector3(1, 0, 0), -p.pitchDegrees * SIMD_RADS_PER_DEG));
        o->setWorldTransform(t);
        if (isTrigger)
            o->setCollisionFlags(o->getCollisionFlags() |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Together with setForceUpdateAllAabbs(false), this spares the step from recomputing the
        // bounds of objects that never move. The transform must therefore be set before the object
        // is added, when its bounds are computed.
        o->forceActivationState(ISLAND_SLEEPING);
        // Solids and gates accept no group that static pieces belong to, so no pairs form among
        // them; the car, group 2, pairs with both.
        world.addCollisionObject(o.get(), isTrigger ? 4 : 1, isTrigger ? 2 : 2 | 8);
        objects.push_back(std::move(o));
    }

    explicit BareWorld(const Level& level) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        box(Piece{{0.0f, -0.5f, 0.0f}, {level.groundSize, 1.0f, level.groundSize}, 0.0f}, false);
        for (const Piece& p : level.solids) box(p, false);
        for (const Piece& p : level.triggers) box(p, true);

        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.5f, 2.1f)));
        btTransform shell;
        shell.setIdentity();
        shell.setOrigin(btVector3(0, 0.7f, 0));
        carShape.addChildShape(shell, shapes.back().get());
        btVector3 inertia;
        carShape.calculateLocalInertia(kCarMass, inertia);
        car = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(kCarMass, nullptr, &carShape, inertia));
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(0, 0.6f, 0));
        car->setWorldTransform(start);
        // Keeps Bullet from putting the car to sleep, which would stop the drive.
        car->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(car.get(), 2, 1 | 2 | 4 | 8);

        vehicle = std::make_unique<btRaycastVehicle>(tuning, car.get(), &raycaster);
        vehicle->setCoordinateSystem(0, 1, 2);
        // The spring's rest length is 0.15 m plus its sag under a quarter of the car: 300 kg *
        // 9.81 / 35000 is about 0.084 m, so 0.234 m in total.
        const float rest = 0.15f + kCarMass / 4.0f * 9.81f / 35000.0f;
        for (const Vec3& spot : kWheelSpots) {
            btWheelInfo& w =
                vehicle->addWheel(btVector3(spot.x, spot.y, spot.z), btVector3(0, -1, 0),
                                  btVector3(-1, 0, 0), rest, kWheelRadius, tuning, spot.z > 0);
            // Bullet multiplies the suspension force by the chassis mass, so stiffness and damping
            // are divided by it here.
            w.m_suspensionStiffness = 35000.0f / kCarMass;
            w.m_wheelsDampingCompression = 4500.0f / kCarMass;
            w.m_wheelsDampingRelaxation = 4500.0f / kCarMass;
            w.m_frictionSlip = 1.0f;
            w.m_maxSuspensionForce = 1e9f;
            // This field is in centimetres.
            w.m_maxSuspensionTravelCm = rest * 100.0f;
        }
        vehicle->resetSuspension();
        for (int i = 0; i < 4; ++i) vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact = false;
        vehicle->setSteeringValue(kSteerDegrees * SIMD_RADS_PER_DEG, 0);
        vehicle->setSteeringValue(kSteerDegrees * SIMD_RADS_PER_DEG, 1);
        world.addAction(vehicle.get());
    }

    // Takes everything out of the world first, because the members are destroyed in reverse order
    // and the car and objects would otherwise be gone while the world still listed them.
    ~BareWorld() {
        world.removeAction(vehicle.get());
        world.removeRigidBody(car.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    void step() {
        // Bullet wants a force at the contact, so torque is divided by the radius: 750 / 0.35 is
        // about 2143 N per wheel. It keeps the last value set, so zero has to be applied too.
        const float force =
            car->getLinearVelocity().length() < kLapSpeed ? kMotorTorque / kWheelRadius : 0.0f;
        for (int i = 0; i < 4; ++i) vehicle->applyEngineForce(force, i);
        // Zero substeps makes Bullet advance by exactly one step of kStep, without its own
        // accumulator.
        world.stepSimulation(kStep, 0);
    }
};

// Two seconds on, so that the car is on its lap before the timing starts.
constexpr int kWarmUpSteps = 100;

// The time reported is the engine's step; bare_us is bare Bullet's step beside it and ratio the
// median of the one over the median of the other (ratio_of_means: the totals). The two worlds take
// turns step by step, so that a busy machine slows both alike.
void engineBesideBareBullet(benchmark::State& state) {
    const Level level(static_cast<int>(state.range(0)));
    EngineWorld engine(level);
    BareWorld bare(level);
    for (int i = 0; i < kWarmUpSteps; ++i) {
        engine.step();
        bare.step();
    }
    // Gates entered during the warm-up are left out of the figure.
    const int gatesBefore = engine.gates->count;
    std::vector<double> engineSeconds;
    std::vector<double> bareSeconds;
    for (auto _ : state) {
        const double e = bench::secondsOf([&engine] { engine.step(); });
        state.SetIterationTime(e);
        engineSeconds.push_back(e);
        bareSeconds.push_back(bench::secondsOf([&bare] { bare.step(); }));
    }
    const auto steps = static_cast<double>(state.iterations());
    state.counters["bare_us"] = bench::median(bareSeconds) * 1e6;
    state.counters["ratio"] = bench::median(engineSeconds) / bench::median(bareSeconds);
    state.counters["ratio_of_means"] = bench::sum(engineSeconds) / bench::sum(bareSeconds);
    state.counters["speed m/s"] = glm::length(engine.car->velocity());
    state.counters["bare speed m/s"] = bare.car->getLinearVelocity().length();
    // Gates entered divided by laps' worth of simulated time: 1155 steps are 23.1 s, or about 2
    // laps, so 20 entries give about 10. A car below lap speed or off its circle shows up as a
    // lower figure.
    state.counters["gates per lap"] =
        static_cast<double>(engine.gates->count - gatesBefore) / (steps * kStep / kLapSeconds);
}

BENCHMARK(engineBesideBareBullet)
    ->Name("physics step, PhysicsSystem with events beside bare Bullet")
    ->Apply(bench::atLevelSizes);

}  // namespace
}  // namespace velmoro::engine

BENCHMARK_MAIN();
