// ShareApp: the menu's share button. It sends a challenge with the app's store link to one
// messaging app through Android's share sheet, and pays 500 coins the first time the player
// comes back from sharing.
//
// The share runs as a routine: it opens the sheet, waits (once a frame) until the app has the
// focus again, then pays. While one is under way a second tap does nothing. A call into the
// Android framework that fails ends the share at once: nothing is paid and the button works
// again, since the sheet never opened.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"

namespace velmoro {

class ShareApp final : public engine::Component {
  public:
    static constexpr int kShareReward = 500;

    // --- Scene data --------------------------------------------------------------------------
    engine::Ref<engine::Button> shareButton;
    bool isFocus = false;                      // the app's focus as last reported
    bool isProcessing = false;                 // a share is under way
    std::string packageName = "com.whatsapp";  // the one app the message goes to

    // Starts a share unless one is under way or the target app is not installed.
    void ShareText();
    // Whether an app with the package id `packageName` is installed (false when the framework
    // cannot tell).
    bool CheckIfAppInstalled();

    // The share's subject and message.
    static std::string subject();
    static std::string message();

    static void describe(engine::ClassBuilder<ShareApp>& c);

  protected:
    // Makes ShareText a click handler of shareButton.
    void start() override;
    void onApplicationFocus(bool hasFocus) override;

  private:
    engine::Routine ShareTextInAnroid();
    // Builds the send intent and starts the chooser around it; false (logged) when the
    // framework refused.
    bool launchShare(const std::string& shareSubject, const std::string& shareMessage);
};

}  // namespace velmoro
