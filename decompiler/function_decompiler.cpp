#include "decompiler/function_decompiler.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "decompiler/solvi_context.h"
#include "decompiler/text_render.h"
#include "image/opcode.h"
#include "image/opcode_tables.h"
#include "image/records.h"
#include "image/value_type.h"
#include "image/vector_notation.h"
#include "platform/right_aligned.h"

namespace solvi {
namespace {

using image::Opcode;
using image::ValueType;

using image::Code;

// The body of the function being decompiled, in output order.
//
// A node that becomes an operand leaves a hole in `entries_` (printing skips it), so no
// removal shifts the list. Entries stay ordered by statement index, holes included, and the
// "do {" lines are kept aside, each before the entry it precedes, so that finding their place
// is a binary search and inserting them moves nothing. `Finish` merges everything once.
class WorkingBody {
 public:
  // The lists are the context's, emptied and kept from one function to the next, so that
  // a body does not grow them anew.
  explicit WorkingBody(SolviContext::BodyLists& lists)
      : entries_(lists.entries), removed_(lists.removed), next_(lists.next) {
    entries_.clear();
    removed_.clear();
    next_.assign(1, 0);
  }

  size_t Size() const { return entries_.size(); }

  size_t Append(ExprNode* node) {
    size_t at = entries_.size();
    entries_.push_back(node);
    removed_.push_back(0);
    next_.push_back(at + 1);  // the new end stands for itself
    return at;
  }

  // Takes the node out of the body when it is one of its statements, with its repetitions.
  // Only computed nodes are statements, and a repetition is never read; the node is found
  // among the entries of its statement index by a binary search.
  void RemoveIfPresent(const ExprNode* node) {
    if (node->IsDefinition() || NodeAs<const RepeatNode>(node) != nullptr) return;
    size_t at = FirstAtOrAfter(0, node->index);
    for (; at < entries_.size() && entries_[at]->index == node->index; ++at)
      if (entries_[at] == node) break;
    if (at == entries_.size() || entries_[at] != node || removed_[at]) return;
    RemoveAt(at);
    auto repeated = repeats_.find(node);
    if (repeated == repeats_.end()) return;
    for (size_t entry : repeated->second) RemoveAt(entry);
    repeats_.erase(repeated);
  }

  // Appends a statement repeated further on; it goes when its original does.
  void AppendRepeat(RepeatNode* repeat) {
    const size_t at = Append(repeat);
    repeats_[repeat->original].push_back(at);
  }

  // The statements of their own that stand for the statements from `first` up to (not
  // including) `last`, among the entries before `end`, in order. Entries are ordered by
  // statement index, so the first is found by a binary search.
  std::vector<const ExprNode*> StatementsBetween(int64_t first, int64_t last, size_t end) const {
    const auto begin = entries_.begin();
    size_t at =
        static_cast<size_t>(std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(end), first,
                                             [](const ExprNode* node, int64_t wanted) {
                                               return node->index < wanted;
                                             }) -
                            begin);
    std::vector<const ExprNode*> found;
    for (; at < end && entries_[at]->index < last; ++at) {
      const ExprNode* node = entries_[at];
      if (removed_[at] || NodeAs<const OpenNode>(node) != nullptr ||
          NodeAs<const CloseNode>(node) != nullptr)
        continue;
      found.push_back(node);
    }
    return found;
  }

  // Places a "do {" line for a loop whose first statement is `target`, searching from the
  // entry `start`: before the first line at or after it that stands for a statement at or
  // after `target`, stepping over block-closing lines that stand at `target` itself.
  void InsertDoOpen(OpenNode* open, size_t start, int64_t target) {
    size_t at = FirstAtOrAfter(start, target);
    while (true) {
      at = FirstNonEmpty(at);
      auto list = doOpens_.find(at);
      if (list != doOpens_.end()) {
        auto& opens = list->second;
        auto place = std::lower_bound(
            opens.begin(), opens.end(), target,
            [](const OpenNode* node, int64_t wanted) { return node->index < wanted; });
        if (place != opens.end()) {
          opens.insert(place, open);
          return;
        }
      }
      if (at == entries_.size()) break;
      if (!removed_[at]) {
        const ExprNode* node = entries_[at];
        bool closesAtTarget = NodeAs<const CloseNode>(node) != nullptr && node->index == target;
        if (!closesAtTarget && node->index >= target) break;
      }
      ++at;
    }
    doOpens_[at].push_back(open);
    next_[at] = at;
  }

