// Version 2 projects: event names both ways, game -> project -> game round
// trips, the faults of broken projects with their files and lines, and the
// starter project packed and played.
#include <gtest/gtest.h>

#include "pack/Pack_Events.h"
#include "pack/Pack_Project.h"
#include "pack/Pack_Text.h"
#include "pack/Pack_V2.h"
#include "platform/Platform_Picture.h"
#include "support/TestPaths.h"
#include "support/TestSupport.h"

using namespace px;
namespace fs = std::filesystem;

namespace {

// ---- event names ----

struct NamedEvent {
  std::int32_t kind, number;
  const char* name;
};

// Each row pairs an event kind and number with its name. Numbers without a name of their own come
// out as "#n", as in collision:#7, keyboard:#200, other:#99 and draw:#1.
constexpr NamedEvent kEventNames[] = {
    {0, 0, "create"},
    {1, 0, "destroy"},
    {2, 0, "alarm[0]"},
    {2, 11, "alarm[11]"},
    {3, 0, "step"},
    {3, 1, "step_begin"},
    {3, 2, "step_end"},
    {4, 1, "collision:obj_wall"},
    {4, 7, "collision:#7"},
    {5, 37, "keyboard:left"},
    {5, 0, "keyboard:none"},
    {5, 1, "keyboard:any"},
    {5, 48, "keyboard:0"},
    {5, 65, "keyboard:a"},
    {5, 96, "keyboard:numpad0"},
    {5, 112, "keyboard:f1"},
    {5, 123, "keyboard:f12"},
    {5, 200, "keyboard:#200"},
    {9, 32, "key_press:space"},
    {10, 13, "key_release:enter"},
    {6, 0, "mouse:left_button"},
    {6, 3, "mouse:no_button"},
    {6, 21, "mouse:joystick1_button1"},
    {6, 43, "mouse:joystick2_button8"},
    {6, 58, "mouse:global_middle_release"},
    {6, 61, "mouse:wheel_down"},
    {6, 14, "mouse:#14"},
    {7, 0, "other:outside_room"},
    {7, 9, "other:no_more_health"},
    {7, 10, "user[0]"},
    {7, 25, "user[15]"},
    {7, 30, "other:close_button"},
    {7, 47, "other:outside_view[7]"},
    {7, 50, "other:boundary_view[0]"},
    {7, 99, "other:#99"},
    {8, 0, "draw"},
    {8, 1, "draw:#1"},
    {11, 0, "trigger:at_edge"},
};

// Only object 1 has a name, so every other object number prints as "#n", as the table's
// "collision:#7" expects. ObjectNumber reads both forms back, turning "#7" into 7.
std::string ObjectName(std::int32_t n) {
  return n == 1 ? "obj_wall" : "#" + std::to_string(n);
}
std::string TriggerName(std::int32_t n) {
  return n == 0 ? "at_edge" : "#" + std::to_string(n);
}
std::optional<std::int32_t> ObjectNumber(std::string_view name) {
  if (name == "obj_wall") return 1;
  if (name.starts_with("#")) return std::stoi(std::string(name.substr(1)));
  return std::nullopt;
}
// Only "at_edge" resolves, to trigger 0; "trigger:nothing" in the refusal cases depends on this.
std::optional<std::int32_t> TriggerNumber(std::string_view name) {
  return name == "at_edge" ? std::optional<std::int32_t>(0) : std::nullopt;
}

TEST(PackEventNames, NamesAndNumbersMatchBothWays) {
  // Each row is checked three ways: the id gives the name, the name parses to the same id, and the
  // name survives the trip through a file stem.
  for (const NamedEvent& e : kEventNames) {
    EXPECT_EQ(EventName({e.kind, e.number}, ObjectName, TriggerName), e.name);
    const ParsedEvent parsed = ParseEventName(e.name, ObjectNumber, TriggerNumber);
    ASSERT_TRUE(parsed.event) << e.name << ": " << parsed.error;
    EXPECT_EQ(*parsed.event, (EventId{e.kind, e.number})) << e.name;
    // File names write the kind's ':' as '-' and read back.
    EXPECT_EQ(EventNameOfStem(EventFileStem(e.name)), e.name);
  }
  // Every number of every kind with a table of names has a name that reads back.
  for (std::int32_t kind : {5, 6, 7, 9, 10})
    for (std::int32_t n = 0; n < 256; ++n) {
      // For kinds 5, 6, 7, 9 and 10, every number from 0 to 255 is swept, not just the table's
      // rows. A number with no entry must still get a name that parses, such as keyboard:#200.
      const std::string name = EventName({kind, n}, ObjectName, TriggerName);
      const auto parsed = ParseEventName(name, ObjectNumber, TriggerNumber);
      ASSERT_TRUE(parsed.event) << name;
      EXPECT_EQ(*parsed.event, (EventId{kind, n})) << name;
    }
}

TEST(PackEventNames, BadNamesAreRefusedWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"stepp", "unknown event 'stepp'"},
      {"alarm[x]", "unknown event 'alarm[x]'"},
      {"user[16]", "unknown event 'user[16]'"},
      {"keybord:left", "unknown event kind 'keybord'"},
      {"keyboard:lft", "unknown key 'lft' in event 'keyboard:lft'"},
      {"keyboard:f13", "unknown key 'f13'"},
      {"collision:obj_ghost", "unknown object 'obj_ghost' in event 'collision:obj_ghost'"},
      {"trigger:nothing", "unknown trigger 'nothing'"},
      {"mouse:joystick1_button9", "unknown event 'joystick1_button9'"},
      {"other:#x", "bad event number in 'other:#x'"},
  };
  for (const auto& [name, message] : cases) {
    // The expected text is searched for, not compared whole. The error may wrap it in more, as
    // "unknown key 'lft' in event 'keyboard:lft'" does, while the f13 case checks only the first
    // part.
    const ParsedEvent parsed = ParseEventName(name, ObjectNumber, TriggerNumber);
    EXPECT_FALSE(parsed.event) << name;
    EXPECT_NE(parsed.error.find(message), std::string::npos) << name << ": " << parsed.error;
  }
}

