// Debug mode: the value texts, the watch list, the information texts, the
// run commands and the step loop while paused.
#include "run/Debug_State.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/Platform_DebugWindow.h"
#include "run/Debug_Commands.h"
#include "run/Run_Main.h"
#include "run/Run_Room.h"
#include "run/Runtime.h"
#include "world/World_TestSupport.h"

using namespace px;
using pxtest::CodeAction;
using pxtest::WorldRun;

namespace {

// Wraps a double in an RValue through setReal, so the text functions below can be fed reals
// directly.
RValue Real(double v) {
  RValue r;
  r.setReal(v);
  return r;
}

// The cases pin the shown text: whole values print with no decimals, -0 prints as "0" and 3e15 is
// written out in full rather than with an exponent.
TEST(DebugText, RealsShowWithTheFewestDecimalsThatHoldThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2, "2"},
      {-7, "-7"},
      {0.25, "0.25"},
      {1.0 / 3, "0.3333333333"},
      {0.125, "0.1250"},
      {-1.5, "-1.50"},
      {1e-6, "0.000001"},
      {1.23456789, "1.2345678900"},
      {0.00000012, "0.00000012"},
      {-0.0, "0"},
      {3e15, "3000000000000000"},
  };
  // The value is streamed after a failed check so the message names the case that broke.
  for (const auto& c : cases) EXPECT_EQ(DebugValueText(Real(c.value)), c.text) << c.value;
  // A string that begins like a number is shown as its text, with no conversion.
  RValue s;
  s.setString("1.5 apples");
  EXPECT_EQ(DebugValueText(s), "1.5 apples");
}

// Values start at column 20: "x:" plus 18 blanks. A name of 20 or more characters gets no padding,
// and the value follows the colon directly.
TEST(DebugText, VariableLinesArePaddedToTwentyAndDropNuls) {
  EXPECT_EQ(DebugVariableLine("x", Real(3)), "x:                  3\r\n");
  EXPECT_EQ(DebugVariableLine("a_rather_long_name_here", Real(0.5)),
            "a_rather_long_name_here:0.50\r\n");
  RValue s;
  // A three-character string with a NUL in the middle; the line keeps "ab" and drops the NUL.
  s.setString(std::string("a\0b", 3));
  EXPECT_EQ(DebugVariableLine("s", s), "s:                  ab\r\n");
  // The separator is 32 underscores ending in CRLF, the same ending as the variable lines.
  EXPECT_EQ(DebugSeparatorLine(), std::string(32, '_') + "\r\n");
}

// A room with two balls (ids 100001 and 100002) and a wall (100003); the
// balls count their steps in `steps` and move right by 2 each step.
struct DebugRoom {
  // Debug mode is switched on before anything runs. The instances have fixed ids so tests can name
  // them in watches and commands, and roomOrder {0} makes the one room "rm" the room the game
  // starts in.
  DebugRoom() {
    w.rt.flags.debugFlag = true;
    ball = w.AddObject("obj_ball");
    const std::int32_t wall = w.AddObject("obj_wall");
    w.On(ball, EventKind::Create, 0, {CodeAction("steps = 0")});
    w.On(ball, EventKind::Step, kEvStepNormal, {CodeAction("steps += 1; x += 2;")});
    CRoom room;
    room.instances = {{.x = 10, .y = 20, .object = ball, .id = 100001, .creation_code = ""},
                      {.x = 50, .y = 60, .object = ball, .id = 100002, .creation_code = ""},
                      {.x = 0, .y = 0, .object = wall, .id = 100003, .creation_code = ""}};
    w.rt.resources.rooms.add("rm", room);
    w.rt.resources.roomOrder = {0};
    w.rt.resources.lastInstanceId = 100003;
  }
  // Starts the game in its room without running a step.
  void Begin() {
    // Start, then running, then GameStart; the three room instances are made by then, and the
    // balls' create events have set steps to 0.
    EXPECT_TRUE(w.Start());
    w.rt.run.running = true;
    EXPECT_TRUE(GameStart(w.rt));
    EXPECT_EQ(w.rt.world.instances.size(), 3u);
  }
  // Runs the game in debug mode with these commands; what they printed.
  std::string Run(const std::string& commands, std::int64_t maxSteps = 100) {
    // The commands are parsed under the name "cmds", and a parse error fails the test. Pointing
    // out at the member stream gathers everything the run prints; maxSteps caps the run so a
    // script that never stops still ends.
    DebugCommandFile file = ParseDebugCommands(commands, "cmds");
    EXPECT_EQ(file.error, "");
    file.out = &out;
    SetDebugCommands(w.rt, std::move(file));
    w.rt.maxSteps = maxSteps;
    // Run calls Start itself, so a test uses either Begin or Run, not both.
    EXPECT_TRUE(w.Start());
    RunGameDebugging(w.rt);
    return out.str();
  }
  WorldRun w;
  // Object index of the ball, so tests can add more events to it.
  std::int32_t ball = 0;
  std::ostringstream out;
};

