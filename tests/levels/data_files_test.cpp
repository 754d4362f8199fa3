// World and level files: the shipped ones load; bad ones give one clear log line, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/log.h"
#include "packages/traffic/lane_network.h"
#include "platform/assets.h"
#include "scenes/level_file.h"
#include "scenes/world_file.h"
#include "support/test_app.h"

namespace bl {
namespace {

// Each test, and each case where lines are counted, takes a fresh log, so the lines found in it
// come from its own readings alone.
EngineLog quiet_log() { return EngineLog(EngineLog::Options{false, true, {}}); }

TEST(WorldFile, ShippedCityLoadsAndEveryLaneLeadsOn) {
  EngineLog log = quiet_log();
  auto world = load_world_file(default_world_path(), log);
  // The message checks for an empty log first, because back() on an empty list is undefined and a
  // load could fail without a line.
  ASSERT_TRUE(world) << (log.lines().empty() ? "" : log.lines().back());
  EXPECT_GE(world->roads.roads.size(), 100u);
  EXPECT_GE(world->places.size(), 40u) << "room for 20 distinct mission routes";
  auto net = traffic::LaneNetwork::build(world->roads);
  // A lane with no next lane would be a dead end for the vehicles driving on it.
  for (int i = 0; i < net.lane_count(); ++i) ASSERT_GT(net.lane(i).next_count, 0) << "lane " << i;
  // With -1 for both arguments the query must return the lanes of the whole network, so its size
  // is compared with the forward and backward lanes summed over the roads of the file.
  EXPECT_EQ(net.road_lanes(-1, -1).size(), [&] {
    std::size_t n = 0;
    for (auto& r : world->roads.roads) n += r.lanes_forward + r.lanes_backward;
    return n;
  }());
  ASSERT_NE(world->place("Market Street 3 eastbound"), nullptr);
  EXPECT_FLOAT_EQ(world->place("Market Street 3 eastbound")->pose.yaw, 90.0f);
  // A good file must load without writing a line, so a warning on the shipped city fails here too.
  EXPECT_TRUE(log.lines().empty());
}

TEST(LevelFile, ExamplesLoadWithTheirRouteAndChildOrder) {
  EngineLog log = quiet_log();
  auto run = load_level_file(asset_dir() / "levels/example_passenger_run.json", log);
  ASSERT_TRUE(run) << (log.lines().empty() ? "" : log.lines().back());
  EXPECT_EQ(run->level, 3);
  // Stops the test here if the list is short, since the checks below index it directly up to child
  // 4.
  ASSERT_GE(run->environment.children.size(), 6u);
  const auto& kids = run->environment.children;
  EXPECT_FALSE(kids[0].active);
  EXPECT_EQ(kids[1].kind, LevelObjectKind::Zone);
  EXPECT_EQ(kids[1].tag, "park");
  EXPECT_EQ(kids[4].tag, "finish");
  EXPECT_FALSE(kids[4].active);
  ASSERT_FALSE(run->autopilot.empty());
  // The route has to end in a stop; the assertion before it keeps back() from being called on an
  // empty route.
  EXPECT_TRUE(run->autopilot.back().stop);

  auto course = load_level_file(asset_dir() / "levels/example_gate_course.json", log);
  ASSERT_TRUE(course);
  // at() throws if the child has no component, which the test framework reports as a failure,
  // where plain indexing would be undefined.
  const auto& timer = course->environment.children[1].components.at(0);
  EXPECT_EQ(timer.class_name, "Timer");
  ASSERT_EQ(timer.fields.size(), 1u);
  // The value must be held as an int: std::get throws if the whole number 90 was stored as another
  // type of the variant.
  EXPECT_EQ(std::get<int>(timer.fields[0].second), 90);
}

// One faulty text and the single line it must give, shared by the level and the world cases. The
// name becomes the end of the test's name, so it must be unique within its list and made of
// letters, digits or underscores.
struct BadFile {
  const char* name;
  std::string text;
  std::string line;  // the expected log line after "KIND file SOURCE: "
};

// Nested empty lists: deep(3) gives "[[[]]]". Placed inside an object, the deepest list is one
// level further down than the count says.
std::string deep(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The valid opening of a level, left open after a comma: a case adds at least one more member and
// the closing brace, so that its fault is the first one met. Cases wrap it in std::string because
// two character pointers cannot be joined with +.
const char* level_ok_head = R"({"format": 1, "level": 2, "start": {"position": [0, 0, 0]}, )";

class BadLevel : public testing::TestWithParam<BadFile> {};

// Exactly one line is expected, so reading must stop at the first fault instead of listing later
// ones or reporting the same fault again from an outer level.
TEST_P(BadLevel, GivesOneLineWithPointerAndReason) {
  EngineLog log = quiet_log();
  EXPECT_FALSE(parse_level(GetParam().text, "bad.json", log));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "level file bad.json: " + GetParam().line);
}

// Bytes count from 1, and a text that ends early is faulted one past its end: the 23 bytes of
// Truncated give byte 24. Several texts hold more than one fault and so fix the reading order:
// NewerFormat also lacks a level, and AutopilotTooFast lacks an environment, yet format and
// autopilot are reported. List entries count from 0, so ZoneWithoutTag, whose first child {} is
// valid, points at child 1. In paths a key's "~" is written "~0" and its "/" is written "~1",
// which turns "a~/b" into "a~0~1b".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLevel,
    testing::Values(
        BadFile{"Empty", "", "(document): not valid JSON (at byte 1)"},
        BadFile{"Truncated", R"({"format": 1, "level": )", "(document): not valid JSON (at byte 24)"},
        BadFile{"NotAnObject", "[1, 2]", "(document): expected an object, found array"},
        BadFile{"TooDeep", R"({"format": 1, "x": )" + deep(100000) + "}", "(document): nested deeper than 64 levels"},
        // The innermost list lies inside 64 lists and objects, then 65; the depth is found where the
        // parser meets it, so before a fault after it and never past a fault before it.
        BadFile{"DeepAtTheCap", R"({"format": 1, "x": )" + deep(64) + "}", "/level: missing"},
        BadFile{"DeepPastTheCap", R"({"format": 1, "x": )" + deep(65) + "}", "(document): nested deeper than 64 levels"},
        BadFile{"DeepThenBroken", R"({"format": 1, "x": )" + std::string(70, '['), "(document): nested deeper than 64 levels"},
        BadFile{"BrokenThenDeep", R"({"format": 1 "x": )" + deep(70) + "}", "(document): not valid JSON (at byte 16)"},
        BadFile{"NoFormat", R"({"level": 1})", "/format: missing"},
        BadFile{"NewerFormat", R"({"format": 2})", "/format: expected a whole number from 1 to 1, found 2"},
        BadFile{"LevelOutOfRange", R"({"format": 1, "level": 0})", "/level: expected a whole number from 1 to 99, found 0"},
        BadFile{"LevelAsText", R"({"format": 1, "level": "3"})", "/level: expected a whole number, found \"3\""},
        BadFile{"StartNotAVector", R"({"format": 1, "level": 2, "start": {"position": [0, 0]}})",
                "/start/position: expected [x, y, z]"},
        BadFile{"NaNLikeNumber", R"({"format": 1, "level": 2, "start": {"position": [0, 1e300, 0]}})",
                "/start/position/1: expected a number from -1e+06 to 1e+06, found 1e+300"},
        BadFile{"NoEnvironment", std::string(level_ok_head) + R"("autopilot": []})", "/environment: missing"},
        BadFile{"AutopilotTooFast", std::string(level_ok_head) + R"("autopilot": [{"position": [0, 0, 0], "speed": 500}]})",
                "/autopilot/0/speed: expected a number from 1 to 90, found 500"},
        BadFile{"UnknownKind", std::string(level_ok_head) + R"("environment": {"children": [{"kind": "volcano"}]}})",
                "/environment/children/0/kind: unknown kind \"volcano\" (group, marker, zone, gate, obstacle, prop or passenger)"},
        BadFile{"ZoneWithoutTag", std::string(level_ok_head) + R"("environment": {"children": [{}, {"kind": "zone", "size": [1, 1, 1]}]}})",
                "/environment/children/1/tag: missing"},
        BadFile{"ZeroSize", std::string(level_ok_head) + R"("environment": {"children": [{"kind": "obstacle", "size": [1, 0, 1]}]}})",
                "/environment/children/0/size: sizes must be above 0 and at most 1000"},
        BadFile{"BadColour", std::string(level_ok_head) + R"("environment": {"children": [{"mesh": {"color": "red"}}]}})",
                "/environment/children/0/mesh/color: expected a colour \"#rrggbb\", found \"red\""},
        BadFile{"FieldsNotAnObject", std::string(level_ok_head) + R"("environment": {"components": [{"class": "Timer", "fields": 3}]}})",
                "/environment/components/0/fields: expected an object of field values"},
        BadFile{"FieldValueObject", std::string(level_ok_head) + R"("environment": {"components": [{"class": "T", "fields": {"a~/b": {}}}]}})",
                "/environment/components/0/fields/a~0~1b: expected true, false, a number, a text or a list of them"}),
    [](const auto& info) { return std::string(info.param.name); });

// A valid ground and depot, left open after a comma like the level opening, so that world cases
// fail on junctions, roads, blocks or places.
const char* world_head = R"({"format": 1, "ground": {"min": [0, 0], "max": [100, 100]}, "depot": {"position": [0, 0, 0]}, )";

// A suite of its own, since each list of cases is bound to one suite and these texts go through
// parse_world.
class BadWorld : public testing::TestWithParam<BadFile> {};

// The same rule as for levels, one line and no result, with the "world file" prefix.
TEST_P(BadWorld, GivesOneLineWithPointerAndReason) {
  EngineLog log = quiet_log();
  EXPECT_FALSE(parse_world(GetParam().text, "city.json", log));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "world file city.json: " + GetParam().line);
}

