// Board files: written and read back, moved and linked, refused or mended.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BoardFile.h"
#include "BoardPaths.h"
#include "TestWaves.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test under the process's test folder.
fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::path(TestDir()) / ("board-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Reading a board resolves links, and the tests compare paths as text. If the temporary folder
  // were itself reached through a link, expected paths that were not canonical would not match.
  return fs::canonical(dir);
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the caller goes on.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each slot gets values of its own, with the channels running backwards from 7 to 0, so a slot
// stored in another's place or a channel mistaken for a slot index shows up in the comparison. The
// wave files are only named here, not created.
Board FullBoard(const fs::path& show) {
  Board b;
  for (int i = 0; i < SlotCount; ++i) {
    BoardSlot& s = b.Slots[i];
    s.WavePath = (show / "waves" / ("take" + std::to_string(i + 1) + ".wav")).string();
    s.Caption = "Take " + std::to_string(i + 1);
    s.Channel = static_cast<int16_t>(7 - i);
    // Together the slots cover several mixes: index 0 has PlayClearQueue alone, 1 has
    // PlayHighPriority alone, 2 has both, 3 has no flag, and 5 has PlayHighPriority with
    // PlayLruChannel.
    s.Flags = (i % 2 ? 0u : PlayClearQueue) | (i % 3 ? PlayHighPriority : 0u) |
              (i == 5 ? PlayLruChannel : 0u);
    s.Loop = i == 2;
  }
  b.TimedSlot = 4;
  // This is the longest pause a board keeps: BadBoards has 99999 brought down to 60.0 s. At the
  // limit itself the value must come back without a note.
  b.LoopDelayMs = 60000;
  b.Rate = 44;
  b.Channels = 2;
  return b;
}

}  // namespace

// Every row is written over the same file, so all but the first also replace an existing board. A
// row passes only if the whole board compares equal and no note is given, which means that values
// at the ends of their ranges must not count as out of range.
TEST(BoardFile, RoundTrip) {
  const fs::path show = Scratch("roundtrip");
  Board empty;
  Board full = FullBoard(show);
  Board stereo22;
  stereo22.Rate = 22;
  stereo22.Channels = 2;
  // These are 9 characters but 15 bytes in UTF-8. BadBoards shows a caption cut to 12, so this one
  // comes back whole only if the limit counts characters and not bytes.
  stereo22.Slots[0].Caption = "Ünïcødé ♪";
  stereo22.Slots[0].WavePath = "/elsewhere/outside the show/a.wav";
  Board levels;
  // No float holds -12.3 exactly, so the decimal text written must lead back to the very same
  // float for the boards to compare equal.
  levels.Slots[0].LevelDb = -12.3f;
  levels.Slots[1].LevelDb = MixLevelOff;
  levels.Slots[2].LevelDb = MixLevelMax;
  levels.Slots[3].LevelDb = MixLevelMin;
  levels.Slots[0].FadeMs = FadeMinMs;
  levels.Slots[7].FadeMs = FadeMaxMs;
  levels.MasterDb = -0.1f;
  levels.FadeAllMs = 4500;
  levels.Limiter = true;
  Board outputs;
  outputs.OutputDevice = "alsa_output.usb-Focusrite_Scarlett_2i2-00.analog-stereo";
  outputs.CueOn = true;
  outputs.CueDevice = "phones";
  Board cueOnDefault;
  cueOnDefault.CueOn = true;
  Board timed;
  timed.TimedSlot = 0;
  timed.LoopDelayMs = 60000;
  timed.Slots[0].WavePath = (show / "t.wav").string();
  struct Row {
    const char* name;
    Board board;
  } rows[] = {{"all empty", empty},
              {"all eight full, mixed options", full},
              {"22 kHz stereo, a wave outside the folder", stereo22},
              {"timed slot at 60.0 s", timed},
              {"levels at their ends, off, fade times, the limiter", levels},
              {"output and cue devices by name", outputs},
              {"a cue output on the default device", cueOnDefault}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path file = show / "show.jingler";
    ASSERT_EQ(WriteBoardFile(file.string(), row.board), "");
    BoardError error;
    const std::optional<LoadedBoard> back = ReadBoardFile(file.string(), &error);
    ASSERT_TRUE(back) << error.Text();
    EXPECT_EQ(back->Setup, row.board);
    EXPECT_TRUE(back->Notes.empty());
  }
}