// The seven watches cover formatting, a compile error and run errors. "11" follows from ball
// 100001 still at x = 10, since Begin runs no step.
TEST(DebugWatches, ShowValuesCompileErrorsAndRunErrorsWithoutStoppingTheGame) {
  DebugRoom r;
  Runtime& rt = r.w.rt;
  r.Begin();
  for (const char* e : {"1/3", "0.25", "2", "x +", "(100001).x + 1", "global.missing", "'a' + 'b'"})
    AddWatch(rt, e);
  // The report count is taken before the refresh so the check below proves failing watches add
  // nothing to it.
  const int errorsBefore = rt.code.report.count;
  RefreshDebug(rt);
  std::vector<std::string> values;
  for (const DebugWatch& w : Debug(rt).watches) values.push_back(w.value);
  EXPECT_EQ(values, (std::vector<std::string>{"0.3333333333", "0.25", "2", "COMPILE ERROR", "11",
                                              "ERROR", "ab"}));
  // A failing watch is not reported: it would stop the game or fill the
  // error window every step.
  EXPECT_EQ(rt.code.report.count, errorsBefore);
  EXPECT_FALSE(rt.code.report.aborting);
  // status[1] counts the room's three instances.
  EXPECT_EQ(Debug(rt).status[1], "3 inst");
}

// Trace: a; b; then row 0 becomes c; index 2, the empty last row, appends d; index 1 with an empty
// answer is left alone, giving c;b;d.
TEST(DebugWatches, RowsAreAddedChangedDeletedClearedSavedAndLoaded) {
  WorldRun w;
  Runtime& rt = w.rt;
  const auto rows = [&] {
    std::string text;
    for (const DebugWatch& watch : Debug(rt).watches) text += watch.expression + ";";
    return text;
  };
  AddWatch(rt, "a");
  AddWatch(rt, "");  // an empty answer adds nothing
  AddWatch(rt, "b");
  ChangeWatch(rt, 0, "c");
  ChangeWatch(rt, 2, "d");  // the empty last row: a new row
  ChangeWatch(rt, 1, "");   // an empty answer changes nothing
  EXPECT_EQ(rows(), "c;b;d;");
  // Index 3 is past the three rows and deletes nothing.
  DeleteWatch(rt, 3);  // the empty last row stays
  DeleteWatch(rt, 0);
  EXPECT_EQ(rows(), "b;d;");
  // Saved rows end in CRLF.
  const std::string saved = SaveWatches(rt);
  EXPECT_EQ(saved, "b\r\nd\r\n");
  ClearWatches(rt);
  EXPECT_EQ(rows(), "");
  AddWatch(rt, "first");
  // Loading appends to "first" rather than replacing it, accepts LF endings and makes no row for
  // the blank line.
  LoadWatches(rt, saved + "\nx + y\n");
  EXPECT_EQ(rows(), "first;b;d;x + y;");
}

// Index 1 (id 100002) is marked deleted and so is left out. The columns are right-aligned under a
// 36-underscore line, and no sprite is set, hence <undefined>.
TEST(DebugInfo, AllInstancesListsIdObjectAndSpriteInColumns) {
  DebugRoom r;
  r.Begin();
  r.w.rt.world.instances.at(1).deleted = true;
  EXPECT_EQ(AllInstancesText(r.w.rt), "   Id     Object Name    Sprite Name\r\n" +
                                          std::string(36, '_') +
                                          "\r\n"
                                          "100001       obj_ball    <undefined>\r\n"
                                          "100003       obj_wall    <undefined>\r\n");
}

