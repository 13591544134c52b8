// Every file operation of a run failing in turn: each program stops with exit code 1, says
// why on the console and on standard error, leaves the earlier image and output files whole
// (each holds its earlier content or its complete new one) and no temporary file behind.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <system_error>

#include "tests/support/program_runner.h"
#include "tests/support/sample_sources.h"
#include "tests/testing_platform/memory_file_system.h"

namespace {

using platform::FileOperation;
using platform::MemoryFileSystem;

const char* OperationName(FileOperation kind) {
  switch (kind) {
    case FileOperation::Open:
      return "open";
    case FileOperation::Read:
      return "read";
    case FileOperation::Write:
      return "write";
    case FileOperation::Rename:
      return "rename";
    case FileOperation::Close:
      return "close";
  }
  return "?";
}

// A write fails as on a full disk; every other operation with an input/output error.
std::error_code ErrorFor(FileOperation kind) {
  return kind == FileOperation::Write ? std::make_error_code(std::errc::no_space_on_device)
                                      : std::make_error_code(std::errc::io_error);
}

MemoryFileSystem WithFiles(const std::map<std::string, std::string>& files) {
  MemoryFileSystem memory;
  for (const auto& [name, content] : files) memory.AddFile(name, content);
  return memory;
}

const std::string kSource = testing_support::SmallProgram("  x = x + 1;\n");

// A run of a program on the files `before`, where the n-th file operation of a clean run
// fails with the error of its kind.
struct FaultyRun {
  MemoryFileSystem files;
  std::error_code error;
  testing_support::RunResult run;
};

template <typename Runner>
FaultyRun RunWithFault(Runner runner, const std::map<std::string, std::string>& before, size_t n,
                       FileOperation kind) {
  FaultyRun faulty{WithFiles(before), ErrorFor(kind), {}};
  faulty.files.FailOperation(n, faulty.error);
  faulty.run = runner(faulty.files, {});
  return faulty;
}

TEST(FileFaults, TrevaStopsCleanlyWhateverOperationFails) {
  const std::map<std::string, std::string> before = {
      {"a.qc", kSource}, {"b.qc", "VOID FUNCTION g(); { x = 2; }\n"}, {"progs.dat", "earlier"}};
  MemoryFileSystem clean = WithFiles(before);
  ASSERT_EQ(testing_support::RunTrevaIn(clean).exitCode, 0);
  const auto operations = clean.Operations();
  ASSERT_GE(operations.size(), 10u);  // list, two reads of two files, the image's four

  for (size_t n = 1; n <= operations.size(); ++n) {
    const auto& operation = operations[n - 1];
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + OperationName(operation.kind) + " " +
                 operation.path);
    auto [files, error, run] = RunWithFault(testing_support::RunTrevaIn, before, n, operation.kind);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(files.Files(), before) << "the sources and the earlier image are intact";
    EXPECT_TRUE(files.TemporaryFiles().empty());
    // The reason names the file that failed (the image by the name it was asked under).
    const std::string& path = operation.path;
    const bool image = path.find("progs.dat") != std::string::npos;
    EXPECT_NE(run.errors.find("treva: " + std::string(image ? "progs.dat" : path) + ": " +
                              error.message() + "\n"),
              std::string::npos)
        << run.errors;
    if (image) {
      EXPECT_NE(run.output.find("Erreur d'écriture ! Nom de fichier invalide ou disque plein\n"),
                std::string::npos);
    } else if (path == ".") {
      EXPECT_EQ(run.output, "Fichiers trouvés : 0\n");
    } else {
      EXPECT_NE(run.output.find(" : Erreur de lecture / fichier vide\n"), std::string::npos);
    }
  }
}

TEST(FileFaults, SolviStopsCleanlyWhateverOperationFails) {
  MemoryFileSystem compiled = WithFiles({{"a.qc", kSource}});
  ASSERT_EQ(testing_support::RunTrevaIn(compiled).exitCode, 0);
  const std::map<std::string, std::string> before = {
      {"progs.dat", compiled.Files().at("progs.dat")},
      {"a.qc", "earlier a.qc"},
      {"!DATASYS.QC", "earlier system"},
      {"!GLOBALS.QC", "earlier globals"},
      {"!OBJDATA.QC", "earlier fields"}};

  MemoryFileSystem clean = WithFiles(before);
  ASSERT_EQ(testing_support::RunSolviIn(clean).exitCode, 0);
  const auto after = clean.Files();
  const auto operations = clean.Operations();
  ASSERT_GE(operations.size(), 23u);  // the image's three, five for each of four files

  for (size_t n = 1; n <= operations.size(); ++n) {
    const auto& operation = operations[n - 1];
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + OperationName(operation.kind) + " " +
                 operation.path);
    auto [files, error, run] = RunWithFault(testing_support::RunSolviIn, before, n, operation.kind);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(files.TemporaryFiles().empty());
    ASSERT_EQ(files.Files().size(), before.size());
    for (const auto& [name, content] : files.Files())
      EXPECT_TRUE(content == before.at(name) || content == after.at(name)) << name;
    EXPECT_EQ(files.Files().at("progs.dat"), before.at("progs.dat"));

    if (operation.path == "progs.dat") {
      EXPECT_EQ(run.output, "progs.dat non trouvé.\n");
      EXPECT_EQ(run.errors, "solvi: progs.dat: " + error.message() + "\n");
      continue;
    }
    // Which output failed: the name of the last console line before the message.
    const std::string message = "Erreur d'écriture du fichier ";
    const size_t at = run.output.rfind(message);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string name =
        run.output.substr(at + message.size(), run.output.size() - at - message.size() - 1);
    EXPECT_EQ(run.errors, "solvi: " + name + ": " + error.message() + "\n");
    // The files before it are new, it and the files after it are as they were.
    for (const auto& [file, content] : files.Files()) {
      if (file != "progs.dat" && (file == name || content != after.at(file))) {
        EXPECT_EQ(content, before.at(file)) << file;
      }
    }
  }
}

}  // namespace
