// Scene-data files: building scenes and templates, references, bindings, and the errors.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/prefs/memory_store.h"
#include "engine/scene/content_library.h"
#include "engine/scene/json_data.h"
#include "engine/scene/json_prefetch.h"
#include "engine/scene/tree_dump.h"

namespace velmoro::engine {
namespace {

using ::testing::HasSubstr;

// Scene data fills this component by name in most of the scene tests. Between them its described
// fields cover the kinds of value a scene file can give: numbers, text, a vector, a colour, a
// flag, references, template paths and event bindings.
struct Panel : Component {
    int count = 0;
    float speed = 0.0f;
    std::string title;
    Vec3 offset{};
    Color tint{};
    bool isOpen = false;
    Ref<SceneObject> target;
    Ref<Transform> follow;
    Ref<Panel> other;
    TemplateRef car;
    std::vector<TemplateRef> levels;
    EventList onClick;
    // Left out of describe(), so data has no name for it. Open and Close append to it, which lets
    // a test check which bound methods ran, in what order and with what argument.
    std::vector<std::string> heard;

    // Takes a text, so a binding that passes a number, such as "arg": 3, must be refused while the
    // scene loads.
    void Open(std::string what) { heard.push_back("Open:" + what); }
    void Close() { heard.push_back("Close"); }

    // The quoted names are the keys scene files use and the names error messages quote. Renaming
    // one here breaks the JSON in the tests below, even if the member keeps its name.
    static void describe(ClassBuilder<Panel>& c) {
        c.field("count", &Panel::count)
            .field("speed", &Panel::speed)
            .field("title", &Panel::title)
            .field("offset", &Panel::offset)
            .field("tint", &Panel::tint)
            .field("isOpen", &Panel::isOpen)
            .field("target", &Panel::target)
            .field("follow", &Panel::follow)
            .field("other", &Panel::other)
            .field("car", &Panel::car)
            .field("levels", &Panel::levels)
            .field("onClick", &Panel::onClick);
        // Bindings find methods by these names. "Fly" is not among them, which is what the
        // unknown-method row relies on.
        c.method("Open", &Panel::Open).method("Close", &Panel::Close);
    }
};

// Looks for another root of the scene when it awakes.
struct Finder : Component {
    std::string lookFor;
    // Not described, so it starts false and can become true only through awake().
    bool hasFound = false;
    static void describe(ClassBuilder<Finder>& c) { c.field("lookFor", &Finder::lookFor); }

  protected:
    // The answer depends on when this runs. Canvas comes before Manager in the menu scene, so
    // building and awaking one root at a time would leave hasFound false.
    void awake() override { hasFound = world().find(lookFor) != nullptr; }
};

// Gives each test its own content folder, registry, preferences and world. A test writes its files
// first and then calls library() or loadError(), because the library reads the scene files when it
// is built.
class SceneDataTest : public ::testing::Test {
  protected:
    SceneDataTest() {
        // A parameterised test's name has a '/' in it; the folder must be one level, so that
        // removing it leaves nothing behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // For example, "FailsWithOneMessageAndBuildsNothing/3" becomes
        // "FailsWithOneMessageAndBuildsNothing-3".
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("velmoro-scene-" + std::to_string(::getpid()) + "-" + name);
        // A run that was killed leaves its folder behind, and a process id can come round again,
        // so old files are cleared before this test writes its own.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "content" / "scenes");
        // The registered name is what "type" must say in the data. "Nope" and "Ghost" are left
        // unregistered for the error tests.
        registry_.add<Panel>("Panel");
        registry_.add<Finder>("Finder");
        world_.setPrefs(&prefs_);
        world_.log().setEchoToStderr(false);
    }
    ~SceneDataTest() override { std::filesystem::remove_all(dir_); }