  // The body as its final list of statements.
  std::vector<ExprNode*> Finish() const {
    std::vector<ExprNode*> body;
    size_t size = static_cast<size_t>(std::count(removed_.begin(), removed_.end(), 0));
    for (const auto& [at, opens] : doOpens_) size += opens.size();
    body.reserve(size);
    for (size_t at = 0; at <= entries_.size(); ++at) {
      auto list = doOpens_.find(at);
      if (list != doOpens_.end()) body.insert(body.end(), list->second.begin(), list->second.end());
      if (at < entries_.size() && !removed_[at]) body.push_back(entries_[at]);
    }
    return body;
  }

 private:
  // The first entry from `start` on (holes included) whose statement index is at or after
  // the target.
  size_t FirstAtOrAfter(size_t start, int64_t target) const {
    size_t low = start, high = entries_.size();
    while (low < high) {
      size_t middle = low + (high - low) / 2;
      if (entries_[middle]->index < target)
        low = middle + 1;
      else
        high = middle;
    }
    return low;
  }

  // The first position at or after `at` that holds a statement or a "do {" line (or the
  // end); holes are skipped through compressed forward links.
  size_t FirstNonEmpty(size_t at) {
    size_t root = at;
    while (next_[root] != root) root = next_[root];
    while (next_[at] != root) {
      size_t following = next_[at];
      next_[at] = root;
      at = following;
    }
    return root;
  }

  void RemoveAt(size_t at) {
    removed_[at] = 1;
    if (doOpens_.find(at) == doOpens_.end()) next_[at] = at + 1;
  }

  std::vector<ExprNode*>& entries_;
  std::vector<uint8_t>& removed_;
  std::unordered_map<const ExprNode*, std::vector<size_t>> repeats_;
  std::unordered_map<size_t, std::vector<OpenNode*>> doOpens_;
  std::vector<size_t>& next_;  // one more than entries_: the end
};

struct OpenBlock {
  int64_t end;     // position of the first statement after the block
  OpenNode* node;  // none for the function itself
  size_t entry;    // the node's place in the working body
};

// Never equal to a position: the end of the entry that stands for the function itself.
constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::min();

// How a read takes its value: wanting one type (which then fixes the type of a call's
// result), or taking a value of any type (a condition, a returned value, a logical operand).
enum class Use { Typed, AnyType };

// A call of a function named directly: its callee is a function's own slot.
const DefNode* DirectCallee(const ExprNode* node) {
  const auto* call = NodeAs<const CallNode>(node);
  if (call == nullptr) return nullptr;
  const auto* callee = NodeAs<const DefNode>(call->callee);
  if (callee == nullptr || callee->flags != 0 || !callee->HasType(ValueType::PFunc)) return nullptr;
  return callee;
}

// A logical operator whose left operand is a Vector name or constant, printed as its first
// component, is printed with the whole vector once its result is used as a Vector.
void UseAsVector(ExprNode* node) {
  auto* logical = NodeAs<BinaryNode>(node);
  if (logical == nullptr || logical->wholeVectorLeft == nullptr) return;
  logical->left = logical->wholeVectorLeft;
  logical->wholeVectorLeft = nullptr;
  logical->type = Code(ValueType::Vector);
}

class FunctionDecompiler {
 public:
  FunctionDecompiler(SolviContext& context, int functionNumber)
      : context_(context),
        function_(context.functionList[static_cast<size_t>(functionNumber)]),
        evidence_(context.returnEvidence[static_cast<size_t>(functionNumber)]),
        body_(context.bodyLists) {
    blocks_.push_back(OpenBlock{kNoEnd, nullptr, 0});
  }

  std::vector<ExprNode*> Run() {
    ForgetComputedNodes();
    const int64_t statementCount = context_.program.header.blockCount[image::kStatementBlock];
    while (true) {
      const int64_t at = int64_t{function_.firstStatement} + position_;
      if (at < 0 || at >= statementCount)
        FailAtStatement("la fonction n'a pas de fin", " hors du bloc 1");
      const image::StatementRecord statement = context_.ReadStatement(at);
      if (statement.op == image::Code(Opcode::EndFunction)) break;
      Decode(statement);
      ++position_;
      while (blocks_.size() > 1 && position_ == blocks_.back().end) {
        CloseNode* close = Make<CloseNode>(position_, ValueType::Void);
        body_.Append(close);
        blocks_.pop_back();
      }
    }
    // A block whose end lies after the end of the function jumps outside it.
    for (size_t i = 1; i < blocks_.size(); ++i)
      if (blocks_[i].end > position_) FailJump();
    return body_.Finish();
  }

