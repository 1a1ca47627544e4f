// How every car of the garage drives from the keyboard, on a flat test ground: how quickly it
// pulls away, how fast it goes, how far it rolls when the throttle is let go and when Space
// brakes, how tightly it turns, and how it crawls with Shift. Each car must keep inside the
// envelope that makes it easy to park; and the garage's bars and idea texts must tell the truth
// about the figures measured here.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/vehicle/CarBase.h"
#include "tests/game/game_world_fixture.h"

namespace velmoro::testing {
namespace {

using engine::Key;
using engine::Vec3;

constexpr int kCars = 13;
constexpr int kDearestFrom = 10;  // cars 10, 11 and 12 cost the most
constexpr double kStopped = 0.1;  // m/s

struct Figures {
    double toFive = 0.0;         // s from rest to 5 m/s, the up key held
    double top = 0.0;            // m/s, the fastest it went with the up key held
    double coastDistance = 0.0;  // m from top speed to a stop, every key let go
    double coastTime = 0.0;      // s
    double brakeDistance = 0.0;  // m from top speed to a stop, Space held
    double circle = 0.0;         // m: the outer front wheel's circle at full lock, crawling
    double crawl = 0.0;          // m/s with Shift and the up key held
    double crawlStop = 0.0;      // m from the crawl to a stop, Space held
};

// One car on a flat ground, driven by keys as a player would.
class TestDrive {
  public:
    explicit TestDrive(int car) {
        engine::SceneObject& ground = f.world.createObject("Ground_Plane");
        ground.setActive(false);  // sized before the physics sees it
        ground.transform().setPosition({0.0f, -0.5f, 0.0f});
        ground.addComponent<engine::BoxCollider>().size = Vec3(200.0f, 1.0f, 1000.0f);
        ground.setActive(true);
        MainMenu::_current_vehicle = car;
        const engine::SceneObject& original =
            f.content.templateRoot(f.world, "cars/car" + std::to_string(car));
        root = &f.world.instantiate(original, Vec3(0.0f, 0.05f, -400.0f), engine::kQuatIdentity);
        body = root->getComponent<engine::Rigidbody>();
        carBase = root->getComponent<CarBase>();
        outerFront = root->transform().find("Wheels/Wheel_FL");  // turning right
        f.advance(1.0);
    }

    void key(Key k, bool isDown) { f.input->pushKey(k, isDown); }
    double speed() const {
        const Vec3 v = body->velocity();
        return std::hypot(v.x, v.z);
    }
    Vec3 at() const { return root->transform().position(); }
    double now() const { return f.world.time().unscaledTime(); }
    void frame() { f.frames(1); }

    // Runs until `isDone` or `limit` seconds; the seconds it took.
    template <class Done>
    double until(Done isDone, double limit) {
        const double start = now();
        while (!isDone() && now() - start < limit) frame();
        return now() - start;
    }
    // From here to a stop: the distance and the time.
    std::pair<double, double> toStop(double limit = 30.0) {
        const Vec3 from = at();
        const double time = until([&] { return speed() < kStopped; }, limit);
        const Vec3 to = at();
        return {std::hypot(to.x - from.x, to.z - from.z), time};
    }

    Figures measure() {
        Figures out;
        // Pull away and hold the up key until the speed is steady.
        key(Key::UpArrow, true);
        out.toFive = until([&] { return speed() >= 5.0; }, 20.0);
        out.top = speed();
        const double start = now();
        while (now() - start < 8.0) {
            frame();
            out.top = std::max(out.top, speed());
        }
        // Let go at top speed.
        key(Key::UpArrow, false);
        std::tie(out.coastDistance, out.coastTime) = toStop();

        // Back to top speed, then Space.
        key(Key::UpArrow, true);
        until([&] { return speed() >= out.top - 0.05; }, 20.0);
        key(Key::UpArrow, false);
        key(Key::Space, true);
        out.brakeDistance = toStop().first;
        key(Key::Space, false);

        // A crawl with Shift, held until steady, then Space.
        key(Key::LeftShift, true);
        key(Key::UpArrow, true);
        f.advance(6.0);
        double sum = 0.0;
        int samples = 0;
        until(
            [&] {
                sum += speed();
                ++samples;
                return false;
            },
            2.0);
        out.crawl = sum / samples;
        key(Key::UpArrow, false);
        key(Key::Space, true);
        out.crawlStop = toStop().first;
        key(Key::Space, false);

        // Full lock to the right at the crawl: once the turn is steady, one whole circle of the
        // outer front wheel.
        key(Key::UpArrow, true);
        key(Key::RightArrow, true);
        f.advance(4.0);
        Vec3 low = outerFront->position();
        Vec3 high = low;
        double turned = 0.0;
        double heading = yaw();
        until(
            [&] {
                const double now = yaw();
                turned += std::remainder(now - heading, 2.0 * std::numbers::pi);
                heading = now;
                low = glm::min(low, outerFront->position());
                high = glm::max(high, outerFront->position());
                return turned >= 2.0 * std::numbers::pi;
            },
            60.0);
        out.circle = turned >= 2.0 * std::numbers::pi ? ((high.x - low.x) + (high.z - low.z)) / 2.0
                                                       : 1e9;  // never came round
        return out;
    }