// GroundInsideOut fails on one axis alone: 100 lies beyond 0 but -5 does not, and its missing
// depot goes unreported because the ground is read first. DuplicateJunction likewise has no roads
// but stops at the second "A". RoadTooShort names a single end and gives no points, so there is no
// second end to measure to. The later cases use points 50 apart, which need no junctions, to get
// past that check; the lane count of 9 then breaks the limit for one direction, while 0 and 0 are
// each in range and fail only together.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadWorld,
    testing::Values(
        BadFile{"GroundInsideOut", R"({"format": 1, "ground": {"min": [0, 0], "max": [100, -5]}})",
                "/ground/max: must lie beyond \"min\" on both axes"},
        BadFile{"NoRoads", std::string(world_head) + R"("junctions": [], "roads": []})", "/roads: a city needs at least one road"},
        BadFile{"DuplicateJunction", std::string(world_head) + R"("junctions": [{"id": "A", "position": [0, 0, 0]}, {"id": "A", "position": [1, 0, 0]}]})",
                "/junctions/1/id: \"A\" is used twice"},
        BadFile{"UnknownJunction", std::string(world_head) + R"("junctions": [{"id": "A", "position": [0, 0, 0]}], "roads": [{"id": "R", "from": "A", "to": "B", "lanes": [1, 1]}]})",
                "/roads/0/to: no junction \"B\""},
        BadFile{"RoadTooShort", std::string(world_head) + R"("junctions": [{"id": "A", "position": [0, 0, 0]}], "roads": [{"id": "R", "from": "A", "lanes": [1, 1]}]})",
                "/roads/0: a road needs two ends at least 1 m apart (\"from\", \"to\" or \"points\")"},
        BadFile{"NoLanes", std::string(world_head) + R"("junctions": [], "roads": [{"id": "R", "points": [[0, 0, 0], [0, 0, 50]], "lanes": [0, 0]}]})",
                "/roads/0/lanes: a road needs at least one lane"},
        BadFile{"TooManyLanes", std::string(world_head) + R"("junctions": [], "roads": [{"id": "R", "points": [[0, 0, 0], [0, 0, 50]], "lanes": [9, 1]}]})",
                "/roads/0/lanes/0: expected a whole number from 0 to 4, found 9"},
        BadFile{"BlockKind", std::string(world_head) + R"("junctions": [], "roads": [{"id": "R", "points": [[0, 0, 0], [0, 0, 50]], "lanes": [1, 1]}], "blocks": [{"kind": "lake", "min": [0, 0], "max": [1, 1]}]})",
                "/blocks/0/kind: expected \"buildings\", \"park\" or \"depot\""},
        BadFile{"PlaceOnUnknownRoad", std::string(world_head) + R"("junctions": [], "roads": [{"id": "R", "points": [[0, 0, 0], [0, 0, 50]], "lanes": [1, 1]}], "places": [{"name": "P", "road": "Q", "position": [0, 0, 0]}]})",
                "/places/0/road: no road \"Q\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFiles, UnreadableAndOversizedFilesAreRefused) {
  test::TempDir dir;
  EngineLog log = quiet_log();
  EXPECT_FALSE(load_level_file(dir.path() / "missing.json", log));
  // A directory exists but cannot be read as a file, and must give the same reason as a missing
  // path.
  EXPECT_FALSE(load_world_file(dir.path(), log));  // a directory
  std::filesystem::path big = dir.path() / "big.json";
  {
    // The inner scope closes the stream, so the whole file is on disk before it is loaded.
    std::ofstream out(big);
    // 17 x 2^20 letters and two quotes, just over 17 MiB against the limit of 16. The text is
    // valid JSON, so the size is what refuses it, not a syntax fault.
    out << '"' << std::string(17u << 20, 'x') << '"';
  }
  EXPECT_FALSE(load_level_file(big, log));
  auto lines = log.lines();
  // Three refusals give three lines, in the order of the calls above; the assertion also guards
  // the indexing that follows.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "level file " + (dir.path() / "missing.json").string() + ": (document): cannot read the file");
  EXPECT_EQ(lines[1], "world file " + dir.path().string() + ": (document): cannot read the file");
  EXPECT_EQ(lines[2], "level file " + big.string() + ": (document): file larger than 16 MiB");
}

// A level's start alone: every shipped level gives the start its whole file gives; a fault past
// the start is left for the whole reading, and a start that cannot be read so gives the whole
// reading's line.
TEST(LevelFile, StartsReadAloneMatchTheWholeFileAndFaultsBeforeThemAreReported) {
  EngineLog log = quiet_log();
  for (int level = 1; level <= 20; ++level) {
    auto whole = load_level_file(level_path(level), log);
    auto start = load_level_start(level_path(level), log);
    // Both results are dereferenced below, so a level that fails to load ends the test here with
    // its number.
    ASSERT_TRUE(whole && start) << level;
    // Compared exactly, without a tolerance: both readings take the same number from the same file
    // and must not differ even by rounding.
    EXPECT_EQ(start->position, whole->start_position) << level;
    EXPECT_EQ(start->yaw, whole->start_yaw) << level;
  }
  // front() is evaluated only when the assertion fails, and then the log holds at least one line.
  ASSERT_TRUE(log.lines().empty()) << log.lines().front();

  // An empty optional in start means the reading must fail; otherwise it holds the values
  // expected.
  struct Case {
    const char* name;
    std::string text;
    std::optional<LevelStart> start;
    std::string line;  // after "level file FILE: ", empty for none
  };
  // The first three cases succeed without a line although two of them hold faults after the start,
  // an unknown kind and a text for the level; NestedStart also has an unknown member with lists
  // inside, which must be skipped without losing the end of the start object. In StartLast the
  // environment comes first and has to be passed over. The other four fail: BrokenBeforeTheStart
  // stops at the second comma, byte 26, before any start is seen, and BadYaw exceeds the limit of
  // 360.
  const Case cases[] = {
      {"FaultAfterTheStart", std::string(level_ok_head) + R"("environment": {"kind": "zonk"}})", LevelStart{}, ""},
      {"NestedStart", R"({"format": 1, "start": {"position": [1, 2, 3], "yaw": -45, "x": [[{}]]}, "level": "x"})",
       LevelStart{{1, 2, 3}, -45}, ""},
      {"StartLast", R"({"format": 1, "level": 1, "environment": {}, "start": {"position": [4, 5, 6]}})",
       LevelStart{{4, 5, 6}, 0}, ""},
      {"BadYaw", R"({"format": 1, "level": 1, "start": {"position": [0, 0, 0], "yaw": 400}, "environment": {}})",
       std::nullopt, "/start/yaw: expected a number from -360 to 360, found 400"},
      {"NoStart", R"({"format": 1, "level": 1, "environment": {}})", std::nullopt, "/start: missing"},
      {"BrokenBeforeTheStart", R"({"format": 1, "level": 1,, "start": {"position": [0, 0, 0]}})", std::nullopt,
       "(document): not valid JSON (at byte 26)"},
      {"StartNotAnObject", R"({"format": 1, "level": 1, "start": 7, "environment": {}})", std::nullopt,
       "/start: expected an object, found number"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const std::filesystem::path file = dir.path() / (std::string(c.name) + ".json");
    // The temporary stream closes at the end of the statement, so the reading below sees the full
    // text.
    std::ofstream(file) << c.text;
    // A log for each case keeps the count of one line below from including what earlier cases
    // wrote.
    EngineLog case_log = quiet_log();
    auto start = load_level_start(file, case_log);
    // Ends the test on a mismatch, so that inside the branch below both optionals are known to
    // hold a value.
    ASSERT_EQ(start.has_value(), c.start.has_value()) << c.name;
    if (start) {
      EXPECT_EQ(start->position, c.start->position) << c.name;
      EXPECT_EQ(start->yaw, c.start->yaw) << c.name;
    }
    // A start that was read must leave the log empty, even where a later part of the file is
    // faulty.
    if (c.line.empty()) {
      EXPECT_TRUE(case_log.lines().empty()) << c.name;
    } else {
      ASSERT_EQ(case_log.lines().size(), 1u) << c.name;
      EXPECT_EQ(case_log.lines()[0], "level file " + file.string() + ": " + c.line) << c.name;
    }
  }
}

}  // namespace
}  // namespace bl