 private:
  template <typename T>
  T* Make(int64_t index, ValueType type) {
    return context_.Make<T>(static_cast<int32_t>(index), Code(type));
  }

  // Ends the progress line, then stops the run with the message.
  [[noreturn]] void Fail(const std::string& message) {
    context_.console.WriteLine();
    context_.Stop(message);
  }

  // The same for a damaged image, with the index of the statement being decoded:
  // "Image invalide : WHAT (instruction N AFTER)".
  [[noreturn]] void FailAtStatement(std::string_view what, std::string_view after = {}) {
    std::string detail(what);
    detail += " (instruction " + std::to_string(int64_t{function_.firstStatement} + position_);
    detail.append(after);
    detail += ")";
    Fail(image::DamagedImageMessage(detail));
  }

  [[noreturn]] void FailJump() { FailAtStatement("saut hors de la fonction"); }

  void CheckSlot(uint32_t slot) {
    if (slot >= context_.defIndex.size())
      FailAtStatement("emplacement " + std::to_string(slot) + " hors des variables globales");
  }

  // The entry of FunctionList with the given number; a number outside the list stops.
  const image::FunctionRecord& FunctionNumbered(int64_t number) {
    if (number < 0 || static_cast<uint64_t>(number) >= context_.functionList.size())
      Fail(image::DamagedImageMessage("numéro de fonction " + std::to_string(number) +
                                      " hors limites"));
    return context_.functionList[static_cast<size_t>(number)];
  }

  image::FunctionRecord& MutableFunctionNumbered(int64_t number) {
    FunctionNumbered(number);
    return context_.functionList[static_cast<size_t>(number)];
  }

  // Every body starts from the nodes of the definitions: the nodes that decompiling the
  // previous bodies left in the slots that no definition names (the return and argument
  // area, the temporaries) are forgotten, so that code shared by several functions
  // decompiles the same way for each. Undoing the previous body's changes, the last one
  // first, gives back the nodes that every slot held before it, which are the loaded ones.
  void ForgetComputedNodes() {
    auto& changes = context_.changedSlots;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
      context_.defIndex[change->slot] = change->before;
    changes.clear();
  }

  // Records a node as the one that stands for a slot.
  void SetSlot(uint32_t slot, ExprNode* node) {
    context_.changedSlots.push_back({slot, context_.defIndex[slot]});
    context_.defIndex[slot] = node;
  }

  // The node that stands for a slot taken as an operand wanted as `wanted`.
  ExprNode* ReadSlot(uint32_t slot, ValueType wanted, Use use = Use::Typed) {
    CheckSlot(slot);
    ExprNode* node = context_.defIndex[slot];
    if (node == nullptr) Fail("Erreur : lecture à un emplacement non initialisé.");
    // A computed value stands in one expression only: the compiler gives every
    // temporary its own slot and reads it once. A second read, which only a damaged
    // image holds, would share the node and double the printed text at every step.
    if (!node->IsDefinition()) {
      if (node->usedAsOperand) FailAtStatement("valeur calculée lue deux fois");
      node->usedAsOperand = true;
    }
    body_.RemoveIfPresent(node);

    // A function named directly whose result is read, from the return slot or from the
    // temporary it was saved into while another call ran: a read that wants a type gives
    // the function that type at once; a read of any type only notes the use.
    const bool resultRead = (slot == image::kReturnSlot && node == context_.lastCall) ||
                            slot >= image::kReservedSlotCount;
    const DefNode* callee = DirectCallee(node);
    if (resultRead && callee != nullptr && wanted != ValueType::Void) {
      CheckSlot(callee->slot);
      int32_t number = static_cast<int32_t>(context_.globalValues[callee->slot]);
      MutableFunctionNumbered(number);
      auto& evidence = context_.returnEvidence[static_cast<size_t>(number)];
      if (use == Use::Typed) {
        MutableFunctionNumbered(number).resultType = image::Code(wanted);
        evidence.typedByUse = true;
      } else {
        evidence.usedAnyhow = true;
      }
    }
    if (wanted == ValueType::Vector) UseAsVector(node);

    // A Vector name read as a Real stands for its first component. An anonymous vector
    // constant has no component names: its first component is the Real constant held in
    // the same slot, so the component keeps the constant's name and prints as its value.
    if (wanted == ValueType::Real && node->HasType(ValueType::Vector) && node->IsDefinition()) {
      if (const auto* vector = NodeAs<const DefNode>(node)) {
        DefNode* component = context_.Make<DefNode>(vector->index, Code(ValueType::Real));
        component->slot = vector->slot;
        const std::string name = NameText(context_, vector->name);
        if (name == image::kImmediateName) {
          component->name = vector->name;
        } else {
          component->name = static_cast<int32_t>(context_.stringBlock.size());
          context_.stringBlock += image::VectorComponentName(name, 0);
          context_.stringBlock.push_back('\0');
        }
        return component;
      }
    }
    return node;
  }

