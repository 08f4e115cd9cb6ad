// The derived password against an independent implementation in the script language whose
// number semantics the server relies on (tests/session/derive_password.js, run with node).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plat/Ecma.h"
#include "sys/UD.h"

namespace {

// Runs node on the script with `input` on its standard input; no value when node is missing.
std::optional<std::string> RunNode(const std::string& input) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return std::nullopt;
  pid_t pid = fork();
  // The child reads the first pipe as standard input and writes the second as standard output. It
  // closes its copy of in[1], or it would hold its own input open and never see the end of it.
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    std::string script = std::string(KE_SESSION_TEST_DIR) + "/derive_password.js";
    execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit leaves without running the exit handlers or flushing
    // the buffers copied from the test process.
    _exit(127);
  }
  close(in[0]);
  // While the parent held this write end, the read loop below would never get its end of file.
  close(out[1]);
  [[maybe_unused]] ssize_t w = write(in[1], input.data(), input.size());
  // Closing the write end tells the script that its input is complete.
  close(in[1]);
  std::string result;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal or any nonzero status gives no value, the child's 127 included.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

std::string JsonString(const std::u16string& units) {
  std::string out = "\"";
  char buf[8];
  for (char16_t u : units) {
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
    out += buf;
  }
  return out + "\"";
}

// Splits the script's JSON list of plain digit/sign/exponent texts.
std::vector<std::string> ParseList(const std::string& json) {
  // Takes what stands between each pair of quotes and undoes no escapes, which suits number texts:
  // ["1","3135"] gives 1 and 3135.
  std::vector<std::string> items;
  size_t at = 0;
  while ((at = json.find('"', at)) != std::string::npos) {
    size_t end = json.find('"', at + 1);
    items.push_back(json.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return items;
}

std::vector<std::u16string> Inputs() {
  std::vector<std::u16string> in = {u"", u"a", u"password", u"Hello World!", u"0123456789",
                                    u"p\u00e4ssw\u00f6rd", u"\u20acuro", u"\U0001D11E clef",
                                    u"\u4e2d\u6587\u5bc6\u7801", u"zz\uffff"};
  // Long inputs: 260 letters, units from 60000 to 62183, and units from 311 to 37009. The last two
  // ranges stay clear of the surrogates, 55296 to 57343.
  std::u16string longText, wrap, ascending;
  for (int i = 0; i < 260; ++i) longText.push_back(static_cast<char16_t>(u'a' + i % 26));
  for (int i = 0; i < 60; ++i) wrap.push_back(static_cast<char16_t>(60000 + i * 37));
  for (int i = 1; i < 120; ++i) ascending.push_back(static_cast<char16_t>(i * 311));
  in.push_back(longText);
  in.push_back(wrap);
  in.push_back(ascending);
  in.push_back(std::u16string(1, char16_t(0xD800)));  // a lone surrogate
  return in;
}

TEST(EncryptPassword, MatchesTheScriptLanguageImplementation) {
  std::vector<std::u16string> inputs = Inputs();
  std::string json = "[";
  for (size_t i = 0; i < inputs.size(); ++i) json += (i ? "," : "") + JsonString(inputs[i]);
  json += "]";
  // One run of node serves all inputs, and the answers are matched to them by position.
  std::optional<std::string> out = RunNode(json);
  if (!out) GTEST_SKIP() << "node is not available";
  std::vector<std::string> expected = ParseList(*out);
  // Has to stop the test on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(expected.size(), inputs.size());
  bool sawSign = false, sawExponent = false;
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    // The script gets UTF-16 units but the function gets UTF-8, so the conversion is under test as
    // well.
    EXPECT_EQ(UD::EncryptPassword(plat::Ecma::Utf16ToUtf8(inputs[i])), expected[i]);
    sawSign |= expected[i].find('-') != std::string::npos;
    sawExponent |= expected[i].find('e') != std::string::npos;
  }
  // The table reaches the rare branches: negative factors and exponent form.
  EXPECT_TRUE(sawSign);
  EXPECT_TRUE(sawExponent);
}

TEST(EncryptPassword, KnownValuesAndProperties) {
  EXPECT_EQ(UD::EncryptPassword(""), "1");
  // The letter's code is 97, and the character codes of its digits are multiplied: 57 x 55 = 3135.
  // The empty password leaves the starting 1.
  EXPECT_EQ(UD::EncryptPassword("a"), "3135");  // 1 x '9' x '7'
  EXPECT_EQ(UD::EncryptPassword("hello"), "2340975");
  EXPECT_EQ(UD::EncryptPassword("secret"), UD::EncryptPassword("secret"));
  // The same letters in another order must give another result.
  EXPECT_NE(UD::EncryptPassword("abc"), UD::EncryptPassword("cba"));
  std::string derived = UD::EncryptPassword("An ordinary pass 123");
  // Finding no other character means that this password gives neither a sign nor an exponent.
  EXPECT_EQ(derived.find_first_not_of("0123456789"), std::string::npos) << derived;
}

}  // namespace