// Locals open by id or by object name. Built-in x and y come first and the object's own variables
// come after the separator.
TEST(DebugInfo, LocalsFollowAnIdOrTheFirstInstanceOfAnObject) {
  DebugRoom r;
  Runtime& rt = r.w.rt;
  r.Begin();
  DebugInfo* byId = ShowLocalVariables(rt, "100002");
  DebugInfo* byName = ShowLocalVariables(rt, "obj_ball");
  ASSERT_TRUE(byId && byName);
  EXPECT_EQ(byId->caption, "Local Variables for 100002");
  EXPECT_TRUE(byId->text.starts_with("x:                  50\r\ny:                  60\r\n"))
      << byId->text;
  EXPECT_NE(byId->text.find("\r\nid:                 100002\r\n"), std::string::npos);
  EXPECT_TRUE(byId->text.ends_with(DebugSeparatorLine() + "steps:              0\r\n"));
  EXPECT_NE(byName->text.find("id:                 100001\r\n"), std::string::npos);

  // The first ball destroyed: the object's window moves to the next one.
  r.w.Run(rt.world.instances.at(0), "instance_destroy()");
  RefreshDebug(rt);
  EXPECT_NE(byName->text.find("id:                 100002\r\n"), std::string::npos);
  // An unknown id still gets a window, holding a message instead of variables.
  DebugInfo* missing = ShowLocalVariables(rt, "12345");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->text, "NO SUCH INSTANCE EXISTS");
}

// Windows are opened with the ids "0" to "kMaxLocalWindows - 1". One more yields nullptr and the
// list keeps its size.
TEST(DebugInfo, AHundredAndFirstLocalsWindowIsNotMade) {
  WorldRun w;
  for (std::size_t i = 0; i < kMaxLocalWindows; ++i)
    ASSERT_NE(ShowLocalVariables(w.rt, std::to_string(i)), nullptr);
  EXPECT_EQ(ShowLocalVariables(w.rt, "obj"), nullptr);
  EXPECT_EQ(Debug(w.rt).locals.size(), kMaxLocalWindows);
  // A hidden window is used again.
  Debug(w.rt).locals[40].visible = false;
  DebugInfo* again = ShowLocalVariables(w.rt, "obj");
  EXPECT_EQ(again, &Debug(w.rt).locals[40]);
}