    double yaw() const {
        const Vec3 ahead = root->transform().forward();
        return std::atan2(ahead.x, ahead.z);
    }

    GameWorldFixture f;
    engine::SceneObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    CarBase* carBase = nullptr;
    engine::Transform* outerFront = nullptr;
};

struct Range {
    double low;
    double high;
};

// The envelope, a row per measure: car 0's range and the dearest cars'; the cars between keep
// inside the two together.
struct Measure {
    const char* name;
    double Figures::*figure;
    Range firstCar;
    Range dearest;
};
const Measure kEnvelope[] = {
    {"0 to 5 m/s, up key (s)", &Figures::toFive, {1.8, 3.0}, {1.2, 2.2}},
    {"top speed (m/s)", &Figures::top, {6.0, 8.0}, {6.0, 11.0}},
    {"let go at top speed: rolls on (m)", &Figures::coastDistance, {0.0, 12.0}, {0.0, 18.0}},
    {"let go at top speed: rolls on (s)", &Figures::coastTime, {0.0, 6.0}, {0.0, 6.0}},
    {"Space at top speed: stops in (m)", &Figures::brakeDistance, {0.0, 5.0}, {0.0, 6.0}},
    {"turning circle at full lock (m)", &Figures::circle, {8.0, 11.0}, {7.0, 11.0}},
    {"crawl with Shift (m/s)", &Figures::crawl, {1.0, 2.0}, {1.0, 2.0}},
    {"Space from the crawl: stops in (m)", &Figures::crawlStop, {0.0, 0.5}, {0.0, 0.5}},
};

// How hard Space stopped the car from its top speed, m/s^2.
double deceleration(const Figures& k) {
    return k.top * k.top / (2.0 * k.brakeDistance);
}

Range rangeFor(const Measure& m, int car) {
    if (car == 0) return m.firstCar;
    if (car >= kDearestFrom) return m.dearest;
    return {std::min(m.firstCar.low, m.dearest.low), std::max(m.firstCar.high, m.dearest.high)};
}

class CarEnvelope : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        figures.clear();
        speedLimits.clear();
        std::string table =
            "car  0-5 s  top   coast m  coast s  brake m  m/s2  circle m  crawl  stop m\n";
        for (int n = 0; n < kCars; ++n) {
            TestDrive drive(n);
            speedLimits.push_back(drive.carBase->speedLimit);
            const Figures& k = figures.emplace_back(drive.measure());
            table += fmt::format(
                "{:>3}  {:5.2f}  {:4.1f}  {:7.1f}  {:7.1f}  {:7.1f}  {:4.1f}  {:8.1f}  {:5.2f}  {:6.2f}\n",
                n, k.toFive, k.top, k.coastDistance, k.coastTime, k.brakeDistance,
                deceleration(k), k.circle, k.crawl, k.crawlStop);
        }
        std::cout << table;
    }

    static std::vector<Figures> figures;
    static std::vector<float> speedLimits;
};
std::vector<Figures> CarEnvelope::figures;
std::vector<float> CarEnvelope::speedLimits;