// ---- line files ----

TEST(PackText, QuotedTextsReadBackExactly) {
  for (const std::string text : {"", "plain", "two words", "say \"hi\"\r\n\tback\\slash", "a=b",
                                 "#not a comment", "x \\n"}) {
    // Each text is quoted twice on one line, once as a bare token and once as an option's value.
    // Three tokens in all shows that spaces, quotes, '#', '=', escapes and the empty text each
    // stay within a single token.
    const auto lines = ParseTextLines("key " + QuoteText(text) + " opt=" + QuoteText(text));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].tokens.size(), 3u) << text;
    EXPECT_EQ(lines[0].tokens[1].value, text);
    EXPECT_EQ(lines[0].tokens[2].key, "opt");
    EXPECT_EQ(lines[0].tokens[2].value, text);
  }
  for (double v : {0.1, -2.5, 1e300, 3.0, 0.30000000000000004})
    EXPECT_EQ(ParseReal(FormatReal(v)), v);
  // Hex with 0x and a leading minus are accepted. Trailing characters, as in "12a", give an empty
  // result.
  EXPECT_EQ(ParseInteger("0xC0C0C0"), 0xC0C0C0);
  EXPECT_EQ(ParseInteger("-12"), -12);
  EXPECT_FALSE(ParseInteger("12a"));
  // Bare LF becomes CR LF while an existing CR LF is kept, and CodeToFile turns CR LF back into
  // LF.
  EXPECT_EQ(CodeFromFile("a\nb\r\nc"), "a\r\nb\r\nc");
  EXPECT_EQ(CodeToFile("a\r\nb"), "a\nb");
}

// ---- round trips ----

// Both games through the container (so fields nothing stores compare
// equal), compared list by list for a readable failure, then as a whole.
void ExpectSameGame(const GameFile& original, const GameFile& packed) {
  const GameFile a = ReadGameFile(WriteGameFile(original));
  const GameFile b = ReadGameFile(WriteGameFile(packed));
  EXPECT_EQ(a.gameId, b.gameId);
  EXPECT_EQ(a.gameGuid, b.gameGuid);
  EXPECT_EQ(a.debug, b.debug);
  EXPECT_TRUE(a.settings == b.settings);
  const GameResources& r = a.resources;
  const GameResources& s = b.resources;
  EXPECT_TRUE(r.extensions == s.extensions) << "extensions";
  EXPECT_TRUE(r.triggers == s.triggers) << "triggers";
  EXPECT_TRUE(r.sounds == s.sounds) << "sounds";
  EXPECT_TRUE(r.sprites == s.sprites) << "sprites";
  EXPECT_TRUE(r.backgrounds == s.backgrounds) << "backgrounds";
  EXPECT_TRUE(r.paths == s.paths) << "paths";
  EXPECT_TRUE(r.scripts == s.scripts) << "scripts";
  EXPECT_TRUE(r.fonts == s.fonts) << "fonts";
  EXPECT_TRUE(r.timeLines == s.timeLines) << "time lines";
  EXPECT_TRUE(r.objects == s.objects) << "objects";
  EXPECT_TRUE(r.rooms == s.rooms) << "rooms";
  EXPECT_TRUE(r.dataFiles == s.dataFiles) << "included files";
  EXPECT_EQ(r.constants, s.constants);
  EXPECT_TRUE(r.gameInformation == s.gameInformation) << "game information";
  EXPECT_EQ(r.libraryInitCode, s.libraryInitCode);
  EXPECT_EQ(r.roomOrder, s.roomOrder);
  EXPECT_EQ(r.lastInstanceId, s.lastInstanceId);
  EXPECT_EQ(r.lastTileId, s.lastTileId);
  // The whole comparison comes last, to catch any field the list-by-list checks above do not name.
  EXPECT_TRUE(r == s);
}

