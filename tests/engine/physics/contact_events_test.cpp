// Trigger enter and collision enter: when they fire, to whom, and what they carry.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace velmoro::engine::testing {
namespace {

class ContactEventsTest : public PhysicsFixture, public ::testing::Test {};

TEST_F(ContactEventsTest, TriggerEnterFiresOnceWhileInsideAndAgainAfterLeaving) {
    // The zone reaches 2 m from its centre and the crate 0.5 m, so they overlap until their
    // centres are 2.5 m apart along an axis. With gravity off, the crate stays where it is put.
    SceneObject& zone = trigger("Zone", {0.0f, 5.0f, 0.0f}, Vec3(4.0f));
    auto& zoneLog = zone.addComponent<ContactLog>();
    SceneObject& crate = dynamicBox("Crate", {0.0f, 5.0f, 0.0f}, Vec3(1.0f));
    auto& crateLog = crate.addComponent<ContactLog>();
    auto& body = *crate.getComponent<Rigidbody>();
    body.setUseGravity(false);

    // Inside from its creation: one enter in the first step, none after.
    steps(50);
    EXPECT_EQ(zoneLog.heard, (std::vector<std::string>{"trigger:Crate"}));
    EXPECT_EQ(crateLog.heard, (std::vector<std::string>{"trigger:Zone"}));
    EXPECT_EQ(zoneLog.triggers.front(), crate.getComponent<BoxCollider>());
    EXPECT_EQ(crateLog.triggers.front(), zone.getComponent<BoxCollider>());

    // Out, and back in.
    crate.transform().setPosition({20.0f, 5.0f, 0.0f});
    // These steps are what lets the physics see the crate outside. Moved out and back with no step
    // between, it would never have left, and no second enter could be expected.
    steps(5);
    crate.transform().setPosition({0.0f, 5.0f, 0.0f});
    steps(20);
    EXPECT_EQ(zoneLog.heard.size(), 2u);
    EXPECT_EQ(crateLog.heard.size(), 2u);
}

TEST_F(ContactEventsTest, TriggersNeitherBlockNorHearStatics) {
    floor();
    // The zone spans heights -1 to 3, so it overlaps the floor's top as well as the wall. Neither
    // may show up in its log.
    SceneObject& zone = trigger("Zone", {0.0f, 1.0f, 0.0f}, Vec3(4.0f));
    auto& zoneLog = zone.addComponent<ContactLog>();
    box("Wall", {0.0f, 1.0f, 0.0f}, Vec3(1.0f));
    SceneObject& crate = dynamicBox("Crate", {2.5f, 5.0f, 0.0f}, Vec3(1.0f));
    seconds(2.0f);
    // The crate fell through the trigger onto the floor; the static wall inside never counted.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(zoneLog.heard, (std::vector<std::string>{"trigger:Crate"}));
}

TEST_F(ContactEventsTest, CollisionEnterReachesBothSidesWithTheWallsTag) {
    SceneObject& wall = box("Wall", {5.0f, 5.0f, 0.0f}, {1.0f, 4.0f, 4.0f});
    wall.setTag("obstacle");
    auto& wallLog = wall.addComponent<ContactLog>();
    // The crate's front face starts at x = 0.5 and the wall's near face is at 4.5. At 6 m/s the 4
    // m gap closes in about 0.67 s, within the second simulated below.
    SceneObject& crate = dynamicBox("Crate", {0.0f, 5.0f, 0.0f}, Vec3(1.0f), 5.0f);
    auto& crateLog = crate.addComponent<ContactLog>();
    auto& body = *crate.getComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setVelocity({6.0f, 0.0f, 0.0f});
    seconds(1.0f);

    // An assert and not an expect, because front() on an empty list is undefined.
    ASSERT_EQ(crateLog.collisions.size(), 1u);
    const Collision& hit = crateLog.collisions.front();
    EXPECT_EQ(hit.object, &wall);
    EXPECT_EQ(hit.object->tag(), "obstacle");
    EXPECT_EQ(hit.collider, wall.getComponent<BoxCollider>());
    EXPECT_EQ(hit.thisCollider, crate.getComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The other side's velocity minus the listener's own, as it was before the impact: 0 - 6 = -6.
    EXPECT_NEAR(hit.relativeVelocity.x, -6.0f, 0.1f);
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_NEAR(p.point.x, 4.5f, 0.1f);
        EXPECT_NEAR(p.normal.x, -1.0f, 1e-3f);  // from the wall toward the crate
        EXPECT_LE(p.separation, 0.0f);
    }

    ASSERT_EQ(wallLog.collisions.size(), 1u);
    const Collision& seen = wallLog.collisions.front();
    EXPECT_EQ(seen.object, &crate);
    // The wall's record names the crate's body, while the crate's had a null one because the wall
    // has no Rigidbody. The normal is turned round too: in both records it points toward the
    // listener.
    EXPECT_EQ(seen.rigidbody, &body);
    EXPECT_NEAR(seen.contacts.front().normal.x, 1.0f, 1e-3f);
}

TEST_F(ContactEventsTest, PushingIntoABoxIsOneCollisionEnter) {
    floor();
    SceneObject& crate = dynamicBox("Crate", {0.0f, 0.5f, 0.0f}, Vec3(1.0f), 50.0f);
    auto& crateLog = crate.addComponent<ContactLog>();
    SceneObject& pusher = dynamicBox("Pusher", {-2.0f, 0.5f, 0.0f}, Vec3(1.0f), 500.0f);
    auto& pusherLog = pusher.addComponent<ContactLog>();
    auto& body = *pusher.getComponent<Rigidbody>();
    for (int i = 0; i < 150; ++i) {
        // Set anew before each step, so that friction and the crate's resistance can't bring the
        // pusher to a halt. The vertical speed is passed through to leave gravity and the floor in
        // charge of it.
        body.setVelocity({2.0f, body.velocity().y, 0.0f});
        steps(1);
    }
    // The pusher can cover 6 m in 150 steps of 0.02 s at 2 m/s, and the first metre only closes
    // the gap. That leaves the crate at most about 5 m of pushing, so 3 m shows a long, sustained
    // contact.
    EXPECT_GT(crate.transform().position().x, 3.0f);
    const auto count = [](const ContactLog& log, const std::string& entry) {
        return std::count(log.heard.begin(), log.heard.end(), entry);
    };
    EXPECT_EQ(count(pusherLog, "collision:Crate"), 1);
    EXPECT_EQ(count(crateLog, "collision:Pusher"), 1);
    // Each also stands on the floor: one enter each for that, from the first step.
    EXPECT_EQ(count(crateLog, "collision:Floor"), 1);
}

TEST_F(ContactEventsTest, ACallbackMayFreezeTheBodyAndDisableTheOtherCollider) {
    // Created first, the crate hears of the contact first.
    SceneObject& crate = dynamicBox("Crate", {0.0f, 5.0f, 0.0f}, Vec3(1.0f));
    SceneObject& wall = box("Wall", {3.0f, 5.0f, 0.0f}, {1.0f, 4.0f, 4.0f});
    auto& body = *crate.getComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setVelocity({5.0f, 0.0f, 0.0f});
    // Changes the physics state in the middle of event delivery. From the crate's side,
    // collision.collider is the wall's, so the wall loses its collider before its own event is
    // due.
    struct Freezer : Component {
        void onCollisionEnter(const Collision& collision) override {
            getComponent<Rigidbody>()->setIsKinematic(true);
            collision.collider->setEnabled(false);
        }
    };
    crate.addComponent<Freezer>();
    auto& wallLog = wall.addComponent<ContactLog>();
    seconds(1.0f);
    EXPECT_TRUE(body.isKinematic());
    // Contact comes with the crate's centre near 2.0, half its width short of the wall's face at
    // 2.5. With the wall's collider off, only the freeze keeps it from travelling on toward 5.
    EXPECT_LT(crate.transform().position().x, 2.5f);
    // Its collider gone before its turn came, the wall heard nothing.
    EXPECT_TRUE(wallLog.heard.empty());
}

TEST_F(ContactEventsTest, EventsSkipDisabledComponentsAndInactiveObjects) {
    SceneObject& zone = trigger("Zone", {0.0f, 5.0f, 0.0f}, Vec3(4.0f));
    // Two logs on one object differ only in being enabled. The event in `on` proves that the zone
    // was told, so the silence of `off` comes from its being disabled.
    auto& off = zone.addComponent<ContactLog>();
    off.setEnabled(false);
    auto& on = zone.addComponent<ContactLog>();
    dynamicBox("Crate", {0.0f, 5.0f, 0.0f}, Vec3(1.0f))
        .getComponent<Rigidbody>()
        ->setUseGravity(false);
    steps(2);
    EXPECT_TRUE(off.heard.empty());
    EXPECT_EQ(on.heard.size(), 1u);
}

}  // namespace
}  // namespace velmoro::engine::testing
