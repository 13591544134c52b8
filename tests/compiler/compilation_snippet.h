// Compiles a function body inside a fixed program and renders its statements as text, with
// slots resolved by name through the image's definitions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/compiler/treva_test_support.h"
#include "tests/support/sample_sources.h"

namespace treva_test {

// The program around a snippet. Globals: a b c x y z (Real), s t (String), v w (Vector),
// o o2 (Object), fn (PFunc). Fields: f (Real), fv (Vector), fo (Object), fs (String),
// fp (PFunc). Functions: rf g h (Real, one argument), vf (Vector), of (Object), pf (PFunc),
// none (Void, no argument).
inline constexpr std::string_view kSnippetPrelude =
    "CODESYS 1;\n"
    "VAR sysv : REAL;\n"
    "FUNCTION start;\n"
    "OBJDATA f : REAL; fv : VECTOR; fo : OBJECT; fs : STRING; fp : PFUNC;\n"
    "VAR a : REAL; b : REAL; c : REAL; x : REAL; y : REAL; z : REAL;\n"
    "    s : STRING; t : STRING; v : VECTOR; w : VECTOR; o : OBJECT; o2 : OBJECT; fn : PFUNC;\n"
    "REAL FUNCTION rf(arg); EXTERNAL -1;\n"
    "REAL FUNCTION g(arg); EXTERNAL -2;\n"
    "REAL FUNCTION h(arg); EXTERNAL -3;\n"
    "VECTOR FUNCTION vf(); EXTERNAL -4;\n"
    "OBJECT FUNCTION of(); EXTERNAL -5;\n"
    "PFUNC FUNCTION pf(); EXTERNAL -6;\n"
    "VOID FUNCTION none(); EXTERNAL -7;\n"
    "VOID FUNCTION start(); { }\n";

// The number of source lines of kSnippetPrelude: the snippet's function header is on the
// next line, and its body on the one after.
inline constexpr int kSnippetPreludeLines = testing_support::LineCount(kSnippetPrelude);

struct CompiledSnippet {
  testing_support::RunResult run;
  DecodedImage image;  // empty when the run failed

  bool Succeeded() const { return run.exitCode == 0; }
  // The statements of the named function up to its EndFunction (excluded), as
  // testing_support::RenderFunction writes them, separated by ", ".
  std::string Render(std::string_view function = "test") const;
  // The function's record.
  image::FunctionRecord Function(std::string_view name) const;
};

// Compiles kSnippetPrelude, then "VOID FUNCTION test(<parameters>);", the line of
// locals, and the body "{ <body> }" on a line of its own.
CompiledSnippet CompileSnippet(std::string_view body, std::string_view parameters = "",
                               std::string_view locals = "");

// Compiles the whole source given (as the only file a.qc).
CompiledSnippet CompileProgram(std::string_view source);

// A snippet body and the statements it compiles to, as CompiledSnippet::Render gives them.
struct StatementCase {
  std::string body;
  std::string statements;
};

// Compiles each body with CompileSnippet and compares its rendered statements.
void ExpectStatements(const std::vector<StatementCase>& cases);

// A snippet body that stops the compiler, the message, and the text of "{ " + body + " }"
// after "{ " up to the caret (included).
struct SnippetErrorCase {
  std::string body;
  std::string message;
  std::string beforeCaret;
};

// Compiles each body with CompileSnippet and expects exit code 1 and the error report
// (on the body's line, with the caret after beforeCaret) at the end of the output.
void ExpectSnippetErrors(const std::vector<SnippetErrorCase>& cases);

}  // namespace treva_test