TEST(PackRoundTrip, FixtureGamesComeBackRecordForRecord) {
  for (const GameFile& game : {pxtest::SampleGame(), pxtest::RichGame()}) {
    // A fresh scratch folder for each game keeps the second project from landing in the first
    // one's folder.
    pxtest::ScratchDir dir;
    UnpackGame(game, dir / "project");
    ExpectSameGame(game, LoadProject(dir / "project"));
  }
}

TEST(PackRoundTrip, TheDemoComesBackThroughTheCommandLine) {
  pxtest::ScratchDir dir;
  const std::string demo = pxtest::SourcePath("games/demo");
  const auto first = (dir / "first.pxg").string();
  const auto second = (dir / "second.pxg").string();
  const auto project = (dir / "project").string();
  // The three runs depend on each other in order: pack the demo to first, unpack first to project,
  // pack project to second. Each must exit 0 before the next reads its output.
  for (const std::vector<std::string>& args : {std::vector<std::string>{demo, "-o", first},
                                               {"unpack", first, "-o", project},
                                               {project, "-o", second}}) {
    const auto r = pxtest::RunProgram(PXPACK_BINARY, args);
    ASSERT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
  }
  // first and second are compared, not the demo folder. Both went through the same packer, so only
  // the unpack and repack can make them differ.
  ExpectSameGame(ReadGameFile(pxtest::ReadBytes(first)), ReadGameFile(pxtest::ReadBytes(second)));
  // A second unpack does not write over a project.
  const auto again = pxtest::RunProgram(PXPACK_BINARY, {"unpack", first, "-o", project});
  EXPECT_EQ(again.exitCode, 1);
  // The message names the project path exactly, after the "pxpack: " prefix.
  EXPECT_EQ(again.err, "pxpack: " + project + " already exists and is not empty\n");
}

// Names that are no file names, and references to nothing, survive too.
TEST(PackRoundTrip, OddNamesAndDanglingReferencesSurvive) {
  GameFile game = pxtest::SampleGame();
  GameResources& r = game.resources;
  CObject odd;
  odd.parent = 99;                                                    // no such object
  odd.eventSlot(4, 42) = CEvent{{CodeFileAction("a = 1;\nb = 2;")}};  // a bare LF
  // As a folder name, "../escape me" would climb out of the project. The loop at the end checks
  // that no written path contains "..".
  r.objects.add("../escape me", odd);
  r.objects.add("self", CObject{});
  CObject user;
  CAction a = CodeFileAction("x = 1;");
  a.applies_to = r.objects.count() - 1;  // the object named "self"
  user.eventSlot(7, 12) = CEvent{{a}};
  r.objects.add("Self", user);  // differs from "self" in case only
  CSound sound;
  // The file type becomes part of what is written for the sound, and its "/../../" must not lead
  // outside either. The same final loop checks this.
  sound.file_type = "/../../x";
  sound.data = std::vector<std::uint8_t>{1, 2, 3};
  r.sounds.add("snd", sound);
  pxtest::ScratchDir dir;
  UnpackGame(game, dir / "p");
  ExpectSameGame(game, LoadProject(dir / "p"));
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().string().find(".."), std::string::npos) << entry.path();
}

// ---- faults ----

// The starter project with one change, packed: the faults reported.
std::string FaultsOf(const std::function<void(const fs::path&)>& change) {
  // Every call starts from a fresh starter project. The change is applied before loading, so a
  // change the loader accepts comes back as "(packed)". The find in the calling test then fails
  // and shows that text.
  pxtest::ScratchDir dir;
  WriteStarterProject(dir / "p");
  change(dir / "p");
  try {
    LoadProject(dir / "p");
  } catch (const ProjectError& e) {
    return e.what();
  }
  return "(packed)";
}

