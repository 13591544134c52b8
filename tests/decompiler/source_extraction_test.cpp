#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/decompiler/function_test_fixture.h"
#include "tests/support/program_runner.h"

namespace solvi::testing_fixture {
namespace {

class Extraction : public FunctionImage {
 public:
  // A function with an empty body recorded with the given source-file name.
  void Empty(const std::string& name, const std::string& file) {
    Function(name, file);
    End();
  }
  // Runs the whole decompiler on the image.
  testing_support::RunResult RunSolvi() {
    files.AddFile("progs.dat", builder.Build());
    return testing_support::RunSolviIn(files);
  }
  // The console lines of the extraction: from the end of the memory report to the first
  // definition file.
  static std::string ExtractionLines(const std::string& output) {
    size_t start = output.find(" ko\n");
    size_t end = output.find("Définition des variables systèmes");
    if (start == std::string::npos || end == std::string::npos) return "<" + output + ">";
    return output.substr(start + 4, end - start - 4);
  }
  static std::string EmptyFunction(const std::string& name) {
    return "Void function " + name + "();\r\n{\r\n}\r\n\r\n";
  }
  // Files written besides the image and the three definition files.
  std::vector<std::string> SourceFiles() const {
    std::vector<std::string> names;
    for (const auto& [name, content] : files.Files())
      if (name != "progs.dat" && name[0] != '!') names.push_back(name);
    return names;
  }
};

class ExtractionTest : public ::testing::Test, public Extraction {};

TEST_F(ExtractionTest, FilesAreWrittenInByteOrderOfTheirNames) {
  Empty("fb", "b.qc");
  Empty("fa", "a.qc");
  auto result = RunSolvi();
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ExtractionLines(result.output), "Extraction des 2 fichiers...\na.qc\nb.qc\n");
  EXPECT_EQ(files.Files().at("a.qc"), EmptyFunction("fa"));
  EXPECT_EQ(files.Files().at("b.qc"), EmptyFunction("fb"));
}

TEST_F(ExtractionTest, FunctionsOfOneNameGoToOneFileInImageOrder) {
  Empty("f1", "a.qc");
  Empty("f2", "b.qc");
  Empty("f3", "a.qc");
  auto result = RunSolvi();
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(files.Files().at("a.qc"), EmptyFunction("f1") + EmptyFunction("f3"));
  EXPECT_EQ(files.Files().at("b.qc"), EmptyFunction("f2"));
}

TEST_F(ExtractionTest, NamesAreCaseSensitiveAndComparedByteByByte) {
  Empty("f1", "a.qc");
  Empty("f2", "A.qc");
  Empty("f3", "a.q");
  Empty("f4", "\xe9t\xe9.qc");
  Empty("f5", "a.qc");
  auto result = RunSolvi();
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ExtractionLines(result.output),
            "Extraction des 4 fichiers...\nA.qc\na.q\na.qc\n\xe9t\xe9.qc\n");
  EXPECT_EQ(SourceFiles(), (std::vector<std::string>{"A.qc", "a.q", "a.qc", "\xe9t\xe9.qc"}));
  EXPECT_EQ(files.Files().at("a.qc"), EmptyFunction("f1") + EmptyFunction("f5"));
}

TEST_F(ExtractionTest, FunctionsWithoutAFileNameAreWrittenNowhere) {
  Empty("system", "");
  auto result = RunSolvi();
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ExtractionLines(result.output), "Extraction des 0 fichiers...\n");
  EXPECT_TRUE(SourceFiles().empty());
}

