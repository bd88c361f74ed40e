// Preferences and the save store: defaults, atomic writes, damaged files kept aside.
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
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

// Each write is fsync'd: setters that change nothing write nothing, and changes made while
// writes are held (a frame) go out once, when the outermost hold ends.
TEST_F(StorageTest, PreferenceWritesHappenOncePerChangeAndOncePerHold) {
  Prefs::SetInt("key_policy_x", 1);
  const std::string layout = R"({"int":{"key_policy_x":1}})";  // the same content by hand
  data_.Write("prefs.json", layout);
  Prefs::SetInt("key_policy_x", 1);
  Prefs::Save();
  EXPECT_EQ(data_.Read("prefs.json"), layout) << "an unchanged value is not written";

  Prefs::HoldWrites();
  Prefs::HoldWrites();
  Prefs::SetInt("key_policy_x", 2);
  Prefs::SetString("idxshowfull", "1,2");
  Prefs::ReleaseWrites();
  EXPECT_EQ(data_.Read("prefs.json"), layout) << "held changes wait for the outermost hold";
  Prefs::SetFloat("VolumeSound", 0.5f);
  Prefs::DeleteKey("idxshowfull");
  Prefs::ReleaseWrites();
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("key_policy_x"), 2);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("VolumeSound"), 0.5f);
  EXPECT_FALSE(Prefs::HasKey("idxshowfull"));

  Prefs::HoldWrites();
  Prefs::SetInt("key_policy_x", 3);
  Prefs::Save();  // an explicit save does not wait
  Prefs::Reload();
  Prefs::ReleaseWrites();
  EXPECT_EQ(Prefs::GetInt("key_policy_x"), 3);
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
  EXPECT_EQ(Files(), (std::vector<std::string>{"DataPlayer.txt"}));
  EXPECT_FALSE(SaveStore::Save("x", 1, "../escape.txt")) << "file names cannot leave the data folder";
}

TEST_F(StorageTest, SaveStoreWritesOnlyARecordThatChanged) {
  ASSERT_TRUE(SaveStore::Save("DataPlayer", {{"level", 3}}, "DataPlayer.txt"));
  // The same content written by hand in another layout: a write would bring back the store's.
  const std::string compact = R"({"DataPlayer":{"level":3}})";
  data_.Write("DataPlayer.txt", compact);
  ASSERT_TRUE(SaveStore::Save("DataPlayer", {{"level", 3}}, "DataPlayer.txt"));
  EXPECT_EQ(data_.Read("DataPlayer.txt"), compact) << "an unchanged record is not written";
  ASSERT_TRUE(SaveStore::Save("DataPlayer", {{"level", 4}}, "DataPlayer.txt"));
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
  EXPECT_TRUE(std::filesystem::is_directory(data_.path() / "save.txt" / "inner"));
  EXPECT_TRUE(std::filesystem::is_directory(data_.path() / "prefs.json" / "inner"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"prefs.json", "save.txt"})) << "nothing moved aside or left over";
  EXPECT_FALSE(log.Lines().empty());

  EXPECT_EQ(SaveStore::Read("K", "none.txt").status, SaveStore::Status::Missing);
  ASSERT_TRUE(SaveStore::Save("K", 1, "other.txt"));
  EXPECT_EQ(SaveStore::Read("J", "other.txt").status, SaveStore::Status::NoKey);
  EXPECT_EQ(SaveStore::Read("K", "other.txt").value, 1);
}
