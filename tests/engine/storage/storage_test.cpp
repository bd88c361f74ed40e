// Preferences and the save store: defaults, atomic writes, damaged files kept aside, and the
// write queue behind both.
#include "engine/storage/Storage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/storage/WriteQueue.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {
class StorageTest : public testsupport::EngineTest {
 protected:
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(data_.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};
}  // namespace

TEST_F(StorageTest, PreferencesKeepTypesAndDefaultsAndSurviveAReload) {
  EXPECT_FALSE(Prefs::HasKey("key_policy_x"));
  EXPECT_EQ(Prefs::GetInt("key_policy_x", 5), 5);
  EXPECT_EQ(Prefs::GetString("idxshowfull", "4,4"), "4,4");
  Prefs::SetInt("key_policy_x", 1);
  Prefs::SetFloat("VolumeSound", 0.7f);
  Prefs::SetString("idxshowfull", "1,2");
  EXPECT_EQ(Prefs::GetFloat("key_policy_x", -1), -1) << "a key read as another type gives the default";
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("key_policy_x"), 1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("VolumeSound"), 0.7f);
  EXPECT_EQ(Prefs::GetString("idxshowfull"), "1,2");
  Prefs::SetString("key_policy_x", "now text");
  EXPECT_EQ(Prefs::GetInt("key_policy_x", 9), 9) << "setting a key with another type replaces it";
  Prefs::DeleteKey("idxshowfull");
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("idxshowfull"));
}

TEST_F(StorageTest, SeededPreferenceFileIsRead) {
  data_.Write("prefs.json", R"({"int": {"key_policy_x": 1}, "float": {"VolumeMusic": 0.5}})");
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("key_policy_x"), 1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("VolumeMusic"), 0.5f);
}

// Each write is fsync'd: a setter that changes nothing writes nothing, and changes wait for the
// frame's end unless the store is saved explicitly.
TEST_F(StorageTest, PreferenceChangesWaitForTheFrameEndUnlessSavedExplicitly) {
  Prefs::SetInt("key_policy_x", 1);
  Step(1);
  const std::string layout = R"({"int":{"key_policy_x":1}})";  // the same content by hand
  data_.Write("prefs.json", layout);
  Prefs::SetInt("key_policy_x", 1);
  WriteQueue::Flush();
  EXPECT_EQ(data_.Read("prefs.json"), layout) << "an unchanged value is not written";

  Prefs::SetInt("key_policy_x", 2);
  Prefs::SetString("idxshowfull", "1,2");
  EXPECT_EQ(data_.Read("prefs.json"), layout) << "changes wait for the frame's end";
  Prefs::Save();  // an explicit save does not wait
  EXPECT_NE(data_.Read("prefs.json"), layout);
  Prefs::DeleteKey("idxshowfull");
  Prefs::DeleteAll();
  Prefs::SetFloat("VolumeSound", 0.5f);
  Step(1);
  Prefs::Reload();
  EXPECT_FALSE(Prefs::HasKey("key_policy_x"));
  EXPECT_FLOAT_EQ(Prefs::GetFloat("VolumeSound"), 0.5f);
  EXPECT_EQ(Files(), (std::vector<std::string>{"prefs.json"}));
}

TEST_F(StorageTest, SaveStoreKeepsOtherKeysAndWritesNoTemporaryLeftovers) {
  EXPECT_FALSE(SaveStore::FileExists("DataPlayer.txt"));
  ASSERT_TRUE(SaveStore::Save("DataPlayer", {{"level", 3}}, "DataPlayer.txt"));
  ASSERT_TRUE(SaveStore::Save("Other", 42, "DataPlayer.txt"));
  ASSERT_TRUE(SaveStore::Save("DataPlayer", {{"level", 4}}, "DataPlayer.txt"));
  EXPECT_TRUE(SaveStore::FileExists("DataPlayer.txt"));
  EXPECT_EQ(SaveStore::Load("DataPlayer", "DataPlayer.txt")->at("level"), 4);
  EXPECT_EQ(*SaveStore::Load("Other", "DataPlayer.txt"), 42);
  EXPECT_FALSE(SaveStore::Load("Missing", "DataPlayer.txt"));
  Step(1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"DataPlayer.txt"}));
  EXPECT_EQ(*SaveStore::Load("Other", "DataPlayer.txt"), 42);
  EXPECT_FALSE(SaveStore::Save("x", 1, "../escape.txt")) << "file names cannot leave the data folder";
}

TEST_F(StorageTest, SaveStoreWritesOnlyARecordThatChanged) {
  ASSERT_TRUE(SaveStore::Save("DataPlayer", {{"level", 3}}, "DataPlayer.txt"));
  Step(1);
  // The same content written by hand in another layout: a write would bring back the store's.
  const std::string compact = R"({"DataPlayer":{"level":3}})";
  data_.Write("DataPlayer.txt", compact);
  ASSERT_TRUE(SaveStore::Save("DataPlayer", {{"level", 3}}, "DataPlayer.txt"));
  EXPECT_EQ(WriteQueue::PendingCount(), 0u);
  Step(1);
  EXPECT_EQ(data_.Read("DataPlayer.txt"), compact) << "an unchanged record is not written";
  ASSERT_TRUE(SaveStore::Save("DataPlayer", {{"level", 4}}, "DataPlayer.txt"));
  Step(1);
  EXPECT_NE(data_.Read("DataPlayer.txt"), compact);
  EXPECT_EQ(SaveStore::Load("DataPlayer", "DataPlayer.txt")->at("level"), 4);
}