  // Records a node as the value written into a slot.
  void WriteSlot(ExprNode* node, uint32_t slot) {
    CheckSlot(slot);
    if (context_.defIndex[slot] == nullptr) {
      body_.Append(node);
      SetSlot(slot, node);
      return;
    }
    BinaryNode* assignment = Make<BinaryNode>(position_, static_cast<ValueType>(node->type));
    assignment->type = node->type;
    assignment->op = image::kAssignmentOperator;
    assignment->left = ReadSlot(slot, static_cast<ValueType>(node->type));
    assignment->right = node;
    body_.Append(assignment);
  }

  void Decode(const image::StatementRecord& s) {
    const uint16_t op = s.op;
    if (image::IsTypedOperator(op)) {
      BinaryNode* node = Make<BinaryNode>(position_, image::ResultType(op));
      node->op = image::OperatorIndex(op);
      // The left side of "." is an Object.
      node->left =
          ReadSlot(s.a, image::IsFieldAccess(op) ? ValueType::Object : image::LeftType(op));
      node->right = ReadSlot(s.b, image::RightType(op));
      WriteSlot(node, s.c);
    } else if (image::IsStore(op)) {
      Store(s);
    } else if (op == image::Code(Opcode::Return)) {
      ReturnNode* node = Make<ReturnNode>(position_, ValueType::Real);
      if (s.a != 0) node->value = ReadReturnedValue(s.a);
      body_.Append(node);
    } else if (image::IsNot(op)) {
      NotNode* node = Make<NotNode>(position_, ValueType::Real);
      // "!" on a Real, and on every type without an opcode of its own, takes any value.
      node->operand = ReadSlot(s.a, image::NotOperandType(op),
                               op == image::Code(Opcode::NotReal) ? Use::AnyType : Use::Typed);
      WriteSlot(node, s.c);
    } else if (op == image::Code(Opcode::JumpIf)) {
      CloseDoLoop(s);
    } else if (op == image::Code(Opcode::JumpIfNot)) {
      OpenBlockAt(s);
    } else if (image::IsCall(op)) {
      Call(s, image::CallArgumentCount(op));
    } else if (op == image::Code(Opcode::Sharp)) {
      CheckSlot(s.a);
      CheckSlot(s.b);
      SharpNode* node = Make<SharpNode>(position_, ValueType::Void);
      node->number = image::FloatFromBits(context_.globalValues[s.a]);
      int32_t number = static_cast<int32_t>(context_.globalValues[s.b]);
      FunctionNumbered(number);
      node->function = number;
      body_.Append(node);
    } else if (op == image::Code(Opcode::Jump)) {
      JumpAt(s);
    } else if (image::IsLogical(op)) {
      // Both operands take any value; the left one gives the operator its type, so a
      // Vector name or constant there is kept whole in case the result is used as a Vector.
      BinaryNode* node = Make<BinaryNode>(position_, ValueType::Real);
      node->op = image::OperatorIndex(op);
      CheckSlot(s.a);
      ExprNode* left = context_.defIndex[s.a];
      if (left != nullptr && left->HasType(ValueType::Vector) && left->IsDefinition())
        node->wholeVectorLeft = left;
      node->left = ReadSlot(s.a, ValueType::Real, Use::AnyType);
      node->right = ReadSlot(s.b, ValueType::Real, Use::AnyType);
      WriteSlot(node, s.c);
    }
    // Any other opcode fits no pattern: the statement is skipped.
  }

