/*
 * Tests the sealing of JSON lines from the bare digest up to whole files. Most cases start from
 * one sample object, sealed by CheckedLine, which is then read back as written, laid out anew,
 * changed by one character or swapped for malformed text. Refusals must come as CheckedJsonError,
 * and where the reason matters it is recognised from the message.
 */
#include "CheckedJson.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace checkedjson {
namespace {

// Returns a small object of every kind of value a result file holds.
nlohmann::ordered_json SampleObject() {
  nlohmann::ordered_json object;
  object["format"] = "sample 1";
  object["count"] = 65536;
  // The sum is 0.30000000000000004 as a double, so it reads back equal only if the dump keeps all
  // its digits.
  object["ratio"] = 0.1 + 0.2;
  object["negative"] = -12;
  object["done"] = false;
  object["sum"] = "1f3a";
  // The elements are not pairs that begin with a string, so this list becomes an array, not an
  // object.
  object["pair"] = {1.5, 2.5};
  return object;
}

// Returns the name of a file in the test's temporary folder, removed when the test ends.
struct TemporaryFile {
  // There is a current test only while one runs, so this struct must be created inside a test
  // body. The test's name keeps the files of different tests apart.
  std::string path = testing::TempDir() + "checkedjson-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
  ~TemporaryFile() { std::remove(path.c_str()); }
  // The stream is a temporary, closed at the end of the statement, so the content is on file
  // before the next read. Opening truncates, so a second Write replaces the first.
  void Write(const std::string& content) const { std::ofstream(path, std::ios::binary) << content; }
};

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CheckedLine, OneLineWithTheChecksumLastAndReadBackAsWritten) {
  const nlohmann::ordered_json object = SampleObject();
  const std::string line = CheckedLine(object);
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  const std::string body = object.dump();
  // The closing brace is cut off and the field put in its place: {"a":1} becomes
  // {"a":1,"sha256":"..."}.
  EXPECT_EQ(line, body.substr(0, body.size() - 1) + ",\"sha256\":\"" + Sha256Hex(body) + "\"}\n");
  EXPECT_EQ(ParseCheckedLine(line), object);
  EXPECT_EQ(ParseCheckedLine(line.substr(0, line.size() - 1)), object);
  // The same object laid out over many lines is the same content.
  EXPECT_EQ(ParseCheckedLine(nlohmann::ordered_json::parse(line).dump(2)), object);
}

TEST(CheckedLine, RefusesAnObjectThatCannotBeSealed) {
  EXPECT_THROW(CheckedLine(nlohmann::ordered_json::array({1, 2})), std::invalid_argument);
  nlohmann::ordered_json object = SampleObject();
  object["sha256"] = "x";
  EXPECT_THROW(CheckedLine(object), std::invalid_argument);
}

// Every change of one character of a checked line is refused, or leaves the
// very object that was written (a space added between fields, say).
TEST(ParseCheckedLine, EveryOneCharacterChangeIsRefusedOrHarmless) {
  const nlohmann::ordered_json object = SampleObject();
  const std::string line = CheckedLine(object);
  int refused = 0;
  // The bound leaves out the final line feed, which is not changed.
  for (std::size_t at = 0; at + 1 < line.size(); ++at) {
    for (const char replacement : std::string("0189af\"{}[],:. -etn\\")) {
      if (replacement == line[at]) continue;
      std::string changed = line;
      changed[at] = replacement;
      try {
        EXPECT_EQ(ParseCheckedLine(changed), object) << changed;
      } catch (const CheckedJsonError&) {
        // An exception of another type is not caught here and fails the test.
        ++refused;
      }
    }
  }
  // Shows that the loop did reach refusals and not only harmless changes.
  EXPECT_GT(refused, 0);
}

TEST(ParseCheckedLine, RefusesWhatIsNotACheckedObject) {
  const std::string line = CheckedLine(SampleObject());
  const std::string unsealed = SampleObject().dump();
  // Each text is meant to fail at one particular check. The "another checksum" case carries a
  // well-formed digest of other content in the right place, so only the comparison can refuse it.
  const struct {
    const char* what;
    std::string text;
    // A part of the expected message, searched for below.
    const char* problem;
  } cases[] = {
      {"empty", "", "not JSON"},
      {"cut short", line.substr(0, line.size() / 2), "not JSON"},
      {"two objects", line + line, "not JSON"},
      {"an array", "[1,2]", "not a JSON object"},
      {"no checksum", unsealed, "no checksum"},
      {"checksum not last", "{\"sha256\":\"" + Sha256Hex("{}") + "\",\"a\":1}", "not the last field"},
      {"checksum a number", "{\"a\":1,\"sha256\":5}", "not the last field"},
      {"another checksum", unsealed.substr(0, unsealed.size() - 1) + ",\"sha256\":\"" + Sha256Hex("{}") + "\"}",
       "does not match"},
      {"nested too deep", "{\"a\":" + std::string(20, '[') + std::string(20, ']') + "}", "nested"},
      {"a number beyond double", "{\"a\":1e999}", "not JSON"},
  };
  for (const auto& c : cases) {
    try {
      ParseCheckedLine(c.text);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CheckedJsonError& error) {
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << c.what << ": " << error.what();
    }
  }
}

TEST(ReadBoundedFile, ReadsUpToTheBoundAndRefusesMoreWithoutReadingItAll) {
  const TemporaryFile file;
  file.Write(std::string(1000, 'x'));
  EXPECT_EQ(ReadBoundedFile(file.path, 1000), std::string(1000, 'x'));
  EXPECT_THROW(ReadBoundedFile(file.path, 999), CheckedJsonError);
  // An endless source is refused once past the bound.
  try {
    // The bound is 64 chunks of 16384 bytes, so the 65th full chunk is the one refused.
    ReadBoundedFile("/dev/zero", 1 << 20);
    ADD_FAILURE() << "/dev/zero read whole";
  } catch (const CheckedJsonError& error) {
    EXPECT_STREQ(error.what(), "larger than 1048576 bytes");
  }
  EXPECT_THROW(ReadBoundedFile(file.path + ".absent", 1000), CheckedJsonError);
  // A folder can be opened for reading but not read, so this reaches the failure of read, not of
  // open.
  EXPECT_THROW(ReadBoundedFile(testing::TempDir(), 1000), CheckedJsonError);
}

TEST(ReadCheckedFile, GivesTheObjectOfASealedFile) {
  const TemporaryFile file;
  file.Write(CheckedLine(SampleObject()));
  EXPECT_EQ(ReadCheckedFile(file.path, 4096), SampleObject());
  // 5000 bytes exceed the bound of 4096, so the file is refused for its size before its nesting is
  // parsed.
  file.Write(std::string(5000, '['));
  EXPECT_THROW(ReadCheckedFile(file.path, 4096), CheckedJsonError);
}

}  // namespace
}  // namespace checkedjson