void Append(const fs::path& file, const std::string& text) {
  const auto bytes = pxtest::ReadBytes(file);
  pxtest::WriteText(file, std::string(bytes.begin(), bytes.end()) + text);
}

TEST(PackProjectFaults, EachNamesItsFileAndLine) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::string message;
  };
  // Each case breaks one thing and expects the fault to name the file, and a line where one
  // applies. Event file names write ':' as '-', so keyboard-lft.pxc reports event 'keyboard:lft'.
  // Inline code errors give the .actions line plus the line and column inside the code, while .pxc
  // code errors give file:line:column.
  const Case cases[] = {
      {"missing frame",
       [](const fs::path& p) {
         pxtest::WriteText(p / "sprites/spr_player/sprite.pxp",
                           "origin 1 1\nframes 0.png gone.png\n");
       },
       "sprites/spr_player/sprite.pxp:2: cannot read sprites/spr_player/gone.png: No such file or "
       "directory"},
      {"unknown sprite",
       [](const fs::path& p) { Append(p / "objects/obj_player/object.pxp", "mask spr_ghost\n"); },
       "objects/obj_player/object.pxp:2: unknown sprite 'spr_ghost'"},
      {"unknown instance object",
       [](const fs::path& p) { Append(p / "rooms/rm_start/room.pxp", "instance obj_ghost 1 2\n"); },
       "rooms/rm_start/room.pxp:6: unknown object 'obj_ghost'"},
      {"bad event name",
       [](const fs::path& p) { pxtest::WriteText(p / "objects/obj_player/keyboard-lft.pxc", ""); },
       "objects/obj_player/keyboard-lft.pxc: unknown key 'lft' in event 'keyboard:lft'"},
      {"event given twice",
       [](const fs::path& p) { pxtest::WriteText(p / "objects/obj_player/create.actions", ""); },
       "objects/obj_player/create.pxc: the same event is also given by create.actions"},
      {"missing folder", [](const fs::path& p) { Append(p / "game.pxp", "object obj_missing\n"); },
       "game.pxp:9: no folder objects/obj_missing for object 'obj_missing'"},
      {"declared twice", [](const fs::path& p) { Append(p / "game.pxp", "sprite spr_player\n"); },
       "game.pxp:9: sprite 'spr_player' is declared twice"},
      {"unknown key", [](const fs::path& p) { Append(p / "game.pxp", "speed 3\n"); },
       "game.pxp:9: unknown key 'speed'"},
      {"unknown option",
       [](const fs::path& p) { Append(p / "rooms/rm_start/room.pxp", "layer 0 colour=1\n"); },
       "rooms/rm_start/room.pxp:6: unknown option 'colour' for 'layer'"},
      {"bad number",
       [](const fs::path& p) { Append(p / "rooms/rm_start/room.pxp", "speed fast\n"); },
       "rooms/rm_start/room.pxp:6: 'fast' is not an integer"},
      {"open quote",
       [](const fs::path& p) { Append(p / "rooms/rm_start/room.pxp", "caption \"Hi\n"); },
       "rooms/rm_start/room.pxp:6: a quoted text is not closed"},
      {"outside the folder",
       [](const fs::path& p) {
         pxtest::WriteText(p / "sprites/spr_player/sprite.pxp", "frames ../../../x.png\n");
       },
       "sprites/spr_player/sprite.pxp:1: '../../../x.png' leads outside the project folder"},
      {"link outside the folder",
       [](const fs::path& p) {
         // The link's target lies outside the scratch folder, and the fault names the link. So the
         // check follows links instead of only reading the path text.
         fs::create_symlink("/etc/hostname", p / "sprites/spr_player/1.png");
         pxtest::WriteText(p / "sprites/spr_player/sprite.pxp", "frames 0.png 1.png\n");
       },
       "sprites/spr_player/sprite.pxp:1: sprites/spr_player/1.png leads outside the project "
       "folder"},
      {"bad name", [](const fs::path& p) { Append(p / "game.pxp", "script ../x\n"); },
       "game.pxp:9: '../x' is not a usable name"},
      {"not a picture",
       [](const fs::path& p) { pxtest::WriteText(p / "sprites/spr_player/0.png", "text"); },
       "sprites/spr_player/sprite.pxp:3: sprites/spr_player/0.png is not a picture"},
      {"wrong format", [](const fs::path& p) { pxtest::WriteText(p / "game.pxp", "format 3\n"); },
       "game.pxp:1: this pxpack reads format 2"},
      {"no room", [](const fs::path& p) { pxtest::WriteText(p / "game.pxp", "format 2\n"); },
       "game.pxp: the game needs a room"},
      {"code error",
       [](const fs::path& p) {
         pxtest::WriteText(p / "objects/obj_player/step.pxc", "x = 1;\ny = max(1, 2;\n");
       },
       "objects/obj_player/step.pxc:2:13: Symbol , or ) expected."},
      {"code error inline",
       [](const fs::path& p) {
         pxtest::WriteText(p / "objects/obj_player/step.actions",
                           "action_move \"1\"\ncode \"a = ;\"\n");
       },
       "objects/obj_player/step.actions:2: Unexpected symbol in expression. (line 1, column 5 of "
       "the code)"},
      {"strip",
       [](const fs::path& p) {
         // The starter's 0.png makes a strip 32 wide, and 32 is not a multiple of 5, so no frame
         // width fits.
         pxtest::WriteText(p / "sprites/spr_player/sprite.pxp", "strip 0.png 5\n");
       },
       "sprites/spr_player/sprite.pxp:1: a strip 32 wide does not split into 5 frames"},
  };
  for (const Case& c : cases) {
    // Matched by find, since a report may hold more than the one expected line.
    const std::string faults = FaultsOf(c.change);
    EXPECT_NE(faults.find(c.message), std::string::npos) << c.what << ":\n" << faults;
  }
}