  // The value of a Return: any type. Three slots are handed back, so a vector constant is
  // returned whole; a Vector name keeps its first component, which reads the same slot.
  // The value's own type is the first clue to the function's return type.
  ExprNode* ReadReturnedValue(uint32_t slot) {
    CheckSlot(slot);
    const ExprNode* value = context_.defIndex[slot];
    if (value != nullptr && value->type != Code(ValueType::Void) && evidence_.firstReturn == 0)
      evidence_.firstReturn = value->type;
    const auto* constant = NodeAs<const DefNode>(value);
    const bool wholeVector = constant != nullptr && constant->HasType(ValueType::Vector) &&
                             TextEquals(context_, constant->name, image::kImmediateName);
    return ReadSlot(slot, wholeVector ? ValueType::Vector : ValueType::Real, Use::AnyType);
  }

  void Store(const image::StatementRecord& s) {
    CheckSlot(s.a);
    CheckSlot(s.b);
    // Copies into the reserved slots, and of a call result into a fresh temporary, make no
    // node: the destination stands for whatever the source stood for.
    if (s.b < image::kReservedSlotCount ||
        (s.a == image::kReturnSlot && context_.defIndex[s.b] == nullptr)) {
      SetSlot(s.b, context_.defIndex[s.a]);
      return;
    }
    // A Vector copy into a named slot uses the whole value.
    if (s.op == image::Code(Opcode::StoreVector)) UseAsVector(context_.defIndex[s.a]);
    const ValueType type = image::ResultType(s.op);
    BinaryNode* assignment = Make<BinaryNode>(position_, type);
    assignment->op = image::kAssignmentOperator;
    assignment->left = ReadSlot(s.b, type);
    assignment->right = ReadSlot(s.a, type);
    body_.Append(assignment);
    if (!assignment->right->IsDefinition()) SetSlot(s.a, assignment);
  }

  void Call(const image::StatementRecord& s, int argumentCount) {
    CallNode* call = Make<CallNode>(position_, ValueType::Void);
    context_.lastCall = call;
    call->callee = ReadSlot(s.a, ValueType::PFunc);
    call->argumentCount = argumentCount;
    const ExprNode* function = context_.defIndex[s.a];
    const int32_t number = static_cast<int32_t>(context_.globalValues[s.a]);
    if (function != nullptr && function->IsDefinition() && function->HasType(ValueType::PFunc) &&
        number > 0) {
      const image::FunctionRecord& callee = FunctionNumbered(number);
      call->type = static_cast<uint8_t>(callee.resultType & 0xFF);
      for (int i = 1; i <= argumentCount; ++i)
        call->arguments[static_cast<size_t>(i - 1)] =
            ReadSlot(image::ArgumentSlot(i), callee.paramSizes[static_cast<size_t>(i - 1)] == 3
                                                 ? ValueType::Vector
                                                 : ValueType::Real);
    } else {
      for (int i = 1; i <= argumentCount; ++i)
        call->arguments[static_cast<size_t>(i - 1)] =
            ReadSlot(image::ArgumentSlot(i), ValueType::Void);
    }
    for (int i = 1; i <= argumentCount; ++i) SetSlot(image::ArgumentSlot(i), nullptr);
    body_.Append(call);
    CheckSlot(image::kReturnSlot);
    SetSlot(image::kReturnSlot, call);
  }

  // JumpIfNot: an if block (a while block once its loop back is met).
  void OpenBlockAt(const image::StatementRecord& s) {
    const int64_t end = position_ + static_cast<int16_t>(s.b);
    if (end < 0) FailJump();
    if (end <= position_) return;  // a block must end after its opening: no pattern
    OpenNode* open = Make<OpenNode>(position_, ValueType::Void);
    open->isWhile = false;
    open->condition = ReadSlot(s.a, ValueType::Real, Use::AnyType);
    size_t entry = body_.Append(open);
    blocks_.push_back(OpenBlock{end, open, entry});
  }