TEST_F(StorageTest, DamagedFilesAreReportedKeptAsideAndReadAsMissing) {
  struct Case {
    const char* file;
    const char* content;
  };
  for (Case c : {Case{"DataShop.txt", "{\"DataShop\": {\"ads\": "}, Case{"DataTutorial.txt", "[1, 2, 3]"}}) {
    data_.Write(c.file, c.content);
    LogCapture log;
    EXPECT_FALSE(SaveStore::Load("DataShop", c.file)) << c.file;
    EXPECT_FALSE(SaveStore::FileExists(c.file)) << "moved aside";
    EXPECT_TRUE(log.ContainsPrefix(SaveStore::PathOf(c.file).string() + ": ")) << c.file;
    bool kept = false;
    for (auto& f : Files())
      if (f.rfind(std::string(c.file) + ".damaged-", 0) == 0) kept = kept || data_.Read(f) == c.content;
    EXPECT_TRUE(kept) << "the damaged content is kept, not deleted: " << c.file;
    // A new save starts a fresh file and leaves the damaged copy alone.
    EXPECT_TRUE(SaveStore::Save("DataShop", {{"ads", 5}}, c.file));
    EXPECT_EQ(SaveStore::Load("DataShop", c.file)->at("ads"), 5);
  }
  data_.Write("prefs.json", "not json");
  Prefs::Reload();
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("key_policy_x", 0), 0);
  EXPECT_TRUE(log.ContainsPrefix((data_.path() / "prefs.json").string()));
}

TEST_F(StorageTest, AtomicWriteReplacesWholeFiles) {
  auto f = data_.path() / "x.txt";
  ASSERT_TRUE(AtomicWriteFile(f, "first version, long"));
  ASSERT_TRUE(AtomicWriteFile(f, "second"));
  EXPECT_EQ(data_.Read("x.txt"), "second");
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "x.txt.tmp"));
  EXPECT_FALSE(AtomicWriteFile(data_.path() / "no-such-dir" / "y.txt", "z")) << "a failed write is reported";
}

// A file that exists but cannot be read is not damaged: it is reported, read as nothing, left
// where it is and never written over, for save files and the preference file alike.
TEST_F(StorageTest, UnreadableFilesAreLeftInPlaceAndNeverReplaced) {
  std::filesystem::create_directories(data_.path() / "save.txt" / "inner");
  std::filesystem::create_directories(data_.path() / "prefs.json" / "inner");
  Prefs::Reload();
  LogCapture log;
  EXPECT_EQ(SaveStore::Read("K", "save.txt").status, SaveStore::Status::Unreadable);
  EXPECT_FALSE(SaveStore::Save("K", 1, "save.txt"));
  EXPECT_EQ(Prefs::GetInt("key_policy_x", 7), 7);
  Prefs::SetInt("key_policy_x", 1);
  EXPECT_EQ(Prefs::GetInt("key_policy_x"), 1) << "the setting holds in memory";
  EXPECT_EQ(WriteQueue::PendingCount(), 0u) << "a refused save is not queued";
  EXPECT_TRUE(WriteQueue::Flush());
  EXPECT_TRUE(std::filesystem::is_directory(data_.path() / "save.txt" / "inner"));
  EXPECT_TRUE(std::filesystem::is_directory(data_.path() / "prefs.json" / "inner"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"prefs.json", "save.txt"})) << "nothing moved aside or left over";
  EXPECT_FALSE(log.Lines().empty());

  EXPECT_EQ(SaveStore::Read("K", "none.txt").status, SaveStore::Status::Missing);
  ASSERT_TRUE(SaveStore::Save("K", 1, "other.txt"));
  EXPECT_EQ(SaveStore::Read("J", "other.txt").status, SaveStore::Status::NoKey);
  EXPECT_EQ(SaveStore::Read("K", "other.txt").value, 1);
}

// The write queue behind both stores: what a frame saves is read back at once and written at
// its end, each changed file once, in the order the files first changed.
namespace {
class WriteQueueTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    WriteQueue::SetOutcomeHook([this](const std::filesystem::path& f, bool written) {
      told_.push_back(f.filename().string() + (written ? " written" : " failed"));
    });
  }
  // Every write of `file` fails, even for root: its temporary file is a non-empty folder.
  void BlockWrites(const std::string& file) const { data_.Write(file + ".tmp/keep", "x"); }
  void UnblockWrites(const std::string& file) const { std::filesystem::remove_all(data_.path() / (file + ".tmp")); }
  std::vector<std::string> told_;
};
}  // namespace

