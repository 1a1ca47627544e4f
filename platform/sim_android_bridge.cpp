// The simulated Android framework: a few classes described by tables, and their objects.
#include "platform/sim_android_bridge.h"

#include <algorithm>
#include <functional>
#include <map>

#include <fmt/format.h>

namespace velmoro::platform {
namespace {

constexpr std::string_view kIntent = "android.content.Intent";
constexpr std::string_view kActivity = "android.app.Activity";
constexpr std::string_view kPackageManager = "android.content.pm.PackageManager";
constexpr std::string_view kPackageInfo = "android.content.pm.PackageInfo";
constexpr std::string_view kList = "java.util.List";

// The caller reads these through Intent's static fields and hands them back as actions and extra
// keys; startActivity compares with the same constants, so both ends agree.
constexpr std::string_view kActionSend = "android.intent.action.SEND";
constexpr std::string_view kActionChooser = "android.intent.action.CHOOSER";
constexpr std::string_view kExtraSubject = "android.intent.extra.SUBJECT";
constexpr std::string_view kExtraText = "android.intent.extra.TEXT";
constexpr std::string_view kExtraIntent = "android.intent.extra.INTENT";
constexpr std::string_view kExtraTitle = "android.intent.extra.TITLE";

// Arguments are told apart only this far. All objects are one kind, so a method that needs a
// certain class has to check it itself, through objectArg.
enum class Kind { Int, String, Object };
// Has to name the alternative of Result that the method's function really returns. The typed calls
// on SimObject and SimClass take that alternative out with std::get, which throws when it is
// another one.
enum class Returns { Nothing, Int, Object };
using Result = std::variant<std::monostate, int, JavaObjectPtr>;

class SimObject;

struct Method {
    std::string name;
    std::vector<Kind> args;
    Returns returns = Returns::Nothing;
    std::function<Result(SimObject* self, const JavaArgs& args)> run;  // self: null if static
};

// The constructor of SimAndroidBridge fills this by position, so the order of the members matters
// there. The maps use std::less<> so that a string_view can be looked up without making a string.
struct ClassTable {
    std::string name;
    bool isConstructible = false;
    std::map<std::string, std::string, std::less<>> staticStrings;
    std::vector<std::string> stringFields;
    std::vector<Method> methods;
    std::vector<Method> staticMethods;
};

// A null object pointer counts as Object too, so it can match a method; dispatch refuses it
// afterwards.
Kind kindOf(const JavaValue& v) {
    if (std::holds_alternative<int>(v)) return Kind::Int;
    if (std::holds_alternative<std::string>(v)) return Kind::String;
    return Kind::Object;
}

std::string_view kindName(Kind k) {
    switch (k) {
        case Kind::Int:
            return "int";
        case Kind::String:
            return "String";
        case Kind::Object:
            return "Object";
    }
    return "?";
}

std::string_view returnsName(Returns r) {
    switch (r) {
        case Returns::Nothing:
            return "void";
        case Returns::Int:
            return "int";
        case Returns::Object:
            return "an object";
    }
    return "?";
}

// Declared early because dispatch uses it, while its definition needs nothing but className.
std::string describeArgs(const JavaArgs& args);

}  // namespace

// The state shared by the bridge, its classes and its objects. Each SimClass and SimObject holds a
// shared pointer to it, so the class tables they refer to outlive the bridge if need be. The
// functions inside the tables hold a plain pointer instead: the Core owns them, and a shared
// pointer there would form a cycle that is never freed.
struct SimAndroidBridge::Core : std::enable_shared_from_this<Core> {
    std::shared_ptr<DeviceSimulator> device;
    // Read in two places: getInstalledPackages lists these ids, and startActivity accepts a target
    // package only if it is among them.
    std::vector<std::string> installed;
    std::map<std::string, ClassTable, std::less<>> classes;

    // A new object of one of the classes above.
    JavaObjectPtr make(std::string_view className);
    void startActivity(SimObject& intent);
};

namespace {

using Core = SimAndroidBridge::Core;

class SimObject final : public JavaObject, public std::enable_shared_from_this<SimObject> {
  public:
    // table has to be an entry of core's classes: only a reference is kept, and core_ is what
    // keeps it valid.
    SimObject(std::shared_ptr<Core> core, const ClassTable& table)
        : core_(std::move(core)), table_(table) {}