    // Takes a path relative to the content folder, makes the folders it needs and replaces a file
    // that is already there. The temporary stream closes at the end of its statement, so the text
    // is on disk before the caller goes on.
    void write(const std::string& relative, const std::string& text) {
        const auto file = dir_ / "content" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Builds the library on the first call and returns the same one afterwards. The constructor
    // may throw SceneDataError, as it does for two scenes with one build index; library_ then
    // stays null and the next call tries again.
    ContentLibrary& library() {
        if (!library_) {
            library_ = std::make_unique<ContentLibrary>(dir_ / "content", registry_);
            // Reached only once the library has been built, so a failed constructor never leaves
            // the world with a scene source.
            world_.setSceneSource(library_.get());
        }
        return *library_;
    }
    // The message of loading scene 0, or "" when it loads.
    std::string loadError() {
        try {
            // Inside the try because building the library can fail on bad data just as loading
            // can. A test then sees one message, whichever step refused the file.
            library();
            // Loads by build index, not by file name, so the scene under test must say "index": 0.
            world_.loadSceneNow(0);
        } catch (const SceneDataError& e) {
            // Copies the text into the returned string before the exception object goes away.
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir_;
    // Handed to the library when it is built, so it is declared before library_ and destroyed
    // after it.
    ComponentRegistry registry_;
    // The world gets a pointer to this store, so it is declared before world_ and outlives it.
    MemoryPreferenceStore prefs_;
    World world_;
    // Null until library() first succeeds, which gives a test time to write its files.
    std::unique_ptr<ContentLibrary> library_;
};

// Loads one scene that uses each feature once, then checks the built objects, the bindings, a
// template placed by the scene and a template copied at run time.
TEST_F(SceneDataTest, BuildsObjectsFieldsReferencesAndBindings) {
    // "Bonnet" is a path inside the template, counted from below its root, so each copy must point
    // at its own Bonnet.
    write("templates/cars/car0.json", R"({"name": "Car", "tag": "Player",
        "children": [{"name": "Bonnet"}],
        "components": [{"type": "Panel", "target": "Bonnet", "title": "car"}]})");
    write("templates/levels/level1.json", R"({"name": "Level 1"})");
    // Canvas names Manager in "lookFor", "other" and a binding, although Manager comes later in
    // the list. References can therefore be resolved only after the objects exist. "." stands for
    // the object that holds the component.
    write("scenes/menu.json", R"({"name": "MainMenu", "index": 0, "objects": [
        {"name": "Canvas", "components": [{"type": "Finder", "lookFor": "Manager"}], "children": [
            {"name": "Pause", "active": false},
            {"name": "Button", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
             "components": [{"type": "Panel", "count": 3, "speed": 2, "title": "go",
                             "offset": [1, 0, -1], "tint": "#FF000080", "isOpen": true,
                             "target": "Canvas/Pause", "follow": {"ref": "."},
                             "other": "Manager", "car": "cars/car0",
                             "levels": ["levels/level1"],
                             "onClick": [
                                {"target": "Manager", "component": "Panel", "method": "Open", "arg": "next"},
                                {"target": "Canvas/Pause", "method": "SetActive", "arg": true}]}]}]},
        {"name": "Manager", "components": [{"type": "Panel"}]},
        {"template": "cars/car0", "name": "Display car", "position": [0, 0, 5],
         "components": [{"type": "Panel", "title": "display"}]}
    ]})");
    // An assertion, since what follows dereferences objects that exist only if the load worked.
    ASSERT_EQ(loadError(), "");
    EXPECT_EQ(world_.activeSceneName(), "MainMenu");
    EXPECT_TRUE(world_.find("Canvas")->getComponent<Finder>()->hasFound)
        << "the whole scene exists before the first awake";

