#include "tests/compiler/compilation_snippet.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/statement_renderer.h"
#include "tests/testing_platform/memory_file_system.h"

namespace treva_test {
namespace {

// The number of the function with that name, or 0 (a failure).
size_t FunctionNumber(const DecodedImage& image, std::string_view name) {
  for (size_t i = 1; i < image.functions.size(); ++i)
    if (image.Text(image.functions[i].nameOffset) == name) return i;
  return 0;
}

}  // namespace

CompiledSnippet CompileProgram(std::string_view source) {
  CompiledSnippet snippet;
  platform::MemoryFileSystem files;
  snippet.run = CompileSource(files, source);
  if (snippet.run.exitCode == 0) {
    auto image = files.ReadFile("progs.dat");
    if (image)
      snippet.image = DecodeImage(*image);
    else
      ADD_FAILURE() << "no image written";
  }
  return snippet;
}

CompiledSnippet CompileSnippet(std::string_view body, std::string_view parameters,
                               std::string_view locals) {
  std::string source(kSnippetPrelude);
  source += "VOID FUNCTION test(";
  source += parameters;
  source += ");";
  source += locals;
  source += "\n{ ";
  source += body;
  source += " }\n";
  return CompileProgram(source);
}

void ExpectStatements(const std::vector<StatementCase>& cases) {
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(CompileSnippet(c.body).Render(), c.statements);
  }
}

void ExpectSnippetErrors(const std::vector<SnippetErrorCase>& cases) {
  for (const SnippetErrorCase& c : cases) {
    SCOPED_TRACE(c.body);
    CompiledSnippet snippet = CompileSnippet(c.body);
    EXPECT_EQ(snippet.run.exitCode, 1);
    std::string report = ErrorReport(kSnippetPreludeLines + 2, c.message, "{ " + c.body + " }",
                                     2 + c.beforeCaret.size());
    EXPECT_TRUE(EndsWith(snippet.run.output, report)) << snippet.run.output << "expected\n"
                                                      << report;
  }
}

image::FunctionRecord CompiledSnippet::Function(std::string_view name) const {
  if (size_t number = FunctionNumber(image, name); number != 0) return image.functions[number];
  ADD_FAILURE() << "no function named " << name << "\n" << run.output;
  return {};
}

std::string CompiledSnippet::Render(std::string_view name) const {
  if (!Succeeded()) return "compilation failed:\n" + run.output;
  image::FunctionRecord function = Function(name);
  if (function.firstStatement <= 0) return "no body";
  std::vector<std::string> statements =
      testing_support::RenderFunction(image, FunctionNumber(image, name));
  if (!statements.empty() && statements.back().rfind("EndFunction(", 0) == 0) statements.pop_back();
  std::string text;
  for (const std::string& statement : statements) {
    if (!text.empty()) text += ", ";
    text += statement;
  }
  return text;
}

}  // namespace treva_test
