// GameManager: the level manager of the gameplay scene. It spawns the chosen level and car,
// shows the chosen control scheme, runs the level clock, holds the input state the drive
// model reads, and decides what follows a completed or failed level and the in-level commands.
//
// One per gameplay scene, reached through `_instance` (set when it is created, before any
// frame of the scene). Level start runs when it is created (awake): every other component of
// the scene may read `level_temp`, `_vehicles` and the flags from its own start on.
// A `_current_level` outside 1..Levels is moved to the nearest level (0 plays level 1, one
// past the last plays the last) and `_current_vehicle` likewise into 0..Cars - 1, so that a
// scene loaded without the menu still plays; the moved value is written back.
//
// Input state for the drive model: `accelerate`, `brake`, `gear`, `control_type` (class-wide),
// `_current_axis_value` and `steering_wheel` (this manager). `isDesktopMode` picks the
// desktop's keyboard and gamepad over the on-screen pedals and steering schemes.
//
// Outcome: the contact rules set `isCompleted` / `isFailed` themselves and then call
// `Complete` / `Fail`; a failing rule first says why (`setFailReason`), for the fail panel.
// Every delay below runs in scaled time, by published method name.
//
// The drive hint (`driveHint`) shows for the first kHintSeconds of the level clock, fades out
// over kHintFadeSeconds and is hidden at once when the level ends, so that it never shows
// around the complete or fail panel.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/template_ref.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/steering_wheel.h"
#include "engine/ui/text.h"

namespace velmoro {

class GameManager final : public engine::Component {
  public:
    // The control scheme; its value is the index of its panel under ControlsUI.
    enum class Control : std::int32_t { IsSteering = 0, IsButtons = 1, IsTilt = 2 };
    // What ended a failed level.
    enum class FailReason { HitSomething, Mine, Airborne };

    static constexpr float kHintSeconds = 5.0f;
    static constexpr float kHintFadeSeconds = 1.0f;

    // --- Fields, in the order the level's scene data knows them ------------------------------
    engine::Ref<engine::SceneObject> _vehicles;  // the car spawned at level start
    int level_number = 1;                        // kept for the scene data; nothing reads it
    engine::Ref<engine::SceneObject> _HUD;       // in-play HUD; child 1 is hidden under tilt
    engine::Ref<engine::SceneObject> _HUD_Tut;   // tutorial pages (children 0..4)
    engine::Ref<engine::SceneObject> _loading_panel;
    engine::Ref<engine::SceneObject> _level_pause_panel;  // while shown the clock stands still
    engine::Ref<engine::SceneObject> _level_complete_panel;
    engine::Ref<engine::SceneObject> _level_fail_panel;
    engine::Ref<engine::SceneObject> rateUsPanel;
    bool isCompleted = false;
    bool isFailed = false;
    static engine::Ref<GameManager> _instance;
    engine::Ref<engine::Transform> _camera;  // set by the chase camera when it is enabled
    engine::MaterialHandle alert_material;   // the hit obstacle's flash
    engine::MaterialHandle prop_material;    // the hit obstacle's own material, set by the car
    std::vector<engine::Ref<engine::SceneObject>> gearImage;   // 0: forward shown, 1: reverse
    std::vector<engine::Ref<engine::SceneObject>> gearImage2;  // nothing reads it
    std::vector<engine::TemplateRef> Levels;                   // element i is level i + 1
    std::vector<engine::TemplateRef> Cars;              // element i is car i, in the garage's order
    engine::Ref<engine::SteeringWheel> steering_wheel;  // the IsSteering input, -1..1
    engine::Ref<engine::SteeringWheel> steering_wheel2;  // nothing reads it
    engine::Ref<engine::SceneObject> ControlsUI;  // child i: the panel of the scheme of value i
    engine::Ref<engine::Text> CoinText;           // complete panel: base reward
    engine::Ref<engine::Text> TotalCoinText;      // complete panel: balance after the reward
    engine::Ref<engine::SceneObject> adButton;    // complete panel: double-reward video button
    engine::Ref<engine::SceneObject> _level_number_canvas;  // nothing reads it
    float secs = 0.0f;                                      // level clock, s of scaled time
    engine::Ref<engine::Text> secsText;                     // HUD clock
    engine::Ref<engine::Text> CompleteSecsText;             // complete panel: level time
    engine::Ref<engine::Text> CompleteSecsRewardText;       // complete panel: time bonus
    engine::Ref<engine::Text> TotalRewardText;              // complete panel: total reward
    engine::Ref<engine::SceneObject> level_temp;            // the level spawned at level start
    engine::Ref<engine::Text> failReasonText;               // fail panel: what ended the level
    engine::Ref<engine::CanvasGroup> driveHint;             // the hint shown as the level starts
    // Effects: the crash and the mine's blast as the level fails, the chime at the finish and
    // the coins counting as the complete panel comes up.
    engine::Ref<engine::AudioSource> crashSound;
    engine::Ref<engine::AudioSource> blastSound;
    engine::Ref<engine::AudioSource> finishSound;
    engine::Ref<engine::AudioSource> coinsSound;
    static Control control_type;       // initial IsSteering; kept in memory for the whole run
    static bool accelerate;            // the accelerator is held
    static bool brake;                 // the brake is held
    static bool gear;                  // true: forward, false: reverse; initial true
    float _current_axis_value = 0.0f;  // smoothed IsButtons steering, -1..1
    static bool isPauseAD;             // initial true; nothing reads it