    const std::string& className() const override { return table_.name; }
    // The std::get cannot fail as long as the table is truthful, because dispatch has already
    // compared the declared return with the wanted one. callInt rests on the same check.
    JavaObjectPtr callObject(std::string_view method, const JavaArgs& args) override {
        return std::get<JavaObjectPtr>(invoke(method, args, Returns::Object));
    }
    int callInt(std::string_view method, const JavaArgs& args) override {
        return std::get<int>(invoke(method, args, Returns::Int));
    }
    // Asking for Nothing accepts a method with any return and drops its result, so a setter that
    // returns its intent can be called this way as well.
    void call(std::string_view method, const JavaArgs& args) override {
        invoke(method, args, Returns::Nothing);
    }
    // Only fields declared in the class table can be read. packageName of a PackageInfo is one; an
    // intent's action is kept in the same map but is not declared, so reading it here throws. A
    // declared field that was never set reads as an empty string.
    std::string getString(std::string_view field) const override {
        if (std::find(table_.stringFields.begin(), table_.stringFields.end(), field) ==
            table_.stringFields.end()) {
            throw AndroidBridgeError(fmt::format(
                "java.lang.NoSuchFieldError: no String field {} in {}", field, table_.name));
        }
        const auto it = fields.find(field);
        return it == fields.end() ? std::string() : it->second;
    }

    // For the bridge's own use: unlike getString it does not ask whether the field is declared, so
    // startActivity can read an intent's action, type and package.
    std::string stringField(std::string_view name) const {
        const auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    }
    // An extra that is absent and one that holds something other than a string both read as empty.
    std::string stringExtra(std::string_view key) const {
        const auto it = extras.find(key);
        if (it == extras.end() || !std::holds_alternative<std::string>(it->second)) return {};
        return std::get<std::string>(it->second);
    }

    // The object's state: string fields (also the intent's action, type and package), an
    // intent's extras, a list's items.
    std::map<std::string, std::string, std::less<>> fields;
    // Holds any argument kind, because a chooser keeps its wrapped intent here as an object next
    // to its title as a string.
    std::map<std::string, JavaValue, std::less<>> extras;
    std::vector<JavaObjectPtr> items;

  private:
    Result invoke(std::string_view method, const JavaArgs& args, Returns wanted);

    std::shared_ptr<Core> core_;
    const ClassTable& table_;
};

// Finds the method whose name and argument kinds match, checks what it returns, runs it.
Result dispatch(Core& core, const ClassTable& table, const std::vector<Method>& methods,
                SimObject* self, std::string_view name, const JavaArgs& args, Returns wanted) {
    // The text is made once, for the device's record and for the null error below. Recording comes
    // before the checks, so a refused call is in the record too.
    const std::string call = fmt::format("{}.{}({})", table.name, name, describeArgs(args));
    core.device->record("android: " + call);
    const Method* found = nullptr;
    bool isNameKnown = false;
    for (const Method& m : methods) {
        if (m.name != name) continue;
        // Only shapes the message: an unknown name reads as has no such method, a known name with
        // the wrong arguments as has no method, each followed by the kinds passed, such as
        // get(String).
        isNameKnown = true;
        // The sizes are compared first, because std::equal takes its length from m.args alone and
        // would run past the end of a shorter args.
        const bool matches = m.args.size() == args.size() &&
                             std::equal(m.args.begin(), m.args.end(), args.begin(),
                                        [](Kind k, const JavaValue& v) { return kindOf(v) == k; });
        if (matches) found = &m;
    }
    if (found == nullptr) {
        std::string kinds;
        for (const JavaValue& a : args)
            kinds += (kinds.empty() ? "" : ", ") + std::string(kindName(kindOf(a)));
        throw AndroidBridgeError(
            fmt::format("java.lang.NoSuchMethodError: {} has no {}method {}({})", table.name,
                        isNameKnown ? "" : "such ", name, kinds));
    }
    // A typed call needs exactly the declared return. callInt on a list's get is refused here,
    // since get returns an object.
    if (wanted != Returns::Nothing && found->returns != wanted) {
        throw AndroidBridgeError(
            fmt::format("java.lang.NoSuchMethodError: {}.{} returns {}, not {}", table.name, name,
                        returnsName(found->returns), returnsName(wanted)));
    }
    // A null object is refused for every method alike, after the method has been found, so the
    // table functions receive only non-null objects.
    for (const JavaValue& a : args) {
        if (const auto* object = std::get_if<JavaObjectPtr>(&a); object != nullptr && !*object) {
            throw AndroidBridgeError(fmt::format("java.lang.NullPointerException in {}", call));
        }
    }
    return found->run(self, args);
}

Result SimObject::invoke(std::string_view method, const JavaArgs& args, Returns wanted) {
    return dispatch(*core_, table_, table_.methods, this, method, args, wanted);
}

class SimClass final : public JavaClass {
  public:
    SimClass(std::shared_ptr<Core> core, const ClassTable& table)
        : core_(std::move(core)), table_(table) {}

