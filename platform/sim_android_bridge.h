// SimAndroidBridge: the Android framework as far as the share flow reaches it, on the desktop.
//
//   android.content.Intent      new Intent(); setAction, setType, putExtra(String, String),
//                               setPackage (each returns the intent); static createChooser
//                               (Intent, String); static ACTION_SEND, ACTION_CHOOSER,
//                               EXTRA_SUBJECT, EXTRA_TEXT, EXTRA_INTENT, EXTRA_TITLE
//   the current activity        getPackageManager(); startActivity(Intent)
//   its package manager         getInstalledPackages(int) -> a java.util.List of
//                               android.content.pm.PackageInfo (field packageName)
//   java.util.List              size(), get(int)
//
// startActivity with a plain-text send intent (or a chooser around one) shows the share sheet
// on the simulated screen, which takes the focus until the player sends or cancels. Anything
// else raises AndroidBridgeError with the Java exception's name: an unknown class, method or
// field, arguments of the wrong kinds, a result of the wrong type, a list index out of range,
// an intent no installed app can take. Every call goes to the device's log as "android: ...".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/android_bridge.h"
#include "platform/device_simulator.h"

namespace velmoro::platform {

class SimAndroidBridge final : public AndroidBridge {
  public:
    SimAndroidBridge(std::shared_ptr<DeviceSimulator> device,
                     std::vector<std::string> installedPackages);
    ~SimAndroidBridge() override;

    std::shared_ptr<JavaClass> findClass(std::string_view name) override;
    JavaObjectPtr currentActivity() override;

    // What the simulated framework and its objects share; opaque outside the implementation.
    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace velmoro::platform