    SceneObject* button = world_.find("Canvas/Button");
    ASSERT_NE(button, nullptr);
    Panel* p = button->getComponent<Panel>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    // The file gives the whole number 2, which a float field accepts. The reverse, 1.5 for the int
    // field count, is refused in kBadCases.
    EXPECT_FLOAT_EQ(p->speed, 2.0f);
    EXPECT_EQ(p->title, "go");
    EXPECT_EQ(p->offset, Vec3(1, 0, -1));
    // The last two digits of "#FF000080" are alpha: hex 80 is 128, and 128/255 is about 0.502.
    EXPECT_NEAR(p->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_TRUE(p->isOpen);
    // Pause starts inactive, and a reference must still reach it.
    EXPECT_EQ(p->target.get(), world_.findPath("Canvas/Pause"));
    // A Ref<Transform> is written as an object path and ends at that object's transform. This one
    // uses the {"ref": ...} form where the fields beside it use a plain text.
    EXPECT_EQ(p->follow.get(), &button->transform());
    EXPECT_EQ(p->other.get(), world_.find("Manager")->getComponent<Panel>());
    EXPECT_EQ(p->car.path(), "cars/car0");
    ASSERT_EQ(p->levels.size(), 1u);
    // A turn of 90 degrees about y brings forward onto the x axis. The sine and cosine are
    // rounded, hence the tolerance.
    EXPECT_NEAR(button->transform().forward().x, 1.0f, 1e-5);
    // A single number for "scale" applies to the three axes: 2 gives (2, 2, 2).
    EXPECT_EQ(button->transform().localScale(), Vec3(2, 2, 2));

    // Runs both bindings. The first names a component, so it calls Open on Manager's Panel; the
    // second names none, so SetActive goes to the object Pause itself and turns it on.
    p->onClick.invoke();
    EXPECT_THAT(world_.find("Manager")->getComponent<Panel>()->heard,
                ::testing::ElementsAre("Open:next"));
    EXPECT_TRUE(world_.findPath("Canvas/Pause")->activeSelf());

    // The template copy keeps its own references inside the copy, with the override applied.
    SceneObject* display = world_.find("Display car");
    ASSERT_NE(display, nullptr);
    Panel* dp = display->getComponent<Panel>();
    // The scene entry lists a Panel with a title and nothing else. It changes the Panel the
    // template brought, since the target checked next still comes from the template.
    EXPECT_EQ(dp->title, "display");
    EXPECT_EQ(dp->target.get(), &display->transform().child(0)->object());
    // The scene entry gives no tag, so the template's stays.
    EXPECT_EQ(display->tag(), "Player");

    // A template field copies on demand.
    SceneObject* spawned = world_.instantiate(p->car, Vec3(0, 1, 0), kQuatIdentity);
    ASSERT_NE(spawned, nullptr);
    // Still "car": the title "display" belongs to the copy the scene placed and must not leak into
    // the template.
    EXPECT_EQ(spawned->getComponent<Panel>()->title, "car");
    // This must be the new copy's own child, not the Bonnet of the display car.
    EXPECT_EQ(spawned->getComponent<Panel>()->target.get(),
              &spawned->transform().child(0)->object());

    const std::string dump = dumpTreeJson(world_);
    EXPECT_THAT(dump, HasSubstr("\"path\": \"Canvas/Button\""));
    EXPECT_THAT(dump, HasSubstr("\"method\": \"Open\""));
}

struct BadCase {
    const char* what;
    const char* scene;        // text of scenes/bad.json
    // A slot that is not needed holds "", which the test skips.
    const char* expected[3];  // substrings of the message
};

// Test names show the row, not its bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.what;
}

// Each row: bad scene data, and what the one message must name.
const BadCase kBadCases[] = {
    {"not JSON",
     R"({"name": "S", "index": 0, "objects": [ {"name": ]})",
     {"scenes/bad.json:1:", "not valid JSON", ""}},
    {"unknown component type",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
     {"scenes/bad.json", "object 'A/B'", "unknown component type 'Nope'"}},
    {"unknown field",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "colour": 1}]}]})",
     {"object 'A'", "Panel", "unknown field 'colour'"}},
    {"wrong value type",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "count": "three"}]}]})",
     {"object 'A'", "Panel field 'count'", "expected a whole number, found a text"}},
    {"a fraction for a whole number",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "count": 1.5}]}]})",
     {"Panel field 'count'", "expected a whole number", ""}},
    {"reference to nothing",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "target": "A/Missing"}]}]})",
     {"object 'A'", "Panel field 'target'", "no object at path 'A/Missing'"}},
    {"reference to an object without the component",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "other": "B"}]}, {"name": "B"}]})",
     {"Panel field 'other'", "object 'B' has no Panel", ""}},
    {"missing template",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "car": "cars/nope"}]}]})",
     {"Panel field 'car'", "there is no template 'cars/nope'", ""}},
    {"template path leaving the content folder",
     R"({"name": "S", "index": 0, "objects": [{"template": "../../etc/passwd"}]})",
     {"scenes/bad.json", "template", "not a template path"}},
    {"binding to an unknown method",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "onClick": [{"target": ".", "component": "Panel", "method": "Fly"}]}]}]})",
     {"Panel field 'onClick'", "Panel has no method Fly", ""}},
    {"binding with the wrong argument",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "onClick": [{"target": ".", "component": "Panel", "method": "Open", "arg": 3}]}]}]})",
     {"Panel.Open takes a text", "gives a whole number", ""}},
    {"unknown object key",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "colour": "red"}]})",
     {"object 'A'", "unknown key 'colour'", ""}},
    {"bad position",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "position": [1, 2]}]})",
     {"object 'A'", "position", "expected a list of 3 numbers, found 2 items"}},
    {"a number too large for a double",
     "{\"name\": \"S\", \"index\": 0,\n \"objects\": [{\"name\": \"A\", \"position\": [1e99999, 0, 0]}]}",
     {"scenes/bad.json:2:", "not valid JSON", "number overflow"}},
    {"a position too large for a float",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
     {"object 'A'", "position", "not a finite number"}},
    {"a float field too large for a float",
     R"({"name": "S", "index": 0, "objects": [{"name": "A", "scale": -1e300}]})",
     {"object 'A'", "scale", "not a finite number"}},
    {"a build index past a whole number's range",
     R"({"name": "S", "index": 1e12, "objects": []})",
     {"scenes/bad.json", "index", ""}},
};