    // The desktop build drives with the keyboard and gamepad (arrows/WASD, Space brakes)
    // instead of the on-screen controls. Initial true; the app sets it false for
    // `--controls device`, where the on-screen controls drive as on a phone.
    static bool isDesktopMode;

    // --- Controls (on-screen controls and other components) ----------------------------------
    void _accelerate(bool value);
    void _brake(bool value);
    // Toggles `gear` and shows gearImage[0] exactly in forward, gearImage[1] in reverse.
    void _gear();
    // The steering buttons: -1 left and 1 right while held, 0 when released.
    void GetLR(int value);
    // Hides all three control panels, then shows the one of the new scheme (1 buttons,
    // 2 tilt, anything else steering) and stores it in `control_type`. `_HUD` is untouched.
    void ChangeControl(int value);
    // The engine's time scale (0 freezes play, 1 is normal).
    void timescale(int value);

    // --- Outcome -----------------------------------------------------------------------------
    // Pays the reward, fills the complete panel, stores the time under "level" + (L - 1),
    // records "level_complete" and schedules CompleteDelay after 3 s. Does not raise "levels".
    void Complete();
    void CompleteDelay();  // shows the complete panel; CompleteAd 0.15 s later
    void CompleteAd();     // every fifth level while not rated: the rate panel; else an ad
    void rateUs();         // shows rateUsPanel
    void rateUsNow();      // "rate" = 1, opens the app's store page, hides rateUsPanel
    void Fail();           // hides the HUD; FailDelay after 3 s
    // The fail panel's line for this reason, and its sound (a crash, a blast). The first
    // failure of a level keeps its line: a rule that fires after `isFailed` is set changes
    // nothing.
    void setFailReason(FailReason reason);
    static std::string_view failReasonLine(FailReason reason);
    void FailDelay();      // shows the fail panel; FailAd 0.15 s later
    void FailAd();
    void pause_ad();  // 0.15 s after "pause": the pause ad, then time scale 0
    // In-level commands, compared exactly: "pause", "controlT", "controlF", "resume",
    // "restart", "home", "next", "skip". Anything else does nothing. A command that leaves
    // for a scene the build does not have ("home" without a menu) does nothing either.
    // "resume" and the leaving commands cancel a pause ad still due, which would otherwise
    // freeze the game 0.15 s after it.
    void _buttons(std::string args);
    // Records the level as done ("levels" raised to it, never lowered), then "next".
    void Reward1();
    // Doubles the shown total reward, pays the doubled amount and hides adButton.
    void Reward2();
    void zarnelAD();  // opens the zarnel game's store page

    static void describe(engine::ClassBuilder<GameManager>& c);

  protected:
    // Level start.
    void awake() override;
    // The clock, then the button steering.
    void update() override;

  private:
    void spawnLevel();
    void spawnCar();
    void showSchemePanels();
    void fadeHint();
    void hideHint();
    // Whether the build has that scene (with a warning when not).
    bool hasScene(int buildIndex);
    // Time scale 1, the loading panel, then the scene at buildIndex loads at the end of the
    // frame; false (and nothing done) when the build has no such scene.
    bool leaveFor(int buildIndex);
    void setCarAudioPaused(bool isPaused);
    void openStorePage(std::string_view packageId);
    void recordLevelEvent(const char* name);

    float axisValue = 0.0f;  // target of the button steering: -1, 0 or 1
    // The whole second of the clock last written, and the text it went to.
    float clockSecond_ = std::numeric_limits<float>::quiet_NaN();
    const engine::Text* clockShownIn_ = nullptr;
};

}  // namespace velmoro
