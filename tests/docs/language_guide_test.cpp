// The language guide (docs/language.md) names every keyword that the compiler knows and
// every message that either program can stop with, as the code spells them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> SourcesOf(const std::string& directory) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / directory))
    if (entry.path().extension() == ".cpp") files.push_back(entry.path());
  return files;
}

// The text of a C++ string literal's body: \" and \\ undone.
std::string Unescape(const std::string& body) {
  std::string text;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\' && i + 1 < body.size()) ++i;
    text += body[i];
  }
  return text;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const std::regex kLiteral(R"re("((?:[^"\\]|\\.)*)")re");

// The pieces of text of the messages in one source file: every string literal among the
// arguments of ReportError, Stop, Fail and the damaged-image messages, up to the end of the
// statement, and the named constants that begin with a capital letter (messages kept in a
// constant).
std::set<std::string> MessagePieces(const std::string& code) {
  std::set<std::string> pieces;
  static const std::regex kCall(
      R"re(\b(ReportError|Stop|StopOnDamage|Fail|FailAtStatement|DamagedImageMessage)\()re");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), kCall);
       it != std::sregex_iterator(); ++it) {
    size_t start = static_cast<size_t>(it->position() + it->length());
    size_t end = code.find(");", start);
    std::string arguments = code.substr(start, end - start);
    for (auto literal = std::sregex_iterator(arguments.begin(), arguments.end(), kLiteral);
         literal != std::sregex_iterator(); ++literal) {
      std::string piece = Trim(Unescape((*literal)[1].str()));
      if (!piece.empty()) pieces.insert(piece);
    }
  }
  static const std::regex kConstant(R"re(constexpr std::string_view k\w+ = "((?:[^"\\]|\\.)*)")re");
  for (auto it = std::sregex_iterator(code.begin(), code.end(), kConstant);
       it != std::sregex_iterator(); ++it) {
    std::string piece = Trim(Unescape((*it)[1].str()));
    if (!piece.empty() && piece[0] >= 'A' && piece[0] <= 'Z') pieces.insert(piece);
  }
  return pieces;
}

TEST(LanguageGuide, NamesEveryKeywordAndTypeOfTheCompiler) {
  const std::string guide = ReadText(fs::path(SOURCE_DIR) / "docs/language.md");
  const std::string code = ReadText(fs::path(SOURCE_DIR) / "compiler/compiler_context.cpp");
  static const std::regex kEntry(R"re(\{"([A-Z]+)", (TokenCode::Tok|image::ValueType::))re");
  int found = 0;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), kEntry);
       it != std::sregex_iterator(); ++it, ++found)
    EXPECT_NE(guide.find("`" + (*it)[1].str() + "`"), std::string::npos) << (*it)[1];
  EXPECT_EQ(found, 18);  // 12 keywords and 6 type names
}

TEST(LanguageGuide, ExplainsEveryMessageOfBothPrograms) {
  const std::string guide = ReadText(fs::path(SOURCE_DIR) / "docs/language.md");
  size_t checked = 0;
  for (const char* directory : {"compiler", "decompiler", "image"}) {
    for (const fs::path& file : SourcesOf(directory)) {
      for (const std::string& piece : MessagePieces(ReadText(file))) {
        ++checked;
        EXPECT_NE(guide.find(piece), std::string::npos)
            << file.filename().string() << ": \"" << piece << "\"";
      }
    }
  }
  EXPECT_GT(checked, 40u);  // the scan found the messages at all
}

}  // namespace