// Joins the fixture with the row parameter, so each bad scene gets a fresh folder and an empty
// world.
class BadSceneTest : public SceneDataTest, public ::testing::WithParamInterface<BadCase> {};

// The rows with large numbers fail at different stages. 1e99999 is beyond a double (about
// 1.8e308), so the JSON reader refuses it and gives the line. 1e39 and -1e300 fit a double but not
// a float (about 3.4e38), so they are refused when the object's values are read, and the message
// names the object.
TEST_P(BadSceneTest, FailsWithOneMessageAndBuildsNothing) {
    const BadCase& c = GetParam();
    write("scenes/bad.json", c.scene);
    // Covers both building the library and loading the scene, so a row need not know which of the
    // two refuses its data.
    const std::string message = loadError();
    for (const char* part : c.expected) {
        if (*part != '\0') {
            EXPECT_THAT(message, HasSubstr(part)) << c.what;
        }
    }
    // The world was empty before the load, so a root found here can only come from the failed
    // scene.
    EXPECT_TRUE(world_.roots().empty()) << c.what << ": a half-built scene was left";
    // Counts components apart from roots, so one that outlived its discarded object would still
    // show up.
    EXPECT_EQ(world_.liveComponentCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadSceneTest, ::testing::ValuesIn(kBadCases));

// Feeds the loader nesting far past the limit and expects an ordinary error with a file and line,
// then checks that moderate nesting still works.
TEST_F(SceneDataTest, DataNestedTooDeeplyIsRefusedWithItsPlace) {
    // Deep enough to overflow the stack of a recursive reader or builder.
    const auto nested = [](const std::string& open, const std::string& close, int depth) {
        // Writes the openings and then as many closings, so nested("[", "]", 3) gives "[[[]]]".
        // The text is valid JSON, and depth alone is the reason to refuse it.
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    // The first text nests plain lists, the second nests real scene objects. Each of the 8000
    // objects adds an object and a list, so that text is 16000 levels deep and more.
    const std::string cases[] = {
        "{\"name\": \"S\", \"index\": 0, \"objects\": [" + nested("[", "]", 20000) + "]}",
        "{\"name\": \"S\", \"index\": 0,\n\"objects\": [" +
            nested(R"({"name": "A", "children": [)", "]}", 8000) + "]}",
    };
    for (const std::string& scene : cases) {
        write("scenes/bad.json", scene);
        const std::string message = loadError();
        EXPECT_THAT(message, HasSubstr("scenes/bad.json:"));
        EXPECT_THAT(message, HasSubstr("nested more than 256 deep"));
    }
    // Nesting a scene really uses still loads.
    write("scenes/bad.json", "{\"name\": \"S\", \"index\": 0, \"objects\": [" +
                                 nested(R"({"name": "A", "children": [)", "]}", 60) + "]}");
    // 60 objects make 120 levels, and the outer object and its "objects" list bring that to 122,
    // under the limit of 256. The file has the same name as the refused ones, so the new text must
    // be read afresh.
    EXPECT_EQ(loadError(), "");
}

// The texts hold the largest and smallest signed 64-bit numbers and the largest unsigned one. As a
// double, 9223372036854775807 rounds up to 2^63, one past the signed range, so a writer that
// converts to an integer has to mind these edges.
TEST(SceneDataJson, WholeNumbersAtTheEdgesOf64BitsWriteBackAsTheyRead) {
    for (const char* text : {"[9223372036854775807]", "[-9223372036854775808]",
                             "[18446744073709551615]", "[1.5e300, -0, 7]"}) {
        const DataValue read = parseJson(text, "edge");
        const DataValue again = parseJson(toJson(read), "again");
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(again.asList().size(), read.asList().size()) << text;
        for (std::size_t i = 0; i < read.asList().size(); ++i) {
            // Compares values, not text, so 1.5e300 may be written another way, and -0 counts as
            // equal to 0.
            EXPECT_EQ(again.asList()[i].asNumber(), read.asList()[i].asNumber()) << text;
        }
    }
}

// Reads each text in full and shallowly and compares what is written back. A shallow read keeps
// the top level and its plain values, but a list or object inside comes back empty: "a": [true,
// null] becomes "a":[].
TEST(SceneDataJson, ReadsEveryKindOfValueInTheOrderWritten) {
    const struct {
        const char* text;
        const char* full;     // what parseJson reads, written back
        const char* shallow;  // what parseJsonShallow reads, written back
    } cases[] = {
        {R"({"b": 1, "a": [true, null, "x", 2.5, {"k": []}], "c": {"d": -3}})",
         R"({"b":1,"a":[true,null,"x",2.5,{"k":[]}],"c":{"d":-3}})",
         R"({"b":1,"a":[],"c":{}})"},
        // A key given twice keeps its first place and its last value.
        {R"({"a": 1, "b": 2, "a": [3]})", R"({"a":[3],"b":2})", R"({"a":[],"b":2})"},
        {"// a comment\n[1, /* inside */ \"two\", [3, [4]]]", R"([1,"two",[3,[4]]])",
         R"([1,"two",[]])"},
        {R"("only")", R"("only")", R"("only")"},
        {R"({"\u00e9t\u00e9": "\ud83d\ude97"})", "{\"\u00e9t\u00e9\":\"\U0001F697\"}",
         "{\"\u00e9t\u00e9\":\"\U0001F697\"}"},
        // A byte order mark from an editor is not part of the data.
        {"\xEF\xBB\xBF[1, {\"a\": 2}]", R"([1,{"a":2}])", R"([1,{}])"},
    };
    for (const auto& c : cases) {
        // toJson writes no spaces and keeps the order of the keys, so comparing the texts also
        // checks the order.
        EXPECT_EQ(toJson(parseJson(c.text, "t")), c.full) << c.text;
        EXPECT_EQ(toJson(parseJsonShallow(c.text, "t")), c.shallow) << c.text;
    }
    // Both read all of the text: an error deep inside is found by either, at its place.
    const struct {
        const char* text;
        const char* place;
    } bad[] = {{"{\"a\": [1,\n  {\"b\": tru}]}", "t:2:"},
               {"[[[1]]", "t:1:"},
               // Half a surrogate pair is no character: it cannot be written back as UTF-8.
               {"[\"ok\",\n \"\\udd58\"]", "t:2:"},
               {"{\"\\ud83d\": 1}", "t:1:"}};
    for (const auto& c : bad) {
        // Slot 0 takes the message of the full read and slot 1 that of the shallow read.
        std::string errors[2];
        for (const bool isShallow : {false, true}) {
            try {
                isShallow ? parseJsonShallow(c.text, "t") : parseJson(c.text, "t");
                // Reached only when nothing was thrown. The slot then stays empty and the checks
                // below fail too.
                ADD_FAILURE() << c.text << " was read";
            } catch (const SceneDataError& e) {
                errors[isShallow ? 1 : 0] = e.what();
            }
        }
        EXPECT_THAT(errors[0], HasSubstr(c.place)) << c.text;
        EXPECT_THAT(errors[0], HasSubstr("not valid JSON")) << c.text;
        // Equal messages mean that skipping the inner values does not change where or how an error
        // is reported.
        EXPECT_EQ(errors[0], errors[1]) << c.text;
    }
}

// The optional key list lets a shallow read end early, which is how broken text after the wanted
// keys can go unnoticed. Without the list the whole text is checked.
TEST(SceneDataJson, ShallowReadingStopsOnceItHasEnough) {
    // Both keys must have been seen before the reader may stop, in either order. In the second
    // text "name" completes the pair, so "x" is left out, while "objects" was passed earlier and
    // is kept as an empty list.
    constexpr std::string_view kEnough[] = {"name", "index"};
    // Once both are read, the rest is neither kept nor checked.
    EXPECT_EQ(toJson(parseJsonShallow(R"({"name": "S", "index": 1, "objects": [{"name": ]})", "t",
                                      kEnough)),
              R"({"name":"S","index":1})");
    // While one is missing the reader goes on, checking all it passes.
    EXPECT_EQ(toJson(parseJsonShallow(R"({"objects": [[1]], "index": 1, "name": "S", "x": 2})",
                                      "t", kEnough)),
              R"({"objects":[],"index":1,"name":"S"})");
    // "tru" stands between the two keys. "index" is still missing when the reader gets there, so
    // the error counts.
    EXPECT_THROW(parseJsonShallow(R"({"name": "S", "objects": [tru], "index": 1})", "t", kEnough),
                 SceneDataError);
    // A '\0' byte does not end the text early.
    EXPECT_THROW(parseJsonShallow(std::string_view("[1]\0[2]", 7), "t"), SceneDataError);
}

// The clash is found when the library is built, before a scene is asked for, so a game with two
// such files fails at its start.
TEST_F(SceneDataTest, DuplicateBuildIndexIsRefusedAtStart) {
    write("scenes/a.json", R"({"name": "A", "index": 1, "objects": []})");
    write("scenes/b.json", R"({"name": "B", "index": 1, "objects": []})");
    try {
        // Called directly, not through loadError(), which would hide whether building or loading
        // threw.
        library();
        FAIL() << "a duplicate build index was accepted";
    } catch (const SceneDataError& e) {
        // b.json is reported as the file at fault, so a.json must have claimed the index first.
        EXPECT_THAT(e.what(), HasSubstr("scenes/b.json"));
        EXPECT_THAT(e.what(), HasSubstr("build index 1 is already used by"));
    }
}

// A scene may name a template whose file exists but cannot be built. The load accepts it, and the
// fault shows when a copy is asked for. A template with no file fails the load instead, as a row
// of kBadCases shows.
TEST_F(SceneDataTest, ABrokenTemplateFailsItsCopyNotTheGame) {
    write(
        "scenes/s.json",
        R"({"name": "S", "index": 0, "objects": [{"name": "A", "components": [{"type": "Panel", "car": "cars/broken"}]}]})");
    write("templates/cars/broken.json", R"({"name": "Car", "components": [{"type": "Ghost"}]})");
    ASSERT_EQ(loadError(), "");
    // Turned on after the load, so what is recorded comes from the copy.
    world_.log().setRecording(true);
    Panel* p = world_.find("A")->getComponent<Panel>();
    // The caller gets null and no exception, so game code has to be ready for a null copy. The
    // reason goes to the log.
    EXPECT_EQ(world_.instantiate(p->car), nullptr);
    ASSERT_FALSE(world_.log().recorded().empty());
    EXPECT_THAT(world_.log().recorded().back(), HasSubstr("unknown component type 'Ghost'"));
}

// The template lists itself as a child, so building it without a check would never end.
TEST_F(SceneDataTest, ATemplateThatContainsItselfIsRefused) {
    write("scenes/s.json", R"({"name": "S", "index": 0, "objects": [{"template": "loop"}]})");
    write("templates/loop.json", R"({"name": "Loop", "children": [{"template": "loop"}]})");
    EXPECT_THAT(loadError(), HasSubstr("contains a copy of itself"));
    // The scene is refused as a whole, with no outer copies left in the world.
    EXPECT_TRUE(world_.roots().empty());
}

// What the read-ahead gives is what reading on the spot gives: the value, or the same error.
TEST_F(SceneDataTest, FilesReadAheadReadAsOnTheSpot) {
    write("templates/good.json", R"({"name": "Good", "position": [1, 2.5, -3]})");
    // The break is on the second line, so that the messages compared below carry a line other than
    // 1.
    write("templates/bad.json", "{\"name\": \"Bad\",\n \"position\": [1, }");
    // take() looks a file up by its path, so the paths asked for are built the same way as those
    // given to the prefetch.
    const auto file = [this](const char* name) { return dir_ / "content" / "templates" / name; };
    // The yardstick: the value as text, or the error's message, so that both outcomes compare as
    // strings.
    const auto onTheSpot = [](const std::filesystem::path& f) {
        try {
            return toJson(readJsonFile(f, "label"));
        } catch (const SceneDataError& e) {
            return std::string(e.what());
        }
    };
    // The label is the same as in onTheSpot, since it can appear in the messages. gone.json is
    // never written, and a missing file must not make the constructor throw; its error waits for
    // take().
    JsonPrefetch prefetch(
        {{file("good.json"), "label"}, {file("bad.json"), "label"}, {file("gone.json"), "label"}});
    for (const char* name : {"good.json", "bad.json", "gone.json"}) {
        std::string ahead;
        try {
            // Gives the value, or throws the error that reading this file met.
            const auto value = prefetch.take(file(name));
            ASSERT_TRUE(value) << name;
            ahead = toJson(*value);
        } catch (const SceneDataError& e) {
            ahead = e.what();
        }
        EXPECT_EQ(ahead, onTheSpot(file(name))) << name;
        // A result is handed out once. A second take() comes back empty and does not throw, even
        // for a file whose first take() threw.
        EXPECT_FALSE(prefetch.take(file(name))) << name << " taken twice";
    }
    // A file the prefetch was not given yields an empty result, not an error.
    EXPECT_FALSE(prefetch.take(file("other.json")));

    // A scene's templates are read ahead: a broken one fails the load with its own place.
    write("scenes/s.json",
          R"({"name": "S", "index": 0, "objects": [{"template": "good", "children": [{"template": "bad"}]}]})");
    write("scenes/t.json",
          R"({"name": "T", "index": 1, "objects": [{"name": "A", "children": [{"template": "good"}]}, {"template": "good"}]})");
    const std::string error = loadError();
    EXPECT_THAT(error, HasSubstr("content/templates/bad.json:2:"));
    EXPECT_THAT(error, HasSubstr("not valid JSON"));
    // The same world goes on to load scene 1 after scene 0 failed, and its tree becomes the
    // pattern for the loop below.
    world_.loadSceneNow(1);
    const std::string built = dumpTreeJson(world_);

    // The same with the scene itself read ahead, from the start, with its templates.
    for (const int scene : {0, 1}) {
        // A new library for each pass, so nothing the first one has read can stand in for the
        // read-ahead.
        ContentLibrary ahead(dir_ / "content", registry_);
        ahead.readAhead(scene);
        // Declared after the library it points to, so it is destroyed first.
        World world;
        world.setPrefs(&prefs_);
        world.log().setEchoToStderr(false);
        world.setSceneSource(&ahead);
        try {
            world.loadSceneNow(scene);
            // Meant for scene 1. If scene 0 loaded by mistake its tree would differ from built, so
            // the test would still fail.
            EXPECT_EQ(dumpTreeJson(world), built);
        } catch (const SceneDataError& e) {
            // Meant for scene 0, whose message must match the one from loading without
            // readAhead().
            EXPECT_EQ(e.what(), error);
        }
    }
}

TEST_F(SceneDataTest, KnowsWhichTemplatesThereAre) {
    write("scenes/s.json", R"({"name": "S", "index": 0, "objects": []})");
    write("templates/top.json", R"({"name": "Top"})");
    write("templates/levels/level1.json", R"({"name": "L1"})");
    write("templates/levels/level2.json", R"({"name": "L2"})");
    // Shares its name with levels/level1, so a lookup that ignored the folder would also find
    // "levels/deeper/level2".
    write("templates/levels/deeper/level1.json", R"({"name": "D"})");
    write("templates/levels/notes.txt", "not a template");
    std::filesystem::create_directories(dir_ / "content" / "templates" / "levels" / "folder.json");
    const struct {
        const char* path;
        bool isThere;
    } cases[] = {
        {"top", true},
        {"levels/level1", true},
        {"levels/level2", true},
        {"levels/level3", false},
        {"levels/deeper/level1", true},
        {"levels/deeper/level2", false},
        {"levels/notes", false},   // not a .json file
        {"levels/folder", false},  // a folder, not a file
        {"nowhere/level1", false},
        {"levels/../top", false},
        {"levels", false},
    };
    ContentLibrary& content = library();
    for (int pass = 0; pass < 2; ++pass) {  // answered alike once the folders are known
        for (const auto& c : cases) EXPECT_EQ(content.hasTemplate(c.path), c.isThere) << c.path;
    }
    // A level author's file stands for a template, there or not.
    write("mine.json", R"({"name": "Mine"})");
    // The file lies outside the templates folder and level9 has no file of its own, so the answer
    // below can only come from the override.
    content.overrideTemplate(world_, "levels/level9", dir_ / "content" / "mine.json");
    EXPECT_TRUE(content.hasTemplate("levels/level9"));
}

// A maker supplies template text for paths that have no file. The test checks which paths count as
// templates, that a file comes first, that made text is kept, and that bad made text is reported
// like a bad file.
TEST_F(SceneDataTest, AMakerMakesTheTemplatesNoFileHolds) {
    write("scenes/s.json", R"({"name": "S", "index": 0, "objects": [
        {"name": "A", "components": [{"type": "Panel", "levels": ["made/one", "made/two"]}]}]})");
    // The maker would accept this path too, which sets up the check of which one wins.
    write("templates/made/two.json", R"({"name": "From the file"})");
    int madeCount = 0;
    // makes() only answers whether a path can be made, while text() produces the JSON. Both are
    // set before the load because the scene names "made/one", which would otherwise be a missing
    // template.
    library().setTemplateMaker({
        .makes = [](std::string_view path) { return path.starts_with("made/") && path != "made/three"; },
        .text =
            [&madeCount](std::string_view path) {
                // Counts the calls of text(), not the questions put to makes().
                ++madeCount;
                // "made/bad" is accepted by makes() but gives JSON that breaks off, so the failure
                // comes when it is read.
                return std::string(path == "made/bad" ? R"({"name": )" : R"({"name": "Made"})");
            },
    });
    ASSERT_EQ(loadError(), "");
    EXPECT_TRUE(library().hasTemplate("made/one"));
    // Refused by makes() despite its prefix, so the maker's answer decides and not the folder.
    EXPECT_FALSE(library().hasTemplate("made/three"));
    EXPECT_FALSE(library().hasTemplate("other/one"));

    const Panel* p = world_.find("A")->getComponent<Panel>();
    ASSERT_EQ(p->levels.size(), 2u);
    // The first copy has the text made; the next line must use what was kept.
    EXPECT_EQ(world_.instantiate(p->levels[0])->name(), "Made");
    EXPECT_EQ(world_.instantiate(p->levels[0])->name(), "Made");
    EXPECT_EQ(world_.instantiate(p->levels[1])->name(), "From the file");
    // The load, the hasTemplate calls and three copies together ask for text once, for "made/one".
    EXPECT_EQ(madeCount, 1) << "a made template is made once, and a file wins over the maker";

    world_.log().setRecording(true);
    EXPECT_EQ(world_.instantiate(TemplateRef("made/bad")), nullptr);
    ASSERT_FALSE(world_.log().recorded().empty());
    // The message gives the path a file would have had, though none exists.
    EXPECT_THAT(world_.log().recorded().back(), HasSubstr("templates/made/bad.json"));
}

// A template path is made of names joined by single slashes. A space inside a name is allowed; an
// empty part, a leading or trailing slash, ".." and a backslash are not.
TEST(TemplatePathTest, OnlyPlainNamesAreTemplatePaths) {
    EXPECT_TRUE(isSafeTemplatePath("cars/car0"));
    EXPECT_TRUE(isSafeTemplatePath("levels/level 12"));
    EXPECT_FALSE(isSafeTemplatePath(""));
    EXPECT_FALSE(isSafeTemplatePath("/etc/passwd"));
    EXPECT_FALSE(isSafeTemplatePath("cars/../../secret"));
    EXPECT_FALSE(isSafeTemplatePath("cars//car0"));
    EXPECT_FALSE(isSafeTemplatePath("cars/car0/"));
    EXPECT_FALSE(isSafeTemplatePath("cars\\car0"));
}

}  // namespace
}  // namespace velmoro::engine