// The built-in groups come first, mouse_x leading. The empty keyboard_string closes its group
// before the separator and score. The game's own globals follow the last separator, in the order
// they were set, and 0.5 shows as "0.50".
TEST(DebugInfo, GlobalVariablesListTheBuiltInGroupsThenTheGamesGlobals) {
  DebugRoom r;
  Runtime& rt = r.w.rt;
  r.Begin();
  r.w.Run(rt.world.instances.at(0), "score = 15; global.level = 'two'; global.ratio = 0.5");
  const std::string text = GlobalVariablesText(rt);
  const std::string separator = DebugSeparatorLine();
  EXPECT_TRUE(text.starts_with("mouse_x:            0\r\n")) << text;
  EXPECT_NE(text.find("keyboard_string:    \r\n" + separator + "score:              15\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("room_speed:         30\r\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with(separator + "level:              two\r\nratio:              0.50\r\n"))
      << text;
}

TEST(DebugMessages, AreKeptOnlyInDebugModeEachFollowedByAnEmptyLine) {
  // Each pass uses a fresh WorldRun. With debug off, rt.debug may be absent, so the ternary reads
  // the messages only when it exists.
  for (const bool debug : {false, true}) {
    WorldRun w;
    w.rt.flags.debugFlag = debug;
    const std::int32_t obj = w.AddObject("obj");
    ASSERT_TRUE(w.Start());
    CInstance& inst = w.Create(obj);
    w.Run(inst, "show_debug_message('hello'); show_debug_message(2.5); show_debug_message(4)");
    EXPECT_EQ(w.rt.debug ? w.rt.debug->messages.text : "",
              debug ? "hello\r\n\r\n2.50\r\n\r\n4\r\n\r\n" : "");
  }
}

TEST(DebugCommands, ExecuteChangesTheGameAndSpeedTakesOnlyWholeNumbers) {
  DebugRoom r;
  Runtime& rt = r.w.rt;
  r.Begin();
  // Execute runs in the game and keeps its text in lastCode.
  EXPECT_TRUE(DebugExecute(rt, "(100001).x = 99; global.g = 4"));
  EXPECT_EQ(rt.world.instances.at(0).x, 99);
  EXPECT_EQ(Debug(rt).lastCode, "(100001).x = 99; global.g = 4");
  // Code that fails to compile returns false and leaves no pending error to stop the game.
  EXPECT_FALSE(DebugExecute(rt, "x = "));
  EXPECT_FALSE(rt.code.error.pending);

  // The cases share one state. After " 45 " is taken (trimmed), every refused answer leaves the
  // speed at 45, so the expected speed stays 45 from there on.
  for (const auto& [answer, accepted, speed] : {std::tuple{"60", true, 60},
                                                {" 45 ", true, 45},
                                                {"fast", false, 45},
                                                {"2.5", false, 45},
                                                {"0", false, 45},
                                                {"-3", false, 45},
                                                {"", false, 45}}) {
    EXPECT_EQ(DebugSetSpeed(rt, answer), accepted) << answer;
    EXPECT_EQ(CurrentRoomData(rt)->speed, speed) << answer;
  }
}

// Trace: the ball starts at x = 10 and adds 2 each step, giving 12 and 14 after steps 1 and 2. The
// pause and the two single steps at step 2 give 16 and 18. Stop then ends the game, running game
// end once for each ball.
TEST(DebugRunning, PauseThenStepsAdvanceOneStepAtATimeAndStopEndsTheGame) {
  DebugRoom r;
  r.w.On(r.ball, EventKind::Other, kEvGameEnd, {CodeAction("log('game end')")});
  const std::string out = r.Run(
      "0 watch (100001).x\n"
      "2 pause\n"
      "2 step\n"
      "2 step\n"
      "2 dump instance 100001\n"
      "2 stop\n");
  Runtime& rt = r.w.rt;
  EXPECT_FALSE(rt.run.running);
  EXPECT_EQ(rt.run.steps, 4);
  EXPECT_EQ(r.w.TakeLog(), "game end|game end");  // once for each ball
  const std::string head =
      "[step 0] watch (100001).x\n"
      "[step 1] (100001).x = 12\n"
      "[step 2] (100001).x = 14\n"
      "[step 2] pause\n"
      "[step 2] step\n"
      "[step 3] (100001).x = 16\n"
      "[step 3] step\n"
      "[step 4] (100001).x = 18\n"
      "[step 4] dump instance 100001\n"
      "x:                  18\n";
  // The watch line is printed after each step, and a dump prints LF lines, not the CRLF of the
  // windows.
  EXPECT_TRUE(out.starts_with(head)) << out;
  EXPECT_NE(out.find("steps:              4\n[step 4] stop\n"), std::string::npos) << out;
}

// After the pause at step 1 the execute puts x to 0, and run resumes. By step 3 two steps have
// added 2 each; the pause at 3 has no command after it, so the run ends there.
TEST(DebugRunning, RunResumesAndAPauseWithNothingLeftEndsTheRun) {
  DebugRoom r;
  const std::string out = r.Run(
      "1 pause\n"
      "1 execute (100001).x = 0\n"
      "1 run\n"
      "3 dump instance 100001\n"
      "3 pause\n");
  EXPECT_FALSE(r.w.rt.run.running);
  EXPECT_EQ(r.w.rt.run.steps, 3);
  // Two steps after the execute: 0 + 2 + 2.
  EXPECT_NE(out.find("[step 1] run\n[step 3] dump instance 100001\nx:                  4\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(out.ends_with("[step 3] pause\n")) << out;
}

// Restart runs game start again for both balls, so four entries in all. The step count still
// reaches 4, so restarting does not reset it.
TEST(DebugRunning, RestartWhilePausedStartsTheGameAgainAndResumes) {
  DebugRoom r;
  r.w.On(r.ball, EventKind::Other, kEvGameStart, {CodeAction("log('game start')")});
  r.Run("2 pause\n2 restart\n4 stop\n");
  EXPECT_EQ(r.w.TakeLog(), "game start|game start|game start|game start");
  EXPECT_EQ(r.w.rt.run.steps, 4);
}

// A debug window that asks for one scripted batch of requests per update
// and keeps the views it was shown.
class ScriptedWindow final : public DebugWindow {
 public:
  // Each takeRequests call hands out the next batch; once the script is used up it returns
  // nothing.
  explicit ScriptedWindow(std::vector<std::vector<DebugRequest>> script)
      : script_(std::move(script)) {}
  void update(const DebugWindowView& view) override { views.push_back(view); }
  std::vector<DebugRequest> takeRequests() override {
    if (next_ >= script_.size()) return {};
    return script_[next_++];
  }
  // The window always reports itself open, so the loop never drops it.
  bool open() const override { return true; }
  std::vector<DebugWindowView> views;

 private:
  std::vector<std::vector<DebugRequest>> script_;
  std::size_t next_ = 0;
};

// Each batch answers one update, in script order. The step counts in the checks follow from the
// balls moving 2 a step: ball 100002, from 50, reaches 56 after three steps, and ball 100001, from
// 10, reaches 16.
TEST(DebugRunning, TheWindowsRequestsPauseStepWatchShowAndStop) {
  using K = DebugRequestKind;
  DebugRoom r;
  auto window = std::make_unique<ScriptedWindow>(std::vector<std::vector<DebugRequest>>{
      {},                                                  // before the first step
      {},                                                  // step 1
      {{K::Pause, 0, ""}},                                 // step 2
      {{K::AddWatch, 0, "(100002).x"}, {K::Step, 0, ""}},  // paused
      {},                                                  // the single step's refresh
      {{K::ShowLocals, 0, "100001"}, {K::SetSpeed, 0, "7"}},
      {{K::Stop, 0, ""}},
  });
  // The reference is taken before the unique_ptr moves into the debug state, which then owns the
  // window; it stays valid while the debug state keeps it.
  ScriptedWindow& shown = *window;
  Debug(r.w.rt).window = std::move(window);
  r.Run("");
  Runtime& rt = r.w.rt;
  EXPECT_FALSE(rt.run.running);
  EXPECT_EQ(rt.run.steps, 3);
  ASSERT_GE(shown.views.size(), 7u);
  EXPECT_TRUE(shown.views[2].canPause);
  EXPECT_TRUE(shown.views[3].canRun);
  EXPECT_FALSE(shown.views[3].canPause);
  EXPECT_EQ(shown.views[4].watches,
            (std::vector<std::pair<std::string, std::string>>{{"(100002).x", "56"}}));
  EXPECT_EQ(shown.views[4].status[1], "3 inst");
  ASSERT_EQ(shown.views[6].infos.size(), 1u);
  EXPECT_EQ(shown.views[6].infos[0].caption, "Local Variables for 100001");
  EXPECT_TRUE(shown.views[6].infos[0].text.starts_with("x:                  16\r\n"));
  EXPECT_EQ(shown.views[6].roomSpeed, 7);
}

// Comments and blank lines are skipped; trailing blanks and CR are cut and leading blanks or tabs
// are allowed. A '#' inside code is kept, and text holds the command without its step.
TEST(DebugCommandFile, ReadsCommandsAndRefusesBadLines) {
  const DebugCommandFile good = ParseDebugCommands(
      "# a comment\n"
      "\n"
      "0 watch x + 1   \r\n"
      "  3\tpause\n"
      "3 execute s = '#'; t = 1\n"
      "3 dump instance obj_ball\n"
      "7 speed 60\n",
      "f");
  ASSERT_EQ(good.error, "");
  ASSERT_EQ(good.commands.size(), 5u);
  EXPECT_EQ(good.commands[0].kind, DebugCommandKind::Watch);
  EXPECT_EQ(good.commands[0].argument, "x + 1");
  EXPECT_EQ(good.commands[1].step, 3);
  EXPECT_EQ(good.commands[1].kind, DebugCommandKind::Pause);
  EXPECT_EQ(good.commands[2].argument, "s = '#'; t = 1");
  EXPECT_EQ(good.commands[3].kind, DebugCommandKind::DumpInstance);
  EXPECT_EQ(good.commands[3].argument, "obj_ball");
  EXPECT_EQ(good.commands[4].text, "speed 60");

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"pause\n", "f:1: step number from 0 up expected, not 'pause'"},
      {"-1 pause\n", "f:1: step number from 0 up expected, not '-1'"},
      {"\n4\n", "f:2: command expected after the step number"},
      {"1 jump\n", "f:1: unknown command 'jump'"},
      {"1 pause now\n", "f:1: 'pause' takes no argument"},
      {"1 watch\n", "f:1: 'watch' needs an expression"},
      {"1 execute  \n", "f:1: 'execute' needs code"},
      {"1 speed 0\n", "f:1: 'speed' needs a number of steps per second from 1 up, not '0'"},
      {"1 speed fast\n", "f:1: 'speed' needs a number of steps per second from 1 up, not 'fast'"},
      {"1 dump\n",
       "f:1: 'dump' needs what to dump: globals, instance, instances, messages or watches"},
      {"1 dump everything\n", "f:1: cannot dump 'everything'"},
      {"1 dump instance\n", "f:1: 'instance' needs an instance id or an object name"},
      {"5 pause\n4 run\n", "f:2: step 4 comes after step 5; steps never go back in the file"},
      {"99999999999999999999 pause\n",
       "f:1: step number from 0 up expected, not '99999999999999999999'"},
  };
  // Any error leaves the command list empty, and each error is reported as file:line.
  for (const auto& c : bad) {
    const DebugCommandFile file = ParseDebugCommands(c.text, "f");
    EXPECT_EQ(file.error, c.error) << c.text;
    EXPECT_TRUE(file.commands.empty());
  }
  // The 5000 characters have no newline, so the length check comes before the step number is read.
  EXPECT_EQ(ParseDebugCommands(std::string(5000, 'x'), "f").error,
            "f:1: line longer than 4096 characters");
  EXPECT_EQ(ParseDebugCommands(std::string("1 watch a\0b", 11), "f").error,
            "f:1: NUL character in the line");
}

}  // namespace
