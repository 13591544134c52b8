// The state of one decompiler run: the loaded image tables, the nodes and the output.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "decompiler/nodes.h"
#include "image/program_image.h"
#include "image/records.h"
#include "platform/environment.h"
#include "platform/error_output.h"

namespace solvi {

// Why a run stops before its end: the console message, which RunSolvi prints, and the
// exit code.
struct SolviError {
  std::string message;
  int exitCode = 1;
};

class SolviContext {
 public:
  explicit SolviContext(platform::Environment& environment)
      : files(environment.files),
        console(environment.console),
        errors(environment.errors, "solvi", &environment.console),
        heapBytesInUse(environment.heapBytesInUse) {}
  // Removes the temporary file of an output file left unfinished by a stopped run.
  ~SolviContext();
  SolviContext(const SolviContext&) = delete;
  SolviContext& operator=(const SolviContext&) = delete;

  platform::FileSystem& files;
  platform::Console& console;
  platform::ErrorOutput errors;  // "solvi: " lines on standard error
  std::function<size_t()> heapBytesInUse;

  // Loaded by LoadImageFile.
  std::string imageName;
  size_t imageSize = 0;  // bytes of the image file
  // The decoded image: its header, statements and definitions as read. Blocks 4, 5 and 6
  // are taken out of it into the three tables below, which the decompiler adds to.
  image::ProgramImage program;
  std::vector<image::FunctionRecord> functionList;  // block 4, record 0 included
  std::string stringBlock;                          // block 5; grows with component names
  std::vector<uint32_t> globalValues;               // block 6, one cell per slot
  std::vector<ExprNode*> defIndex;                  // node standing for each slot
  // Slots of the globals named FALSE or TRUE that print as the literal 0 or 1: those that
  // hold that value and that no statement writes.
  std::unordered_set<uint16_t> booleanLiteralSlots;
  uint16_t endSysGlobals = 0;
  uint16_t endSysFields = 0;

  // Filled by the decompiler: one body per FunctionList entry (entry 0 empty).
  std::vector<std::vector<ExprNode*>> bodyList;
  CallNode* lastCall = nullptr;

  // What the uses of each function's result and its own return statements say of its
  // type, by function number; settled once every function is decompiled.
  struct ReturnTypeEvidence {
    bool typedByUse = false;  // a read that wants one type (the last one wins)
    bool usedAnyhow = false;  // a read that takes any type (a condition, a logical operand)
    uint8_t firstReturn = 0;  // type of the first returned value that has one
  };
  std::vector<ReturnTypeEvidence> returnEvidence;
  // The slots whose node the body being decompiled changed, in order, with the node each
  // had before, so that every body starts from the nodes of the definitions only.
  struct SlotChange {
    uint32_t slot;
    ExprNode* before;
  };
  std::vector<SlotChange> changedSlots;
  // The working lists of the body being decompiled, kept from one function to the next.
  struct BodyLists {
    std::vector<ExprNode*> entries;
    std::vector<uint8_t> removed;  // one byte per entry: read and written directly
    std::vector<size_t> next;
  };
  BodyLists bodyLists;

  // Texts of the reals written so far, by the bits of the float.
  std::unordered_map<uint32_t, std::string> realTexts;
  // Texts of the vector constants printed so far, one per constant node.
  std::deque<std::string> vectorTexts;

  // Output state while printing.
  std::string outFileName;
  std::string outTemporary;  // the temporary file that becomes outFileName when closed
  std::string outFile;       // contents of the open output file
  bool outFileOpen = false;
  int indent = 0;  // current indentation in blanks
  bool endWithSemicolon = false;
  // Work list of ExprNode::Print for deep expressions, kept from one to the next.
  std::vector<PrintPart> printPending;

  // Makes a node that lives until the end of the run. Nodes are carved out of large
  // blocks, since none is released before the run ends, and they need no destructor.
  template <typename T>
  T* Make(int32_t index, uint8_t type) {
    static_assert(std::is_trivially_destructible_v<T>);
    return new (nodeArena_.allocate(sizeof(T), alignof(T))) T(index, type);
  }

  // Ends the run with the message and exit code 1 (throws SolviError).
  [[noreturn]] void Stop(std::string_view message);
  // The same for a damaged image: "Image invalide : " followed by the detail.
  [[noreturn]] void StopOnDamage(std::string_view detail);

  // Output files, in the current directory: opening one creates its temporary file
  // beside it (a failure stops the run with a message and exit code 1), and closing it
  // renames that file over the name, so an existing file or link of that name is replaced
  // whole and never followed.
  void OpenOutput(const std::string& name);
  // Every line of an output file ends with a carriage return and a line feed.
  static constexpr std::string_view kLineEnd = "\r\n";
  void Write(std::string_view text) { outFile.append(text); }
  void WriteLine(std::string_view text = {}) {
    outFile.append(text);
    outFile.append(kLineEnd);
  }
  // Writes the file; a failure stops the run with a message and exit code 1, leaving
  // whatever was at its name untouched.
  void CloseOutput();

  // Statement i of block 1 and field definition i of block 3; an index outside the
  // block stops the run with a message.
  const image::StatementRecord& ReadStatement(int64_t index);
  const image::DefRecord& ReadFieldDef(int64_t index);

 private:
  // Removes the open output's temporary file, writes the reason on standard error and
  // stops the run with the console message of a failed write.
  [[noreturn]] void StopOnWriteFailure(const std::error_code& failure);

  std::pmr::monotonic_buffer_resource nodeArena_;
};

}  // namespace solvi
