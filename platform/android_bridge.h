// AndroidBridge: the game's reach into Android's framework classes by name, as a real JNI
// bridge offers it: classes, their static string fields and static methods, objects made with
// no arguments, instance methods and instance string fields.
//
// Every name is looked up when used. An unknown class, method or field, arguments of the wrong
// kinds, or a call the framework refuses raise AndroidBridgeError, as the Java exception would.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmoro::platform {

class AndroidBridgeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class JavaObject;
using JavaObjectPtr = std::shared_ptr<JavaObject>;
// An argument of a call: a Java int, a String or an object.
using JavaValue = std::variant<int, std::string, JavaObjectPtr>;
using JavaArgs = std::vector<JavaValue>;

class JavaObject {
  public:
    virtual ~JavaObject() = default;

    virtual const std::string& className() const = 0;
    // Calls a method that returns an object / an int; the method's result type must match.
    virtual JavaObjectPtr callObject(std::string_view method, const JavaArgs& args = {}) = 0;
    virtual int callInt(std::string_view method, const JavaArgs& args = {}) = 0;
    // Calls a method and drops whatever it returns.
    virtual void call(std::string_view method, const JavaArgs& args = {}) = 0;
    // Reads an instance field of type String.
    virtual std::string getString(std::string_view field) const = 0;
};

class JavaClass {
  public:
    virtual ~JavaClass() = default;

    // Reads a static field of type String.
    virtual std::string getStaticString(std::string_view field) const = 0;
    // A new object made by the class's constructor without arguments.
    virtual JavaObjectPtr newObject() = 0;
    // Calls a static method that returns an object.
    virtual JavaObjectPtr callStaticObject(std::string_view method, const JavaArgs& args = {}) = 0;
};

class AndroidBridge {
  public:
    virtual ~AndroidBridge() = default;

    // A framework class by its full name ("android.content.Intent").
    virtual std::shared_ptr<JavaClass> findClass(std::string_view name) = 0;
    // The app's running activity.
    virtual JavaObjectPtr currentActivity() = 0;
};

}  // namespace velmoro::platform