TEST_F(CarEnvelope, EveryCarDrivesInsideTheEnvelope) {
    ASSERT_EQ(figures.size(), static_cast<std::size_t>(kCars));
    for (int n = 0; n < kCars; ++n) {
        const Figures& k = figures[static_cast<std::size_t>(n)];
        for (const Measure& m : kEnvelope) {
            const Range r = rangeFor(m, n);
            EXPECT_GE(k.*m.figure, r.low) << "car " << n << ": " << m.name;
            EXPECT_LE(k.*m.figure, r.high) << "car " << n << ": " << m.name;
        }
        // The top speed is the car's limit, reached: not a drag that holds it below.
        EXPECT_NEAR(k.top, speedLimits[static_cast<std::size_t>(n)], 0.4) << "car " << n;
    }
}

// What the garage's card of a car shows: its idea and its four bars.
struct Card {
    std::string idea;
    double speed = 0.0, acceleration = 0.0, handling = 0.0, brakes = 0.0;
};

Card cardOf(GameWorldFixture& f, int car) {
    const engine::Transform& panel =
        f.content.templateRoot(f.world, "garage/car_panel" + std::to_string(car)).transform();
    const auto fill = [&](const char* bar) {
        const engine::Transform* t = panel.find(std::string(bar) + "/Track/Fill");
        const auto* rect = t != nullptr ? t->object().getComponent<engine::RectTransform>() : nullptr;
        return rect != nullptr ? static_cast<double>(rect->anchorMax().x) : -1.0;
    };
    const engine::Transform* idea = panel.find("Idea");
    const auto* text = idea != nullptr ? idea->object().getComponent<engine::Text>() : nullptr;
    return {text != nullptr ? text->text : "", fill("Speed"), fill("Acceleration"),
            fill("Handling"), fill("Brakes")};
}

TEST_F(CarEnvelope, TheGaragesBarsAndIdeasAreTrueOfHowTheCarsDrive) {
    ASSERT_EQ(figures.size(), static_cast<std::size_t>(kCars));
    GameWorldFixture f;
    std::vector<Card> cards;
    for (int n = 0; n < kCars; ++n) cards.push_back(cardOf(f, n));

    // A bar clearly longer than another's is a car that measures better at it.
    struct Bar {
        const char* name;
        double Card::*fill;
        double (*better)(const Figures&);  // the larger, the better
    };
    const Bar bars[] = {
        {"speed", &Card::speed, [](const Figures& k) { return k.top; }},
        {"acceleration", &Card::acceleration, [](const Figures& k) { return -k.toFive; }},
        {"handling", &Card::handling, [](const Figures& k) { return -k.circle; }},
        {"brakes", &Card::brakes, deceleration},
    };
    constexpr double kClearly = 0.1;
    for (const Bar& bar : bars) {
        for (int a = 0; a < kCars; ++a) {
            for (int b = 0; b < kCars; ++b) {
                const Card& ca = cards[static_cast<std::size_t>(a)];
                const Card& cb = cards[static_cast<std::size_t>(b)];
                ASSERT_GT(ca.*bar.fill, 0.0) << "car " << a << " has no " << bar.name << " bar";
                if (ca.*bar.fill < cb.*bar.fill + kClearly) continue;
                EXPECT_GT(bar.better(figures[static_cast<std::size_t>(a)]),
                          bar.better(figures[static_cast<std::size_t>(b)]))
                    << bar.name << ": car " << a << "'s bar beats car " << b << "'s";
            }
        }
    }

    // An idea that calls its car the best at something names the car that measures best.
    struct Claim {
        const char* word;
        double (*better)(const Figures&);
    };
    const Claim claims[] = {
        {"fastest", [](const Figures& k) { return k.top; }},
        {"quickest", [](const Figures& k) { return -k.toFive; }},
        {"tightest", [](const Figures& k) { return -k.circle; }},
    };
    for (const Claim& claim : claims) {
        int best = 0;
        for (int n = 1; n < kCars; ++n) {
            if (claim.better(figures[static_cast<std::size_t>(n)]) >
                claim.better(figures[static_cast<std::size_t>(best)])) {
                best = n;
            }
        }
        for (int n = 0; n < kCars; ++n) {
            const std::string& idea = cards[static_cast<std::size_t>(n)].idea;
            EXPECT_FALSE(idea.empty()) << "car " << n;
            if (idea.find(claim.word) != std::string::npos) {
                EXPECT_EQ(n, best) << "car " << n << " is called the " << claim.word << ": " << idea;
            }
        }
    }
}

}  // namespace
}  // namespace velmoro::testing