    // Unlike the calls and newObject, reading a static field leaves no trace in the device's
    // record.
    std::string getStaticString(std::string_view field) const override {
        const auto it = table_.staticStrings.find(field);
        if (it == table_.staticStrings.end()) {
            throw AndroidBridgeError(fmt::format(
                "java.lang.NoSuchFieldError: no static String field {} in {}", field, table_.name));
        }
        return it->second;
    }
    // Of the classes in the tables only Intent can be made this way; the others are handed out by
    // currentActivity or by methods. The test has to be here, as Core::make does not look at
    // isConstructible.
    JavaObjectPtr newObject() override {
        core_->device->record(fmt::format("android: new {}()", table_.name));
        if (!table_.isConstructible) {
            throw AndroidBridgeError(
                fmt::format("java.lang.NoSuchMethodError: {} has no constructor without arguments",
                            table_.name));
        }
        return core_->make(table_.name);
    }
    // Searches the static methods only and passes a null self, so the functions in that table must
    // not use it.
    JavaObjectPtr callStaticObject(std::string_view method, const JavaArgs& args) override {
        return std::get<JavaObjectPtr>(
            dispatch(*core_, table_, table_.staticMethods, nullptr, method, args, Returns::Object));
    }

  private:
    std::shared_ptr<Core> core_;
    const ClassTable& table_;
};

// Strings are quoted and objects shown by class name: the number 7, the text a and a null object
// give 7, "a", null.
std::string describeArgs(const JavaArgs& args) {
    std::string out;
    for (const JavaValue& a : args) {
        if (!out.empty()) out += ", ";
        if (const int* i = std::get_if<int>(&a)) {
            out += std::to_string(*i);
        } else if (const auto* s = std::get_if<std::string>(&a)) {
            out += '"' + *s + '"';
        } else {
            const auto& object = std::get<JavaObjectPtr>(a);
            out += object ? object->className() : "null";
        }
    }
    return out;
}

const std::string& stringArg(const JavaArgs& args, std::size_t i) {
    return std::get<std::string>(args[i]);
}

// The dispatcher has checked that the argument is an object, which the std::get needs; the class
// is checked here. An object that is not a SimObject fails the cast and is refused like one of the
// wrong class. The message counts from 1, so index 0 is argument 1.
SimObject& objectArg(const JavaArgs& args, std::size_t i, std::string_view className) {
    auto* object = dynamic_cast<SimObject*>(std::get<JavaObjectPtr>(args[i]).get());
    if (object == nullptr || object->className() != className) {
        throw AndroidBridgeError(fmt::format(
            "java.lang.ClassCastException: argument {} is not an {}", i + 1, className));
    }
    return *object;
}

// An intent's setter: stores its String argument and returns the intent, as Java's do.
Method intentSetter(std::string name, std::string field) {
    // The function owns its copy of the field name, since it outlives this call. It returns the
    // very object it was called on, not a copy, so chained setters all change one intent.
    return {std::move(name),
            {Kind::String},
            Returns::Object,
            [field = std::move(field)](SimObject* self, const JavaArgs& args) -> Result {
                self->fields[field] = stringArg(args, 0);
                return std::static_pointer_cast<JavaObject>(self->shared_from_this());
            }};
}

}  // namespace

// The lookup is not checked, so className has to be one of the names in the tables.
// shared_from_this needs the Core to be owned by a shared pointer, which the bridge's constructor
// sees to before any table function can run.
JavaObjectPtr SimAndroidBridge::Core::make(std::string_view className) {
    return std::make_shared<SimObject>(shared_from_this(), classes.find(className)->second);
}

// Resolves the intent to a share sheet. A chooser is replaced by the intent it wraps and lends its
// title; what remains has to be a plain-text send to an installed or unnamed package. Anything
// else throws as if no app could handle it.
void SimAndroidBridge::Core::startActivity(SimObject& intent) {
    SimObject* target = &intent;
    std::string title;
    // Only one layer is unwrapped. A chooser around another chooser leaves the chooser action on
    // the target, which is then refused below.
    if (intent.stringField("action") == kActionChooser) {
        const auto it = intent.extras.find(kExtraIntent);
        auto* wrapped =
            it == intent.extras.end() || !std::holds_alternative<JavaObjectPtr>(it->second)
                ? nullptr
                : dynamic_cast<SimObject*>(std::get<JavaObjectPtr>(it->second).get());
        if (wrapped == nullptr) {
            throw AndroidBridgeError(
                "android.content.ActivityNotFoundException: a chooser without an intent");
        }
        target = wrapped;
        title = intent.stringExtra(kExtraTitle);
    }
    const std::string action = target->stringField("action");
    const std::string package = target->stringField("package");
    // An intent without a package may go to any app, so it passes even when the installed list is
    // empty. A named package has to match an installed id exactly.
    const bool isInstalled = package.empty() || std::find(installed.begin(), installed.end(),
                                                          package) != installed.end();
    if (action != kActionSend || target->stringField("type") != "text/plain" || !isInstalled) {
        throw AndroidBridgeError(fmt::format(
            "android.content.ActivityNotFoundException: No Activity found to handle Intent "
            "{{ act={} typ={} pkg={} }}",
            action, target->stringField("type"), package));
    }
    // The title stays empty when the intent was started without a chooser.
    DeviceSimulator::ShareSheet sheet{title, target->stringExtra(kExtraSubject),
                                      target->stringExtra(kExtraText),
                                      package.empty() ? "any app" : package};
    // A second sheet is not an error for the caller: the sheet on screen stays, the attempt is
    // recorded, and startActivity returns normally.
    if (!device->showShareSheet(std::move(sheet))) {
        device->record("android: startActivity: a share sheet is already on screen");
    }
}

SimAndroidBridge::SimAndroidBridge(std::shared_ptr<DeviceSimulator> device,
                                   std::vector<std::string> installedPackages)
    : core_(std::make_shared<Core>()) {
    core_->device = std::move(device);
    core_->installed = std::move(installedPackages);
    // For the table functions to capture. They run only through a SimClass or SimObject, which
    // keeps the Core alive, so the pointer is valid whenever it is used.
    Core* core = core_.get();

    ClassTable intent{std::string(kIntent), true, {}, {}, {}, {}};
    intent.staticStrings = {
        {"ACTION_SEND", std::string(kActionSend)},
        {"ACTION_CHOOSER", std::string(kActionChooser)},
        {"EXTRA_SUBJECT", std::string(kExtraSubject)},
        {"EXTRA_TEXT", std::string(kExtraText)},
        {"EXTRA_INTENT", std::string(kExtraIntent)},
        {"EXTRA_TITLE", std::string(kExtraTitle)},
    };
    // The field names given to the setters have to match those startActivity reads. Setting a
    // field again replaces its value, and putExtra does the same for a key.
    intent.methods = {
        intentSetter("setAction", "action"),
        intentSetter("setType", "type"),
        intentSetter("setPackage", "package"),
        {"putExtra",
         {Kind::String, Kind::String},
         Returns::Object,
         [](SimObject* self, const JavaArgs& args) -> Result {
             self->extras[stringArg(args, 0)] = stringArg(args, 1);
             return std::static_pointer_cast<JavaObject>(self->shared_from_this());
         }},
    };
    intent.staticMethods = {
        {"createChooser",
         {Kind::Object, Kind::String},
         Returns::Object,
         [core](SimObject*, const JavaArgs& args) -> Result {
             // Called for its check alone: it throws when the first argument is not an Intent.
             objectArg(args, 0, kIntent);
             auto chooser = core->make(kIntent);
             // The cast needs no check, because make creates nothing but SimObjects.
             auto& c = static_cast<SimObject&>(*chooser);
             c.fields["action"] = std::string(kActionChooser);
             // Stores the pointer, not a copy, so changes made to the wrapped intent after this
             // call still count when the chooser is started.
             c.extras[std::string(kExtraIntent)] = args[0];
             c.extras[std::string(kExtraTitle)] = stringArg(args, 1);
             return chooser;
         }},
    };

    ClassTable activity{std::string(kActivity), false, {}, {}, {}, {}};
    activity.methods = {
        {"getPackageManager",
         {},
         Returns::Object,
         [core](SimObject*, const JavaArgs&) -> Result { return core->make(kPackageManager); }},
        {"startActivity",
         {Kind::Object},
         Returns::Nothing,
         [core](SimObject*, const JavaArgs& args) -> Result {
             core->startActivity(objectArg(args, 0, kIntent));
             return {};
         }},
    };

    ClassTable packageManager{std::string(kPackageManager), false, {}, {}, {}, {}};
    packageManager.methods = {
        {"getInstalledPackages",
         {Kind::Int},
         Returns::Object,
         [core](SimObject*, const JavaArgs&) -> Result {
             // Builds a new list on each call, with one PackageInfo for each installed id in the
             // order given to the bridge. The int argument is required for the match but has no
             // effect.
             auto list = core->make(kList);
             for (const std::string& id : core->installed) {
                 auto info = core->make(kPackageInfo);
                 static_cast<SimObject&>(*info).fields["packageName"] = id;
                 static_cast<SimObject&>(*list).items.push_back(std::move(info));
             }
             return list;
         }},
    };

    // packageName has to be declared here: getInstalledPackages sets it without a check, but
    // getString refuses a field that is not listed.
    ClassTable packageInfo{std::string(kPackageInfo), false, {}, {"packageName"}, {}, {}};

    ClassTable list{std::string(kList), false, {}, {}, {}, {}};
    list.methods = {
        {"size",
         {},
         Returns::Int,
         [](SimObject* self, const JavaArgs&) -> Result {
             return static_cast<int>(self->items.size());
         }},
        {"get",
         {Kind::Int},
         Returns::Object,
         [](SimObject* self, const JavaArgs& args) -> Result {
             const int index = std::get<int>(args[0]);
             // Valid indexes run from 0 to size minus 1: with two packages, 1 is the last and 2
             // throws.
             if (index < 0 || static_cast<std::size_t>(index) >= self->items.size()) {
                 throw AndroidBridgeError(
                     fmt::format("java.lang.IndexOutOfBoundsException: Index: {}, Size: {}", index,
                                 self->items.size()));
             }
             return self->items[static_cast<std::size_t>(index)];
         }},
    };

    for (ClassTable* table : {&intent, &activity, &packageManager, &packageInfo, &list}) {
        // Copied before the table is moved from, since the key is the table's own name. The moved
        // functions stay valid, as they capture the Core and not the table.
        const std::string name = table->name;
        core_->classes.emplace(name, std::move(*table));
    }
}

SimAndroidBridge::~SimAndroidBridge() = default;

// Each call makes a new handle on the same table. The lookup is recorded first, so an unknown
// class shows in the record before the exception.
std::shared_ptr<JavaClass> SimAndroidBridge::findClass(std::string_view name) {
    core_->device->record(fmt::format("android: find class {}", name));
    const auto it = core_->classes.find(name);
    if (it == core_->classes.end()) {
        throw AndroidBridgeError(fmt::format("java.lang.ClassNotFoundException: {}", name));
    }
    return std::make_shared<SimClass>(core_, it->second);
}

// A new object each time; an activity carries no state here, so one serves as well as another.
JavaObjectPtr SimAndroidBridge::currentActivity() {
    core_->device->record("android: current activity");
    return core_->make(kActivity);
}

}  // namespace velmoro::platform