TEST_F(ExtractionTest, NameThatIsNotAPlainFileNameStopsBeforeAnyFileIsWritten) {
  for (const std::string hostile : {"../x.qc", "sub/x.qc", "a\\b.qc", ".", "..", "/etc/x"}) {
    Extraction test;
    test.Empty("good", "a.qc");
    test.Empty("bad", hostile);
    auto result = test.RunSolvi();
    EXPECT_EQ(result.exitCode, 1) << hostile;
    EXPECT_NE(result.output.find("Nom de fichier source invalide : \"" + hostile + "\""),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Extraction des"), std::string::npos) << result.output;
    EXPECT_EQ(test.files.Files().size(), 1u) << hostile;  // the image alone
  }
}

// No output file replaces the image that is being read, whether a recorded source-file
// name or a definition file names it.
TEST_F(ExtractionTest, OutputNamingTheImageStopsBeforeAnyFileIsWritten) {
  struct Case {
    std::string recorded;   // source-file name recorded in the image
    std::string imagePath;  // where the image lies and the argument naming it
  };
  const Case cases[] = {{"progs.dat", "progs.dat"}, {"a.qc", "!GLOBALS.QC"}};
  for (const Case& c : cases) {
    Extraction test;
    test.Empty("good", "a.qc");
    test.Empty("bad", c.recorded);
    const std::string image = test.builder.Build();
    const std::string& stored = c.imagePath;
    test.files.AddFile(stored, image);
    auto result = testing_support::RunSolviIn(test.files, {c.imagePath});
    const std::string victim = c.recorded == "progs.dat" ? "progs.dat" : "!GLOBALS.QC";
    EXPECT_EQ(result.exitCode, 1) << c.imagePath;
    EXPECT_NE(result.output.find("Nom de fichier de sortie invalide : \"" + victim +
                                 "\" est l'image lue, qui ne sera pas remplacée"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(test.files.Files().size(), 1u) << c.imagePath;  // the image alone
    EXPECT_EQ(test.files.Files().at(stored), image) << "the image is untouched";
  }
}

TEST_F(ExtractionTest, LongNameIsTakenWhole) {
  // Names are never cut: a name of 300 characters names its file whole.
  const std::string longName(300, 'n');
  Empty("f1", longName);
  Empty("f2", "a.qc");
  auto result = RunSolvi();
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ExtractionLines(result.output),
            "Extraction des 2 fichiers...\na.qc\n" + longName + "\n");
  EXPECT_EQ(files.Files().at(longName), EmptyFunction("f1"));
  EXPECT_EQ(files.Files().at("a.qc"), EmptyFunction("f2"));
}

TEST_F(ExtractionTest, UnwritableFileStopsTheRun) {
  Empty("f", "a.qc");
  files.FailWritesTo("a.qc");
  auto result = RunSolvi();
  EXPECT_EQ(result.exitCode, 1) << result.output;
}

// A file that cannot be created stops the run right after its console line, before the
// functions that would go into it are printed (and give their console messages).
TEST_F(ExtractionTest, FileThatCannotBeCreatedStopsBeforeItsFunctionsArePrinted) {
  Empty("bad|name", "a.qc");  // the "|" of the name gives a message when it is printed
  Empty("fb", "b.qc");
  files.FailWritesTo("a.qc");
  auto result = RunSolvi();
  EXPECT_EQ(result.exitCode, 1) << result.output;
  const std::string expectedEnd =
      "Extraction des 2 fichiers...\na.qc\nErreur d'écriture du fichier a.qc\n";
  ASSERT_GE(result.output.size(), expectedEnd.size()) << result.output;
  EXPECT_EQ(result.output.substr(result.output.size() - expectedEnd.size()), expectedEnd);
  EXPECT_EQ(result.output.find("caractère non reconnu"), std::string::npos) << result.output;
  EXPECT_FALSE(files.Exists("b.qc"));
}

// The headers of all files share what has been declared: a local declared in one file's
// header is not declared again by another function whose frame covers it.
TEST_F(ExtractionTest, SlotDeclaredInOneFileIsNotDeclaredAgainInAnother) {
  const int fa = Function("fa", "a.qc");
  End();
  const int fb = Function("fb", "b.qc");
  End();
  const uint16_t local = Var("l");
  for (int n : {fa, fb}) {
    builder.functions[static_cast<size_t>(n)].firstLocalSlot = local;
    builder.functions[static_cast<size_t>(n)].localSlotCount = 1;
  }
  auto result = RunSolvi();
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(files.Files().at("a.qc"), "Void function fa();\r\nvar\r\n l : Real;\r\n{\r\n}\r\n\r\n");
  EXPECT_EQ(files.Files().at("b.qc"), "Void function fb();\r\nvar\r\n{\r\n}\r\n\r\n");
  EXPECT_EQ(files.Files().at("!GLOBALS.QC").find("l : Real"), std::string::npos);
}

// The compiler's own output comes back as the same source.
TEST(ExtractionRoundTrip, CompiledProgramComesBackAsItsSource) {
  platform::MemoryFileSystem files;
  files.AddFile("a.qc",
                "CODESYS 3;\r\n"
                "VAR time : REAL;\r\n"
                "FUNCTION print;\r\n"
                "OBJDATA health : REAL;\r\n"
                "VOID FUNCTION print(arg; vect); EXTERNAL -1;\r\n"
                "REAL FUNCTION twice(x : REAL);\r\n"
                "{\r\n"
                "  RETURN x * 2;\r\n"
                "}\r\n");
  files.AddFile("b.qc",
                "VOID FUNCTION main();\r\n"
                "VAR i : REAL;\r\n"
                "VAR v : VECTOR;\r\n"
                "{\r\n"
                "  i = 0;\r\n"
                "  WHILE (i < 10) {\r\n"
                "    IF (i == 3) { print(i, v); } ELSE { i = twice(i); }\r\n"
                "    i = i + 1;\r\n"
                "  }\r\n"
                "  DO { i = i - 1; } WHILE (i > 0);\r\n"
                "}\r\n");
  auto compiled = testing_support::RunTrevaIn(files);
  ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
  files.AddFile("a.qc", "");
  files.AddFile("b.qc", "");
  auto decompiled = testing_support::RunSolviIn(files);
  ASSERT_EQ(decompiled.exitCode, 0) << decompiled.output;
  EXPECT_NE(decompiled.output.find("Extraction des 2 fichiers...\na.qc\nb.qc\n"), std::string::npos)
      << decompiled.output;
  EXPECT_EQ(files.Files().at("b.qc"),
            "Void function main();\r\n"
            "var\r\n"
            " i : Real;\r\n"
            " v : Vector;\r\n"
            "{\r\n"
            "  i = 0;\r\n"
            "  while (i < 10) {\r\n"
            "    if (i == 3) {\r\n"
            "      print(i, v);\r\n"
            "      }\r\n"
            "    else {\r\n"
            "      i = twice(i);\r\n"
            "      }\r\n"
            "    i = i + 1;\r\n"
            "    }\r\n"
            "  do {\r\n"
            "    i = i - 1;\r\n"
            "    } while (i > 0);\r\n"
            "}\r\n"
            "\r\n");
  EXPECT_EQ(files.Files().at("a.qc"),
            "Void function print(arg; vect);\r\n"
            "external -1;\r\n"
            "\r\n"
            "Real function twice(x : Real);\r\n"
            "{\r\n"
            "  return x * 2;\r\n"
            "}\r\n"
            "\r\n");
}

}  // namespace
}  // namespace solvi::testing_fixture