TEST(PackProjectFaults, OneRunReportsEveryFault) {
  // One load must gather every fault rather than stop at the first. The exact comparison fixes
  // their order: here by file path, then by line within room.pxp. It also shows the full integer
  // message with its range, where the single case above matched only its start.
  const std::string faults = FaultsOf([](const fs::path& p) {
    Append(p / "rooms/rm_start/room.pxp", "instance obj_ghost 1 2\nspeed fast\n");
    Append(p / "objects/obj_player/object.pxp", "parent obj_ghost\n");
    pxtest::WriteText(p / "objects/obj_player/stepp.pxc", "");
  });
  EXPECT_EQ(faults,
            "objects/obj_player/object.pxp:2: unknown object 'obj_ghost'\n"
            "objects/obj_player/stepp.pxc: unknown event 'stepp'\n"
            "rooms/rm_start/room.pxp:6: unknown object 'obj_ghost'\n"
            "rooms/rm_start/room.pxp:7: 'fast' is not an integer from -2147483648 to 2147483647");
}

// ---- the starter project ----

// Packed first or played straight from its folder, the starter's player
// moves right while the right key is held.
TEST(PackNew, TheStarterProjectPlaysAndItsPlayerMovesRight) {
  pxtest::ScratchDir dir;
  const auto project = (dir / "mygame").string();
  const auto game = (dir / "mygame.pxg").string();
  const auto made = pxtest::RunProgram(PXPACK_BINARY, {"new", project});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const auto packed = pxtest::RunProgram(PXPACK_BINARY, {project, "-o", game});
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  const auto input = dir / "input.txt";
  // The input script holds the right key down from step 2 until step 5. Over 6 steps, both the
  // packed game and the bare project folder must play the same way.
  pxtest::WriteText(input, "2 keydown 39\n5 keyup 39\n");
  for (const std::string& played : {game, project}) {
    const auto shot = (dir / "last.png").string();
    const auto r = pxtest::RunPxrun(
        {"--headless", "--max-steps", "6", "--input", input.string(), "--screenshot", shot, played},
        {}, dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << played << ": " << r.err;
    TBitmap32 image;
    ASSERT_TRUE(LoadPictureFile(image, shot));
    // The disc, 32 wide at x 304, moved 3 steps of 4 to the right.
    EXPECT_EQ(image.GetPixel(332, 240), 0xFF40A0FFu) << played;
    EXPECT_EQ(image.GetPixel(310, 240), 0xFF102040u) << played;  // the room where it was
  }
  // A second "new" does not write over it.
  EXPECT_EQ(pxtest::RunProgram(PXPACK_BINARY, {"new", project}).exitCode, 1);
  // A project with faults does not play; pxrun tells them.
  pxtest::WriteText(dir / "mygame/objects/obj_player/object.pxp", "sprite spr_ghost\n");
  const auto broken = pxtest::RunPxrun({"--headless", "--max-steps", "1", project});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(broken.err, "pxrun: objects/obj_player/object.pxp:1: unknown sprite 'spr_ghost'\n");
}

}  // namespace