TEST_F(WriteQueueTest, AFrameWritesEachChangedFileOnceInTheOrderFirstChanged) {
  data_.Write("B.txt", R"({"old": 1})");
  ASSERT_TRUE(SaveStore::Save("k", 1, "A.txt"));
  Prefs::SetInt("key_policy_x", 1);
  ASSERT_TRUE(SaveStore::Save("k", 2, "B.txt"));
  ASSERT_TRUE(SaveStore::Save("k", 3, "A.txt"));  // twice in one frame
  ASSERT_TRUE(SaveStore::Save("j", 4, "A.txt"));
  Prefs::SetInt("key_policy_x", 2);

  EXPECT_EQ(Files(), (std::vector<std::string>{"B.txt"})) << "nothing is written before the frame's end";
  EXPECT_EQ(data_.Read("B.txt"), R"({"old": 1})");
  EXPECT_TRUE(SaveStore::FileExists("A.txt")) << "reads see what is pending";
  EXPECT_EQ(*SaveStore::Load("k", "A.txt"), 3);
  EXPECT_EQ(*SaveStore::Load("old", "B.txt"), 1);
  EXPECT_EQ(SaveStore::Read("none", "A.txt").status, SaveStore::Status::NoKey);
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("key_policy_x"), 2);

  Step(1);
  EXPECT_EQ(told_, (std::vector<std::string>{"A.txt written", "prefs.json written", "B.txt written"}));
  EXPECT_EQ(nlohmann::json::parse(data_.Read("A.txt")), (nlohmann::json{{"k", 3}, {"j", 4}}));
  EXPECT_EQ(nlohmann::json::parse(data_.Read("B.txt")), (nlohmann::json{{"old", 1}, {"k", 2}}));
  EXPECT_EQ(WriteQueue::PendingCount(), 0u);
  Step(2);
  EXPECT_EQ(told_.size(), 3u) << "frames that save nothing write nothing";
  ASSERT_TRUE(SaveStore::Save("k", 3, "A.txt"));
  EXPECT_EQ(WriteQueue::PendingCount(), 0u) << "a record saved as it stands is not queued";
}

// A failed write keeps the previous file whole and the change pending; it is reported once
// until a write of the file succeeds, and tried again when the file changes or at a flush.
TEST_F(WriteQueueTest, AFailedWriteStaysPendingIsReportedOnceAndRetried) {
  data_.Write("A.txt", R"({"k": 0})");
  BlockWrites("A.txt");
  LogCapture log;
  ASSERT_TRUE(SaveStore::Save("k", 1, "A.txt"));
  ASSERT_TRUE(SaveStore::Save("k", 1, "B.txt"));
  Step(1);
  EXPECT_EQ(told_, (std::vector<std::string>{"A.txt failed", "B.txt written"}));
  EXPECT_EQ(data_.Read("A.txt"), R"({"k": 0})") << "the previous file is kept whole";
  EXPECT_EQ(*SaveStore::Load("k", "A.txt"), 1) << "the change is kept";

  ASSERT_TRUE(SaveStore::Save("k", 2, "A.txt"));
  Step(3);
  EXPECT_FALSE(WriteQueue::Flush());
  EXPECT_EQ(told_.size(), 2u) << "a file that keeps failing is reported once";
  int reported = 0;
  for (auto& line : log.Lines()) reported += line.text.rfind(SaveStore::PathOf("A.txt").string(), 0) == 0;
  EXPECT_EQ(reported, 1);

  UnblockWrites("A.txt");
  EXPECT_TRUE(WriteQueue::Flush());
  EXPECT_EQ(told_.back(), "A.txt written");
  EXPECT_EQ(nlohmann::json::parse(data_.Read("A.txt")), (nlohmann::json{{"k", 2}}));

  BlockWrites("A.txt");
  ASSERT_TRUE(SaveStore::Save("k", 3, "A.txt"));
  Step(1);
  EXPECT_EQ(told_.back(), "A.txt failed") << "a new failure after a write is reported again";
  UnblockWrites("A.txt");
  ASSERT_TRUE(SaveStore::Save("k", 4, "A.txt"));
  Step(1);
  EXPECT_EQ(told_.back(), "A.txt written") << "the next change is written at its frame's end";
  EXPECT_EQ(nlohmann::json::parse(data_.Read("A.txt")), (nlohmann::json{{"k", 4}}));
}

// A phone may end the app once it is in the background: the app events make the queue write
// what it holds, when they arrive on the thread that runs the frames.
TEST_F(WriteQueueTest, GoingToTheBackgroundWritesWhatIsPending) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  App::WatchAppLifecycle();
  auto push = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  };
  for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_TERMINATING}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(SaveStore::Save("k", static_cast<int>(type), "A.txt"));
    std::thread other(push, type);  // as Android sends them: left for the frame loop
    other.join();
    EXPECT_TRUE(WriteQueue::IsPending(SaveStore::PathOf("A.txt")));
    push(type);
    EXPECT_FALSE(WriteQueue::IsPending(SaveStore::PathOf("A.txt")));
    EXPECT_EQ(nlohmann::json::parse(data_.Read("A.txt"))["k"], type);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