  // Jump: the end of an if part before its else part, or the loop back of a while.
  void JumpAt(const image::StatementRecord& s) {
    const int64_t distance = static_cast<int16_t>(s.a);
    OpenBlock& top = blocks_.back();
    if (position_ + 1 == top.end && distance > 0) {
      CloseNode* close = Make<CloseNode>(position_, ValueType::Void);
      close->isElse = true;
      body_.Append(close);
      top.end = position_ + distance;
    } else if (distance < 0 && blocks_.size() > 1) {
      if (position_ + distance < 0) FailJump();
      top.node->isWhile = true;
      // The statements of the condition that stand on their own run before every test: they
      // stay before the while line and are printed again at the end of the loop body.
      for (const ExprNode* statement :
           body_.StatementsBetween(position_ + distance, top.node->index, top.entry)) {
        RepeatNode* repeat = Make<RepeatNode>(position_, ValueType::Void);
        repeat->original = statement;
        body_.AppendRepeat(repeat);
      }
      body_.Append(Make<CloseNode>(position_, ValueType::Void));
      blocks_.pop_back();
    }
    // Any other jump fits no pattern: the statement is skipped.
  }

  // JumpIf: the end of a do loop whose first statement is the jump's target.
  void CloseDoLoop(const image::StatementRecord& s) {
    const int64_t target = position_ + static_cast<int16_t>(s.b);
    if (target < 0) FailJump();
    if (target > position_) return;  // a do loop jumps back: no pattern
    const OpenBlock& top = blocks_.back();
    if (blocks_.size() > 1 && target < top.node->index) return;  // no pattern
    OpenNode* open = Make<OpenNode>(target, ValueType::Void);
    body_.InsertDoOpen(open, blocks_.size() > 1 ? top.entry : 0, target);
    CloseNode* close = Make<CloseNode>(position_, ValueType::Void);
    close->condition = ReadSlot(s.a, ValueType::Real, Use::AnyType);
    body_.Append(close);
  }

  SolviContext& context_;
  const image::FunctionRecord& function_;
  SolviContext::ReturnTypeEvidence& evidence_;
  int64_t position_ = 0;
  std::vector<OpenBlock> blocks_;
  WorkingBody body_;
};

// A function that no read wanting a type typed returns the type of its first typed return
// value, else Real when some read of any type used its result; else its type stays.
void SettleReturnTypes(SolviContext& context) {
  for (size_t n = 1; n < context.functionList.size() && n < context.returnEvidence.size(); ++n) {
    const SolviContext::ReturnTypeEvidence& evidence = context.returnEvidence[n];
    if (evidence.typedByUse) continue;
    if (evidence.firstReturn != 0)
      context.functionList[n].resultType = evidence.firstReturn;
    else if (evidence.usedAnyhow)
      context.functionList[n].resultType = image::Code(ValueType::Real);
  }
}

}  // namespace

bool HasBody(SolviContext& context, const image::FunctionRecord& function) {
  const int64_t first = function.firstStatement;
  return first >= 1 && first < context.program.header.blockCount[image::kStatementBlock] &&
         context.ReadStatement(first - 1).op == image::Code(Opcode::EndFunction);
}

void DecompileFunction(SolviContext& context, int functionNumber) {
  const image::FunctionRecord& function = context.functionList[static_cast<size_t>(functionNumber)];
  if (!HasBody(context, function)) {
    context.bodyList.emplace_back();
    return;
  }
  if (context.returnEvidence.size() < context.functionList.size())
    context.returnEvidence.resize(context.functionList.size());
  FunctionDecompiler decompiler(context, functionNumber);
  std::vector<ExprNode*> body = decompiler.Run();
  context.bodyList.push_back(std::move(body));
}

void DecompileAll(SolviContext& context) {
  context.console.WriteLine("Décompilation...");
  const size_t before = context.heapBytesInUse();
  context.returnEvidence.assign(context.functionList.size(), {});
  const int64_t count = static_cast<int64_t>(context.functionList.size());
  for (int64_t n = 0; n < count;) {
    if (n > 0) DecompileFunction(context, static_cast<int>(n));
    ++n;
    if (n == count || n % 10 == 1) {
      context.console.MoveToColumnOne();
      context.console.Write(platform::RightAligned(n - 1, 5) + "/" + std::to_string(count - 1) +
                            " procédures décompilées");
    }
  }
  context.console.WriteLine();
  SettleReturnTypes(context);
  const size_t after = context.heapBytesInUse();
  const size_t used = after > before ? after - before : 0;
  context.console.WriteLine("Mémoire occupée : " + std::to_string(used / 1024) + " ko");
}

}  // namespace solvi