// A wave in the show folder is stored twice: relative to the board, so that the show can move, and
// absolute, for when the board moves alone. A wave elsewhere has its absolute path as "wave".
TEST(BoardFile, WavesInsideAreRelativeWithTheAbsoluteBeside) {
  const fs::path show = Scratch("relative");
  Board b;
  b.Slots[0].WavePath = (show / "waves" / "a.wav").string();
  b.Slots[1].WavePath = "/somewhere/else/b.wav";
  // Neither the board file nor the waves exist here, so whether a wave lies inside the folder has
  // to be worked out from the paths alone.
  const std::string text = BoardText((show / "x.jingler").string(), b);
  EXPECT_NE(text.find("\"wave\": \"waves/a.wav\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"wave_absolute\": \"" + (show / "waves" / "a.wav").string() + "\""),
            std::string::npos);
  EXPECT_NE(text.find("\"wave\": \"/somewhere/else/b.wav\""), std::string::npos);
}

// The show folder moved, copied or reached through links: which wave each
// slot gets.
TEST(BoardFile, ShowFolderMovedCopiedOrLinked) {
  const fs::path root = Scratch("moves");
  const fs::path outside = root / "library" / "bell.wav";
  WriteText(outside, "outside");
  // Each show has a wave in a subfolder, one beside the board and one outside. The first two must
  // follow the show, while the third must keep its path in every case.
  auto makeShow = [&](const fs::path& show) {
    WriteText(show / "waves" / "a.wav", "a");
    WriteText(show / "b.wav", "b");
    Board b;
    b.Slots[0].WavePath = (show / "waves" / "a.wav").string();
    b.Slots[1].WavePath = (show / "b.wav").string();
    b.Slots[2].WavePath = outside.string();
    EXPECT_EQ(WriteBoardFile((show / "show.jingler").string(), b), "");
  };
  struct Row {
    const char* name;
    // Builds the case; returns the board path to open and the folder its
    // slots 1 and 2 must be found in.
    std::function<std::pair<fs::path, fs::path>()> build;
  } rows[] = {
      {"moved",
       [&] {
         makeShow(root / "m1");
         fs::rename(root / "m1", root / "m2");
         return std::pair{root / "m2" / "show.jingler", root / "m2"};
       }},
      {"copied (the original still there)",
       [&] {
         // The absolute paths in the copied board still lead to existing files in c1. Only trying
         // the relative path first makes the copy play its own waves.
         makeShow(root / "c1");
         fs::copy(root / "c1", root / "c2", fs::copy_options::recursive);
         return std::pair{root / "c2" / "show.jingler", root / "c2"};
       }},
      {"folder reached through a symlink",
       [&] {
         makeShow(root / "real");
         fs::create_directory_symlink(root / "real", root / "link");
         // The expected folder is the real one, not the link: waves are given by their resolved
         // paths, however the board was reached.
         return std::pair{root / "link" / "show.jingler", root / "real"};
       }},
      {"board file linked from another folder",
       [&] {
         makeShow(root / "linked");
         fs::create_directories(root / "desktop");
         fs::create_symlink(root / "linked" / "show.jingler", root / "desktop" / "show.jingler");
         // Relative waves are looked for beside the file that the link points to; the desktop
         // folder holds nothing but the link.
         return std::pair{root / "desktop" / "show.jingler", root / "linked"};
       }},
      {"saved through a symlinked folder, then moved",
       [&] {
         fs::create_directories(root / "disk" / "s1");
         fs::create_directory_symlink(root / "disk" / "s1", root / "home-show");
         makeShow(root / "home-show");
         // With the link removed and the folder renamed, neither home-show nor s1 leads anywhere
         // any more. The waves can be found only if the save stored them as relative, though their
         // paths went through the link.
         fs::remove(root / "home-show");
         fs::rename(root / "disk" / "s1", root / "disk" / "s2");
         return std::pair{root / "disk" / "s2" / "show.jingler", root / "disk" / "s2"};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A case is built only when its row comes up. All share one root, so each uses folder names of
    // its own.
    const auto [board, folder] = row.build();
    BoardError error;
    const std::optional<LoadedBoard> b = ReadBoardFile(board.string(), &error);
    ASSERT_TRUE(b) << error.Text();
    EXPECT_EQ(b->Setup.Slots[0].WavePath, (folder / "waves" / "a.wav").string());
    EXPECT_EQ(b->Setup.Slots[1].WavePath, (folder / "b.wav").string());
    EXPECT_EQ(b->Setup.Slots[2].WavePath, outside.string());
  }
}

TEST(BoardFile, AbsolutePathIsTheFallback) {
  const fs::path root = Scratch("fallback");
  WriteText(root / "show" / "waves" / "a.wav", "a");
  Board b;
  b.Slots[0].WavePath = (root / "show" / "waves" / "a.wav").string();
  ASSERT_EQ(WriteBoardFile((root / "show" / "show.jingler").string(), b), "");
  // The board alone goes elsewhere: its relative path finds nothing there.
  fs::create_directories(root / "mail");
  // The wave stays behind, so mail/waves/a.wav does not exist and the absolute path is the one
  // that still leads to a file.
  fs::rename(root / "show" / "show.jingler", root / "mail" / "show.jingler");
  std::optional<LoadedBoard> back =
      ReadBoardFile((root / "mail" / "show.jingler").string(), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Setup.Slots[0].WavePath, (root / "show" / "waves" / "a.wav").string());
  // Neither is there: the slot names where the wave was looked for first.
  fs::remove_all(root / "show");
  back = ReadBoardFile((root / "mail" / "show.jingler").string(), nullptr);
  // A wave that is nowhere to be found does not refuse the board; the slot keeps a path that shows
  // where the file is expected.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Setup.Slots[0].WavePath, (root / "mail" / "waves" / "a.wav").string());
}

// Boards that cannot be read at all are refused with words (and their place
// where the parser tells it); boards with values out of range load mended,
// with a note.
TEST(BoardFile, BadBoards) {
  const fs::path dir = Scratch("bad");
  // The object is left open, so each row must add its own fields and the closing brace. A row that
  // needs another version, or none, writes its text in full.
  const std::string head = "{\"jingler_board\": 1, ";
  // A row expects either a refusal or a load. With both refusal and note null, the board must load
  // without any note.
  struct Row {
    const char* name;
    std::function<fs::path()> make;
    const char* refusal;  // nullptr: loads
    int line;             // of the refusal; 0 = none given
    const char* note;     // a note the load must give
  } rows[] = {
      {"not JSON",
       [&] {
         WriteText(dir / "a", "[slots]\n");
         return dir / "a";
       },
       "not a board file", 1, nullptr},
      {"truncated",
       [&] {
         WriteText(dir / "b", head + "\n\"slots\": [{\"slot\": 1,\n");
         return dir / "b";
       },
       "not a board file", 3, nullptr},
      {"JSON but no board",
       [&] {
         // This parses as JSON, so the refusal comes from the missing "jingler_board" and has no
         // line to give.
         WriteText(dir / "c", "{\"slots\": []}");
         return dir / "c";
       },
       "not a Jingler board", 0, nullptr},
      {"wrong type",
       [&] {
         WriteText(dir / "d", head + "\"mixer\": {\"stereo\": \"yes\"}}");
         return dir / "d";
       },
       "\"stereo\" should be true or false", 0, nullptr},
      {"slots not a list",
       [&] {
         WriteText(dir / "e", head + "\"slots\": {}}");
         return dir / "e";
       },
       "should be a list", 0, nullptr},
      {"slot index 9",
       [&] {
         // Files number the slots from 1 to 8, while the Slots array starts at 0.
         WriteText(dir / "f", head + "\"slots\": [{\"slot\": 9}]}");
         return dir / "f";
       },
       "slot 9 is not one of 1 to 8", 0, nullptr},
      {"slot given twice",
       [&] {
         WriteText(dir / "g", head + "\"slots\": [{\"slot\": 2}, {\"slot\": 2}]}");
         return dir / "g";
       },
       "slot 2 is given twice", 0, nullptr},
      {"channel 12",
       [&] {
         // A channel out of range refuses the board, unlike a pause, a fade time or a level, which
         // is brought into range with a note.
         WriteText(dir / "h", head + "\"slots\": [{\"slot\": 3, \"channel\": 12}]}");
         return dir / "h";
       },
       "slot 3: channel 12 is not one of 0 to 7", 0, nullptr},
      {"rate 48",
       [&] {
         WriteText(dir / "i", head + "\"mixer\": {\"rate_khz\": 48}}");
         return dir / "i";
       },
       "48 kHz is not one of 11, 22 or 44", 0, nullptr},
      {"version 99",
       [&] {
         WriteText(dir / "j", "{\"jingler_board\": 99}");
         return dir / "j";
       },
       "newer Jingler (board format 99)", 0, nullptr},
      {"2 MB",
       [&] {
         // The text is valid JSON, and its unknown field alone would be ignored as in the last
         // row, so only its size, a little over 2,097,152 bytes, can refuse it.
         WriteText(dir / "k", head + "\"pad\": \"" + std::string(2 << 20, 'x') + "\"}");
         return dir / "k";
       },
       "larger than 1 MB", 0, nullptr},
      {"a FIFO",
       [&] {
         ::mkfifo((dir / "l").c_str(), 0600);
         // Opening a FIFO for reading normally waits for a writer, and none comes here. A reader
         // that did a plain open before looking at the file's type would hang the test.
         return dir / "l";
       },
       "not an ordinary file", 0, nullptr},
      {"a directory",
       [&] {
         fs::create_directories(dir / "m.jingler");
         return dir / "m.jingler";
       },
       "is a folder", 0, nullptr},
      {"not there", [&] { return dir / "none.jingler"; }, "does not exist", 0, nullptr},
      {"caption of 40 characters",
       [&] {
         // 36 letters and 4 two-byte ones make 40 characters. The note must quote what is left of
         // them, the first 12.
         WriteText(dir / "n", head + "\"slots\": [{\"slot\": 1, \"caption\": \"" +
                                  std::string(36, 'c') + "äöüß\"}]}");
         return dir / "n";
       },
       nullptr, 0, "now \"cccccccccccc\""},
      {"pause 0",
       [&] {
         // The shortest pause is 100 ms, so zero becomes 0.1 s and the timed loop cannot run
         // without a gap.
         WriteText(dir / "o", head + "\"timed_loop\": {\"pause_ms\": 0}}");
         return dir / "o";
       },
       nullptr, 0, "it is now 0.1 s"},
      {"pause 99999",
       [&] {
         WriteText(dir / "p", head + "\"timed_loop\": {\"pause_ms\": 99999}}");
         return dir / "p";
       },
       nullptr, 0, "it is now 60.0 s"},
      {"pause 1250",
       [&] {
         // Pauses are kept in tenths of a second and a half goes up: 1250 ms becomes 1300, not
         // 1200.
         WriteText(dir / "w", head + "\"timed_loop\": {\"pause_ms\": 1250}}");
         return dir / "w";
       },
       nullptr, 0, "it is now 1.3 s"},
      {"level not a number",
       [&] {
         // A number inside quotes is still a text and is refused, not converted.
         WriteText(dir / "r", head + "\"slots\": [{\"slot\": 2, \"level_db\": \"-6\"}]}");
         return dir / "r";
       },
       "slot 2: \"level_db\" should be a number of dB", 0, nullptr},
      {"fade time not whole",
       [&] {
         // A fraction is a wrong type here, not a value out of range, so it is refused and not
         // rounded.
         WriteText(dir / "s", head + "\"levels\": {\"fade_all_ms\": 2.5}}");
         return dir / "s";
       },
       "\"fade_all_ms\" should be a whole number", 0, nullptr},
      {"level +20 dB",
       [&] {
         // Only a level that is too high gives a note; one below the range is taken as off without
         // a word, as LevelsOfAnOlderBoardOrBelowTheRange shows.
         WriteText(dir / "t", head + "\"slots\": [{\"slot\": 4, \"level_db\": 20}]}");
         return dir / "t";
       },
       nullptr, 0, "slot 4 was above +12 dB"},
      {"fade time 0",
       [&] {
         WriteText(dir / "u", head + "\"slots\": [{\"slot\": 1, \"fade_ms\": 0}]}");
         return dir / "u";
       },
       nullptr, 0, "it is now 100 ms"},
      {"master fade all 2 minutes",
       [&] {
         WriteText(dir / "v", head + "\"levels\": {\"fade_all_ms\": 120000}}");
         return dir / "v";
       },
       nullptr, 0, "it is now 60000 ms"},
      {"device not text",
       [&] {
         WriteText(dir / "y", head + "\"outputs\": {\"device\": 3}}");
         return dir / "y";
       },
       "the outputs: \"device\" should be a text", 0, nullptr},
      {"device with an escape",
       [&] {
         WriteText(dir / "x", head + "\"outputs\": {\"cue_device\": \"a\\u001b[2J\"}}");
         return dir / "x";
       },
       nullptr, 0, "the default device plays instead"},
      {"unknown fields",
       [&] {
         // Unknown fields are passed over without a note, both at the top level and inside a slot,
         // so extra fields do not keep a board from loading.
         WriteText(dir / "q", head + "\"later\": [1], \"slots\": [{\"slot\": 1, \"colour\": 3}]}");
         return dir / "q";
       },
       nullptr, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path path = row.make();
    BoardError error;
    const std::optional<LoadedBoard> board = ReadBoardFile(path.string(), &error);
    if (row.refusal != nullptr) {
      ASSERT_FALSE(board);
      EXPECT_NE(error.Message.find(row.refusal), std::string::npos) << error.Message;
      EXPECT_EQ(error.Line, row.line) << error.Text();
      if (row.line != 0) {
        EXPECT_GT(error.Column, 0);
      }
      continue;
    }
    ASSERT_TRUE(board) << error.Text();
    if (row.note == nullptr) {
      EXPECT_TRUE(board->Notes.empty());
    } else {
      // Exactly one note is allowed, so a single mended value must not be reported twice.
      ASSERT_EQ(board->Notes.size(), 1u);
      EXPECT_NE(board->Notes[0].find(row.note), std::string::npos) << board->Notes[0];
    }
  }
}

// A board written before levels were kept, and levels below the range: all
// play as the mixer takes them, without a note.
TEST(BoardFile, LevelsOfAnOlderBoardOrBelowTheRange) {
  const fs::path dir = Scratch("levels");
  WriteText(dir / "old.jingler",
            "{\"jingler_board\": 1, \"slots\": [{\"slot\": 1, \"caption\": \"A\"}]}");
  // A level of -90 dB lies below the range and a null is no number at all; both must load as
  // MixLevelOff.
  WriteText(dir / "low.jingler",
            "{\"jingler_board\": 1, \"slots\": [{\"slot\": 1, \"level_db\": -90}],"
            " \"levels\": {\"master_db\": null}}");
  BoardError error;
  const std::optional<LoadedBoard> old = ReadBoardFile((dir / "old.jingler").string(), &error);
  ASSERT_TRUE(old) << error.Text();
  // The file mentions slot 1 only, so this loop also checks the defaults of slots that have no
  // entry at all.
  for (const BoardSlot& slot : old->Setup.Slots) {
    EXPECT_EQ(slot.LevelDb, 0.0f);
    EXPECT_EQ(slot.FadeMs, DefaultFadeMs);
  }
  EXPECT_EQ(old->Setup.MasterDb, 0.0f);
  EXPECT_EQ(old->Setup.FadeAllMs, DefaultFadeMs);
  EXPECT_FALSE(old->Setup.Limiter);
  EXPECT_EQ(old->Setup.OutputDevice, "");
  EXPECT_FALSE(old->Setup.CueOn);
  const std::optional<LoadedBoard> low = ReadBoardFile((dir / "low.jingler").string(), &error);
  ASSERT_TRUE(low) << error.Text();
  EXPECT_EQ(low->Setup.Slots[0].LevelDb, MixLevelOff);
  EXPECT_EQ(low->Setup.MasterDb, MixLevelOff);
  EXPECT_TRUE(low->Notes.empty());
  // Written as a person would read it.
  Board b;
  b.Slots[0].LevelDb = -12.3f;
  b.Slots[1].LevelDb = MixLevelOff;
  const std::string text = BoardText((dir / "x.jingler").string(), b);
  // Widened to double, -12.3f would print as -12.300000190734863. The comma in the searched text
  // makes sure that no digits follow the 3.
  EXPECT_NE(text.find("\"level_db\": -12.3,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"level_db\": null,"), std::string::npos) << text;
}

// A slot that names the board as its wave does not refuse the load. The problem is told for that
// slot alone, at index 1 for slot 2, and slot 3 still gets its wave.
TEST(BoardFile, WavePathThatIsTheBoardItself) {
  const fs::path dir = Scratch("self");
  WriteText(dir / "w.wav", "w");
  WriteText(dir / "self.jingler",
            "{\"jingler_board\": 1, \"slots\": [{\"slot\": 2, \"wave\": \"self.jingler\"}, "
            "{\"slot\": 3, \"wave\": \"w.wav\"}]}");
  const std::optional<LoadedBoard> board = ReadBoardFile((dir / "self.jingler").string(), nullptr);
  ASSERT_TRUE(board);
  EXPECT_NE(board->WaveProblems[1].find("this board file"), std::string::npos);
  EXPECT_EQ(board->WaveProblems[2], "");
  EXPECT_EQ(board->Setup.Slots[2].WavePath, (dir / "w.wav").string());
}

// A write that fails leaves the old file whole and no temporary file behind.
TEST(BoardFile, FailedWriteKeepsTheOldFile) {
  // The old file can stay whole only if the new text goes to another file first and takes the old
  // one's place once it is complete.
  const fs::path dir = Scratch("atomic");
  const fs::path file = dir / "show.jingler";
  Board small;
  ASSERT_EQ(WriteBoardFile(file.string(), small), "");
  const std::string before = ReadText(file);

  // The file size limit stands in for a full disk: the write stops short.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without privileges.
  rlimit tight = old;
  // Eight full slots with their paths need far more than 200 bytes, so the write has to fail
  // partway. With SIGXFSZ ignored, going past the limit gives a write error instead of ending the
  // process.
  tight.rlim_cur = 200;
  setrlimit(RLIMIT_FSIZE, &tight);
  const std::string failure = WriteBoardFile(file.string(), FullBoard(dir));
  // The limit holds for every file the process writes, so it is lifted before anything else is
  // checked or reported.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_NE(failure, "");
  EXPECT_EQ(ReadText(file), before);

  // A folder that is gone is an error with words of its own; the save must not create the folder
  // anew.
  EXPECT_NE(
      WriteBoardFile((dir / "gone" / "show.jingler").string(), small).find("no longer exists"),
      std::string::npos);
  int entries = 0;
  // The comparison adds 1 for each entry other than the board itself, so a leftover counts
  // whatever its name.
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path() != file;
  EXPECT_EQ(entries, 0) << "a temporary file was left";
}

// Renaming a finished file onto the link's own path would replace the link with an ordinary file
// and leave real.jingler old. The save must find the link's target and replace that.
TEST(BoardFile, SaveThroughASymlinkKeepsTheLink) {
  const fs::path dir = Scratch("savelink");
  Board b;
  ASSERT_EQ(WriteBoardFile((dir / "real.jingler").string(), b), "");
  fs::create_symlink(dir / "real.jingler", dir / "link.jingler");
  // The changed rate tells the second save from the first when the real file is read back.
  b.Rate = 22;
  ASSERT_EQ(WriteBoardFile((dir / "link.jingler").string(), b), "");
  EXPECT_TRUE(fs::is_symlink(dir / "link.jingler"));
  const std::optional<LoadedBoard> back = ReadBoardFile((dir / "real.jingler").string(), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Setup.Rate, 22);
}

// A save replaces the file but keeps who may read it: a board only its owner
// could read stays so.
TEST(BoardFile, SaveKeepsTheMode) {
  const fs::path dir = Scratch("mode");
  const fs::path file = dir / "show.jingler";
  // 0664 is the telling case: under a usual umask of 022 a new file loses the group's write bit,
  // so the mode has to be set on the replacement explicitly.
  for (const mode_t mode : {0600, 0640, 0664}) {
    // A failure prints the mode in decimal: 384 is 0600, 416 is 0640 and 436 is 0664.
    SCOPED_TRACE(mode);
    Board b;
    ASSERT_EQ(WriteBoardFile(file.string(), b), "");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    b.Rate = 22;
    ASSERT_EQ(WriteBoardFile(file.string(), b), "");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that stat puts in the same field and keeps the
    // permissions.
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}
