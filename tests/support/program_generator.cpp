#include "tests/support/program_generator.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/random.h"

namespace testing_support {
namespace {

// Value types that a source can declare (PObjData has no keyword).
enum class Type { Void, String, Real, Vector, Object, PFunc };

// A VECTOR takes three slots and every other type one; only the slot estimates in FunctionText and
// Generate use this.
int SlotSize(Type type) {
  return type == Type::Vector ? 3 : 1;
}

const char* TypeKeyword(Type type) {
  switch (type) {
    case Type::Void:
      return "VOID";
    case Type::String:
      return "STRING";
    case Type::Real:
      return "REAL";
    case Type::Vector:
      return "VECTOR";
    case Type::Object:
      return "OBJECT";
    case Type::PFunc:
      return "PFUNC";
  }
  return "VOID";
}

struct Variable {
  std::string name;
  Type type;
};

struct Function {
  std::string name;
  Type declared = Type::Void;  // return type written in the header
  std::vector<Variable> params;
  // When set, the function is written as a header with EXTERNAL and externalNumber and has no
  // body.
  bool external = false;
  int externalNumber = 0;
  bool systemListed = false;
  // Set only on the function whose body an EXTERNAL 1 shares; FunctionText then writes no VAR
  // groups for it.
  bool noLocals = false;
  int statements = 0;                // planned size of the body
  std::vector<size_t> anchoredHere;  // functions whose result a statement here reads
};

// An expression with what the parser and the decompiler need to know about its top.
struct Expr {
  // Precedence of the top operator; AtMost compares it with what the surrounding context allows
  // and parenthesises when it is higher.
  std::string text;
  int level = 1;          // 1 primary, 2 negation, 3 field access, 4 product, 5 sum,
                          // 6 comparison, 7 logical
  bool negation = false;  // a negation at the top, parentheses aside
  bool call = false;      // a call at the top, parentheses aside
  bool literal = false;
  bool vectorLogical = false;  // a logical operator whose left operand is a Vector
};

// A parenthesised expression counts as a primary (level 1), but its flags are kept, so a negation
// or call stays marked as one "parentheses aside".
Expr Parenthesised(Expr e) {
  e.text = "(" + e.text + ")";
  e.level = 1;
  return e;
}

Expr AtMost(Expr e, int level) {
  return e.level > level ? Parenthesised(std::move(e)) : e;
}

// The left operand may sit at the operator's own level and the right only below it, so operators
// group to the left. With "-" at level 5, "a + b" on the right becomes "x - (a + b)", while on the
// left it stays "a + b - x". The result has every flag cleared.
Expr Binary(Expr left, const char* op, Expr right, int level) {
  left = AtMost(std::move(left), level);
  right = AtMost(std::move(right), level - 1);
  Expr e;
  e.text = left.text + " " + op + " " + right.text;
  e.level = level;
  return e;
}

// String contents with separators, brackets, comment-like text, an empty string and non-ASCII
// bytes, so that the string scanning of both programs meets them.
const std::vector<std::string> kWords = {
    "door",         "open",     "closed",   "alarm",      "lobby",        "north wing",
    "Hello, world", "a-b_c",    "50%",      "semi;colon", "path/to/file", "x = y + z",
    "{braces}",     "[1 2 3]",  "// text",  "",           "caf\xc3\xa9",  "back\\slash",
    "tilde~",       "sensor 7", "light on", "end",        "Start: now",   "#5 f",
};

// Includes texts such as "2.0" and "007" that are not the shortest form of their value.
const std::vector<std::string> kRealTexts = {
    "0",   "1",   "2",    "3",     "4",   "5",   "8",  "10",   "16",   "32",    "64",    "100",
    "255", "0.5", "0.25", "0.75",  "1.5", "2.5", "-1", "-2",   "-0.5", "-3",    "12.75", "1000",
    "7",   "9",   "-4",   "-0.25", "6",   "20",  "48", "-100", "3.5",  "0.125", "2.0",   "007",
};

// None of these decimals has an exact binary float value.
const std::vector<std::string> kInexactTexts = {"0.1",     "3.14159", "0.333",
                                                "2.71828", "0.01",    "123.456"};

// "0" appears twice, so zero components are drawn twice as often.
const std::vector<std::string> kComponentTexts = {"-2",  "-1", "-0.5", "0", "0",  "0.25",
                                                  "0.5", "1",  "2",    "3", "10", "64"};

const std::vector<std::string> kComments = {
    "// moves the state along",  "// see the notes above",     "// keep this in step",
    "// checked once per frame", "// a value of the host",     "// TODO: tune the numbers",
    "// the order matters here", "// nothing to do when zero",
};

class Generator {
 public:
  explicit Generator(const GeneratorOptions& options)
      : random_(options.seed), roundTrip_(options.roundTrip), target_(options.targetLines) {}

  GeneratedProgram Generate();

 private:
  // --- planning ---
  std::string NewName(const std::vector<std::string>& stems);
  std::string NameFor(Type type);
  void PlanDeclarations();
  Type RandomResultType();
  Type RandomVariableType(bool allowVoidAndPFunc);

  // --- text helpers ---
  std::string Kw(const char* keyword);
  std::string Use(const std::string& name);
  std::string RealLiteral();
  std::string StringLiteral();
  std::string VectorLiteral();
  std::string Declaration(const Variable& v, bool global);

  // --- scope ---
  const std::vector<Variable>& VarsOf(Type type) const { return scopeByType_[Index(type)]; }
  // The enum value indexes the six per-type lists, so Type's order must match the six entries
  // created below.
  static int Index(Type type) { return static_cast<int>(type); }
  void ResetScope();
  void AddToScope(const Variable& v);
  bool HasVar(Type type) const { return !VarsOf(type).empty(); }
  const std::vector<const Function*>& FunctionsReturning(Type type) const;
  const std::vector<const Variable*>& FieldsOf(Type type) const;

  // --- expressions ---
  bool Spend(int slots);
  Expr Gen(Type type, int depth);
  Expr Leaf(Type type);
  Expr VariableExpr(Type type);
  Expr ObjectBase(int depth);
  Expr FieldLoad(Type type, int depth);
  Expr CallExpr(const Function& f, int depth);
  std::string Arguments(const Function& f, int depth);
  std::string AnyArguments(int count, int depth);
  Expr NotExpr(int depth);
  Expr Comparison(int depth);
  Expr Condition(int depth);
  Expr ReturnValue(Type type, int depth);
  std::string Target(Type type, int depth);

  // --- statements ---
  void Line(const std::string& text);
  void Statements(int count, int depth);
  int Statement(int depth, int left);
  void Assignment(int depth);
  std::string Anchor(const Function& f);
  void FunctionText(Function& f);

  Random random_;
  bool roundTrip_;
  int target_;
  int nameCounter_ = 0;

  // Each of these lists is filled once by PlanDeclarations and not resized afterwards, so the
  // pointers kept in the per-type lists stay valid.
  std::vector<Variable> systemVars_;
  std::vector<Variable> globals_;
  std::vector<Variable> systemFields_;
  std::vector<Variable> userFields_;
  std::vector<Function> functions_;
  std::vector<Variable> allFields_;
  std::vector<std::string> vectorPool_;
  std::vector<std::string> boolGlobals_;  // FALSE and TRUE, outside the round-trip mode

  // Variables visible in the function being written, by type. A VECTOR variable also adds its
  // "_x", "_y" and "_z" names as REAL variables.
  std::vector<std::vector<Variable>> scopeByType_ = std::vector<std::vector<Variable>>(6);
  // Pointers into functions_, taken only after the last push_back, by declared return type.
  std::vector<std::vector<const Function*>> functionsByType_ =
      std::vector<std::vector<const Function*>>(6);
  std::vector<std::vector<const Variable*>> fieldsByType_ =
      std::vector<std::vector<const Variable*>>(6);
  // The function whose body is being written; Statement reads its declared type to choose between
  // RETURN and EXIT.
  const Function* current_ = nullptr;

  // Slots for temporaries: an upper bound of what the statements may still take.
  long slotsLeft_ = 0;
  // Planned statements not yet written in all bodies together; Statement divides slotsLeft_ by it
  // to size each statement's budget.
  long statementsLeft_ = 0;
  // Slots the current statement may still spend; Gen returns leaves once it reaches 0.
  int budget_ = 0;

  std::vector<std::string>* out_ = nullptr;
  int indent_ = 0;
  std::string eol_ = "\n";
};

// The counter suffix makes every generated name different, even when the same stem is drawn twice:
// "door" then "door12".
std::string Generator::NewName(const std::vector<std::string>& stems) {
  return random_.Pick(stems) + std::to_string(++nameCounter_);
}

std::string Generator::NameFor(Type type) {
  static const std::vector<std::string> kReal = {"level", "count", "speed", "total",
                                                 "limit", "timer", "ratio", "gain"};
  static const std::vector<std::string> kString = {"title", "label", "message", "note"};
  static const std::vector<std::string> kVector = {"pos", "dir", "size", "colour", "spot"};
  static const std::vector<std::string> kObject = {"door", "lamp", "sensor", "room", "owner"};
  static const std::vector<std::string> kPFunc = {"handler", "action", "job", "callback"};
  static const std::vector<std::string> kVoid = {"nothing", "slot", "spare"};
  switch (type) {
    case Type::Real:
      return NewName(kReal);
    case Type::String:
      return NewName(kString);
    case Type::Vector:
      return NewName(kVector);
    case Type::Object:
      return NewName(kObject);
    case Type::PFunc:
      return NewName(kPFunc);
    case Type::Void:
      return NewName(kVoid);
  }
  return NewName(kVoid);
}

Type Generator::RandomResultType() {
  static const std::vector<Type> kTypes = {Type::Void,   Type::Real,   Type::String,
                                           Type::Vector, Type::Object, Type::PFunc};
  // VOID and REAL are drawn with weight 35 each, out of 100.
  return kTypes[static_cast<size_t>(random_.Weighted({35, 35, 8, 8, 8, 6}))];
}

Type Generator::RandomVariableType(bool allowVoidAndPFunc) {
  static const std::vector<Type> kTypes = {Type::Real,   Type::String, Type::Vector,
                                           Type::Object, Type::PFunc,  Type::Void};
  // With allowVoidAndPFunc false, PFUNC and VOID get weight 0, so only REAL, STRING, VECTOR and
  // OBJECT can come out.
  int i = random_.Weighted({50, 12, 15, 15, allowVoidAndPFunc ? 8 : 0, allowVoidAndPFunc ? 2 : 0});
  return kTypes[static_cast<size_t>(i)];
}

void Generator::PlanDeclarations() {
  // A tiny plan (under 30 lines) holds two system variables, one OBJECT field, no globals and one
  // VOID function without parameters.
  const bool tiny = target_ < 30;
  // System variables: always an OBJECT and a REAL, so that every program has a base
  // for field accesses and a target for real values.
  systemVars_.push_back({NewName({"self", "world", "other"}), Type::Object});
  systemVars_.push_back({NewName({"time", "frame", "clock"}), Type::Real});
  int extra = tiny ? 0 : random_.Between(0, 4);
  for (int i = 0; i < extra; ++i) {
    Type t = RandomVariableType(true);
    systemVars_.push_back({NameFor(t), t});
  }
  if (!tiny) {
    systemVars_.push_back({NameFor(Type::PFunc), Type::PFunc});
    systemVars_.push_back({NameFor(Type::Void), Type::Void});
  }

  // Fields: one of every declarable type, then some more.
  int sysFields = tiny ? 1 : random_.Between(1, 4);
  for (int i = 0; i < sysFields; ++i) {
    Type t = i == 0 ? Type::Object : RandomVariableType(true);
    systemFields_.push_back({NewName({"origin", "owner", "think", "frame", "flags"}), t});
  }
  if (!tiny) {
    for (Type t : {Type::Real, Type::String, Type::Vector, Type::Object, Type::PFunc, Type::Void})
      userFields_.push_back({NameFor(t), t});
    // One extra user field per 80 target lines, capped at 60: 400 lines give 5 more.
    int more = std::min(60, target_ / 80);
    for (int i = 0; i < more; ++i) {
      Type t = RandomVariableType(true);
      userFields_.push_back({NameFor(t), t});
    }
  }
  // System fields first, then user fields; fieldsByType_ later points into this list.
  allFields_ = systemFields_;
  allFields_.insert(allFields_.end(), userFields_.begin(), userFields_.end());

  // User globals: one of each type that the decompiler writes back, then more.
  if (!tiny) {
    for (Type t : {Type::Real, Type::String, Type::Vector, Type::Object})
      globals_.push_back({NameFor(t), t});
    // One extra global per 30 target lines, capped at 600: 200 lines give 6 more.
    int more = std::min(600, target_ / 30);
    for (int i = 0; i < more; ++i) {
      Type t = RandomVariableType(true);
      globals_.push_back({NameFor(t), t});
    }
    globals_.push_back({NameFor(Type::Void), Type::Void});
    globals_.push_back({NameFor(Type::PFunc), Type::PFunc});
    // Set only in non-tiny plans, so Leaf's occasional FALSE and TRUE appear only there, and both
    // are declared as REAL globals.
    boolGlobals_ = {"FALSE", "TRUE"};
    globals_.push_back({"FALSE", Type::Real});
    globals_.push_back({"TRUE", Type::Real});
    // A name far longer than usual.
    globals_.push_back({std::string(static_cast<size_t>(random_.Between(64, 300)), 'l') +
                            std::to_string(++nameCounter_),
                        Type::Real});
  }

  // Functions.
  int perFunction = std::clamp(target_ / 60, 3, 25);
  int declarationLines =
      static_cast<int>(systemVars_.size() + allFields_.size() + globals_.size() * 6 / 5) + 14;
  // Example: target 200, perFunction 3, 42 declaration lines: (200 - 42) * 6 / 5 = 189, divided by
  // 3 * 3 / 2 + 7 = 11, gives 17 functions. Evaluation is left to right in integers, and at least
  // 2 functions are planned.
  int functionCount =
      tiny ? 1 : std::max(2, (target_ - declarationLines) * 6 / 5 / (perFunction * 3 / 2 + 7));
  for (int i = 0; i < functionCount; ++i) {
    Function f;
    static const std::vector<std::string> kStems = {"update", "check", "compute", "open",
                                                    "close",  "move",  "measure", "notify",
                                                    "reset",  "start", "step",    "find"};
    f.name = NewName(kStems);
    // Function 0 is never external, so at least one function has a body; Pick(bodies) further down
    // needs that.
    f.external = !tiny && i > 0 && random_.Percent(12);
    f.declared = tiny ? Type::Void : RandomResultType();
    if (!roundTrip_ && !f.external && random_.Percent(10)) {
      // A return type that no use of the result fixes.
      f.declared = Type::Vector;
    }
    // Zero to eight parameters, fewer being more likely.
    int params = tiny ? 0 : random_.Weighted({15, 25, 25, 15, 8, 4, 3, 3, 2});
    for (int p = 0; p < params; ++p) {
      if (f.external) {
        bool vect = random_.Percent(25);
        // External parameters are only REAL "arg" or VECTOR "vect"; FunctionText writes them
        // without a type.
        f.params.push_back({vect ? "vect" : "arg", vect ? Type::Vector : Type::Real});
      } else {
        Type t = RandomVariableType(true);
        f.params.push_back({NameFor(t), t});
      }
    }
    if (f.external) {
      // Numbers of either sign; those of 0 or more lie where no function's code starts
      // (statement 0, or past the last statement), but for 1, below. Numbers above 2^24
      // would be read back as other floats, as every literal of that size.
      int kind = random_.Below(4);
      // Kind 0 gives 0, kind 1 a large positive number, and kinds 2 and 3 a negative number from
      // -1 to -400, so half of the externals are negative.
      f.externalNumber = kind == 0   ? 0
                         : kind == 1 ? random_.Between(1000000, 16777215)
                                     : -random_.Between(1, 400);
    }
    // A tiny program puts the whole target, less 12 lines, into its single function.
    f.statements = tiny ? std::max(1, target_ - 12) : random_.Between(1, perFunction * 2);
    functions_.push_back(std::move(f));
  }
  // Shared code: an EXTERNAL 1 names the first statement of the first function compiled,
  // which then needs no parameters and no locals, so that its body compiles again as the
  // body of the external one; the external one has no parameters either.
  for (auto& f : functions_) {
    // At most one external gets number 1: the first external that wins the 30% draw. The first
    // non-external function is then function 0, because function 0 is never external.
    if (!f.external || !random_.Percent(30)) continue;
    for (auto& first : functions_) {
      if (first.external) continue;
      first.params.clear();
      first.noLocals = true;
      f.externalNumber = 1;
      f.params.clear();  // the shared body has no frame: parameters would not come back
      break;
    }
    break;
  }
  // The system function list: one to three functions, defined later in any order.
  int listed = tiny ? 1 : random_.Between(1, std::min(3, functionCount));
  for (int i = 0; i < listed; ++i)
    functions_[static_cast<size_t>(random_.Below(functionCount))].systemListed = true;

  // Where each function's result is read straight from the call with its type.
  std::vector<size_t> bodies;
  for (size_t i = 0; i < functions_.size(); ++i)
    if (!functions_[i].external) bodies.push_back(i);
  // Half of the non-VOID functions get one anchor, placed in a random body; that body may be the
  // function's own.
  for (size_t i = 0; i < functions_.size(); ++i) {
    if (functions_[i].declared == Type::Void) continue;
    if (random_.Percent(50)) continue;
    functions_[random_.Pick(bodies)].anchoredHere.push_back(i);
  }

  // 24 vector literals shared by declarations and expressions, so the same vector constant appears
  // more than once.
  for (int i = 0; i < 24; ++i) vectorPool_.push_back(VectorLiteral());
  for (const auto& f : functions_)
    functionsByType_[static_cast<size_t>(Index(f.declared))].push_back(&f);
  for (const auto& f : allFields_) fieldsByType_[static_cast<size_t>(Index(f.type))].push_back(&f);
}

// 12% all lower case, 4% only the first letter kept upper case, otherwise as written: WHILE, while
// or While. The byte arithmetic expects the keyword in capital letters.
std::string Generator::Kw(const char* keyword) {
  std::string text = keyword;
  int r = random_.Below(100);
  if (r < 12) {
    for (char& c : text) c = static_cast<char>(c - 'A' + 'a');
  } else if (r < 16) {
    for (size_t i = 1; i < text.size(); ++i) text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
  return text;
}

std::string Generator::Use(const std::string& name) {
  // 3% of uses put the lower-case letters of the name in capitals: "door12" becomes "DOOR12".
  if (!random_.Percent(3)) return name;
  std::string text = name;
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Generator::RealLiteral() {
  if (random_.Percent(10)) return random_.Pick(kInexactTexts);
  // Eight in a hundred of the remaining draws: 1 to 14 whole digits and 0, 6, 12 or 18 decimals,
  // negative one time in five, such as "-4821.503917".
  if (random_.Percent(8)) {
    // Any size and any number of digits.
    std::string text = random_.Percent(20) ? "-" : "";
    const int whole = random_.Between(1, 14);
    for (int i = 0; i < whole; ++i) text.push_back(static_cast<char>('0' + random_.Below(10)));
    const int decimals = random_.Weighted({30, 50, 15, 5}) * 6;
    if (decimals > 0) text.push_back('.');
    for (int i = 0; i < decimals; ++i) text.push_back(static_cast<char>('0' + random_.Below(10)));
    return text;
  }
  if (random_.Percent(30)) return std::to_string(random_.Between(0, 60));
  return random_.Pick(kRealTexts);
}

std::string Generator::StringLiteral() {
  std::string text = random_.Pick(kWords);
  // 2% of strings are 1000 to 5000 letters long, whatever word was drawn.
  if (random_.Percent(2)) text = std::string(static_cast<size_t>(random_.Between(1000, 5000)), 's');
  // Outside round-trip mode, a "|" and a second part are sometimes appended inside the quotes.
  if (!roundTrip_ && random_.Percent(20)) text += "|second line";
  return "\"" + text + "\"";
}

std::string Generator::VectorLiteral() {
  auto component = [&] {
    return random_.Percent(10) ? RealLiteral() : random_.Pick(kComponentTexts);
  };
  std::string x = component(), y = component(), z = component();
  return "[" + x + " " + y + " " + z + "]";
}

// Only globals get an initial value (60%) or a SYSTEM marker (15%); OBJECT, PFUNC and VOID globals
// never get an initial value.
std::string Generator::Declaration(const Variable& v, bool global) {
  std::string text = v.name + " : " + Kw(TypeKeyword(v.type));
  if (global && random_.Percent(60)) {
    if (v.type == Type::Real) text += " = " + RealLiteral();
    if (v.type == Type::String) text += " = " + StringLiteral();
    if (v.type == Type::Vector) text += " = " + random_.Pick(vectorPool_);
  }
  text += ";";
  if (global && random_.Percent(15)) text += " " + Kw("SYSTEM") + ";";
  return text;
}

// At the start of each function, the scope holds the system variables and globals; FunctionText
// then adds parameters and locals.
void Generator::ResetScope() {
  for (auto& list : scopeByType_) list.clear();
  for (const auto& v : systemVars_) AddToScope(v);
  for (const auto& v : globals_) AddToScope(v);
}

// Example: VECTOR "pos3" also adds REAL "pos3_x", "pos3_y" and "pos3_z".
void Generator::AddToScope(const Variable& v) {
  scopeByType_[Index(v.type)].push_back(v);
  if (v.type == Type::Vector) {
    for (const char* suffix : {"_x", "_y", "_z"})
      scopeByType_[Index(Type::Real)].push_back({v.name + suffix, Type::Real});
  }
}

const std::vector<const Function*>& Generator::FunctionsReturning(Type type) const {
  return functionsByType_[static_cast<size_t>(Index(type))];
}

const std::vector<const Variable*>& Generator::FieldsOf(Type type) const {
  return fieldsByType_[static_cast<size_t>(Index(type))];
}

// All or nothing: when the budget is short nothing changes; otherwise both the statement's budget
// and the global estimate shrink.
bool Generator::Spend(int slots) {
  if (budget_ < slots) return false;
  budget_ -= slots;
  slotsLeft_ -= slots;
  return true;
}

Expr Generator::VariableExpr(Type type) {
  Expr e;
  // The list must not be empty; OBJECT and REAL never are, since every scope holds a system OBJECT
  // and a system REAL.
  e.text = Use(random_.Pick(VarsOf(type)).name);
  return e;
}

// Spends no slots. OBJECT is always a variable, PFUNC is a variable 40% of the time or else a
// function name, and VOID gives "0".
Expr Generator::Leaf(Type type) {
  Expr e;
  switch (type) {
    case Type::Real:
      if (!boolGlobals_.empty() && random_.Percent(5)) {
        e.text = random_.Pick(boolGlobals_);
        return e;
      }
      if (HasVar(type) && random_.Percent(60)) return VariableExpr(type);
      e.text = RealLiteral();
      e.literal = true;
      return e;
    case Type::String:
      if (HasVar(type) && random_.Percent(60)) return VariableExpr(type);
      e.text = StringLiteral();
      e.literal = true;
      return e;
    case Type::Vector:
      if (HasVar(type) && random_.Percent(60)) return VariableExpr(type);
      e.text = random_.Pick(vectorPool_);
      e.literal = true;
      return e;
    case Type::Object:
      return VariableExpr(type);
    case Type::PFunc:
      if (HasVar(type) && random_.Percent(40)) return VariableExpr(type);
      e.text = Use(random_.Pick(functions_).name);
      return e;
    case Type::Void:
      break;
  }
  e.text = "0";
  return e;
}

// An OBJECT expression that may stand left of ".": a variable, a call, a field chain.
Expr Generator::ObjectBase(int depth) {
  // Each field step costs one slot and recurses with depth - 1, so a chain is at most depth - 1
  // fields long; a call costs three slots.
  if (depth > 1 && random_.Percent(20) && Spend(1)) {
    const auto& objectFields = FieldsOf(Type::Object);
    Expr base = ObjectBase(depth - 1);
    Expr e;
    e.text =
        base.text + "." +
        Use(objectFields[static_cast<size_t>(random_.Below(static_cast<int>(objectFields.size())))]
                ->name);
    e.level = 3;
    return e;
  }
  const auto& calls = FunctionsReturning(Type::Object);
  if (depth > 1 && !calls.empty() && random_.Percent(10) && Spend(3))
    return CallExpr(*random_.Pick(calls), depth - 1);
  return VariableExpr(Type::Object);
}

Expr Generator::FieldLoad(Type type, int depth) {
  const auto& fields = FieldsOf(type);
  // A type with no field falls back to a leaf, which gives a plain variable or constant instead.
  if (fields.empty()) return Leaf(type);
  Expr base = AtMost(ObjectBase(depth), 3);
  Expr e;
  e.text = base.text + "." +
           Use(fields[static_cast<size_t>(random_.Below(static_cast<int>(fields.size())))]->name);
  e.level = 3;
  return e;
}

std::string Generator::Arguments(const Function& f, int depth) {
  std::string text;
  for (size_t i = 0; i < f.params.size(); ++i) {
    if (i > 0) text += ", ";
    Type t = f.params[i].type;
    // 8% of REAL arguments to an external are written as a bare field name.
    if (f.external && t == Type::Real && random_.Percent(8) && !allFields_.empty()) {
      text += random_.Pick(allFields_).name;  // a bare field name passes the field itself
      continue;
    }
    // A VOID parameter is given a REAL value.
    if (t == Type::Void) t = Type::Real;
    text += Gen(t, depth).text;
  }
  return text;
}

// Used for calls through PFUNC values, which have no known parameter list: each argument is of any
// of the four value types.
std::string Generator::AnyArguments(int count, int depth) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    Type t = RandomVariableType(false);
    text += Gen(t, depth).text;
  }
  return text;
}

Expr Generator::CallExpr(const Function& f, int depth) {
  Expr e;
  // Arguments are one level shallower than the call; the caller has already spent the call's three
  // slots.
  e.text = Use(f.name) + "(" + Arguments(f, depth - 1) + ")";
  e.call = true;
  return e;
}

// "!" on a primary that is not itself a negation. A VECTOR operand comes back as its
// first component.
Expr Generator::NotExpr(int depth) {
  Expr operand;
  // Four operand kinds with equal chance: a variable of a drawn type (OBJECT if none exists), a
  // call, a REAL field, or any REAL expression.
  int kind = random_.Below(4);
  if (kind == 0) {
    static const std::vector<Type> kTypes = {Type::Real,   Type::Real,  Type::String,
                                             Type::Object, Type::PFunc, Type::Vector};
    Type t = random_.Pick(kTypes);
    operand = HasVar(t) ? VariableExpr(t) : VariableExpr(Type::Object);
  } else if (kind == 1) {
    static const std::vector<Type> kTypes = {Type::Real, Type::String, Type::Object, Type::PFunc};
    const auto& calls = FunctionsReturning(random_.Pick(kTypes));
    if (!calls.empty() && Spend(3))
      operand = CallExpr(*random_.Pick(calls), depth);
    else
      operand = VariableExpr(Type::Object);
  } else if (kind == 2) {
    operand = FieldLoad(Type::Real, depth);
  } else {
    operand = Gen(Type::Real, depth - 1);
  }
  Expr e;
  // AtMost(…, 1) parenthesises any operand above a primary, so a negated negation comes out as
  // "!(!x)", never "!!x".
  e.text = "!" + AtMost(operand, 1).text;
  // One time in ten the whole negation is wrapped as well, giving "!(!x)"; it is still a negation
  // at level 2.
  if (random_.Percent(10)) e.text = "!(" + e.text + ")";
  e.level = 2;
  e.negation = true;
  return e;
}

Expr Generator::Comparison(int depth) {
  static const std::vector<Type> kTypes = {Type::Real,   Type::Real,   Type::Real, Type::String,
                                           Type::Vector, Type::Object, Type::PFunc};
  Type t = random_.Pick(kTypes);
  static const std::vector<std::string> kAll = {"==", "!=", "<", ">", "<=", ">="};
  // REAL sides take any of the six operators; every other type only == or !=. Both sides are
  // always of the same type.
  const char* op =
      t == Type::Real ? random_.Pick(kAll).c_str() : (random_.Percent(50) ? "==" : "!=");
  Expr left = Gen(t, depth - 1);
  Expr right = Gen(t, depth - 1);
  return Binary(left, op, right, 6);
}

Expr Generator::Gen(Type type, int depth) {
  // No depth or no budget left: a leaf. Each composite kind below tries to Spend and falls back to
  // a leaf when it cannot.
  if (depth <= 0 || budget_ <= 0) return Leaf(type);
  switch (type) {
    case Type::Real: {
      // Weights sum to 95; kind 0 (30) is a leaf straight away.
      int kind = random_.Weighted({30, 8, 10, 6, 20, 3, 10, 8});
      switch (kind) {
        case 1: {
          const auto& calls = FunctionsReturning(Type::Real);
          if (!calls.empty() && Spend(3)) return CallExpr(*random_.Pick(calls), depth);
          break;
        }
        case 2:
          if (Spend(1)) return FieldLoad(Type::Real, depth);
          break;
        case 3:
          if (Spend(1)) return NotExpr(depth);
          break;
        case 4:
          if (Spend(1)) {
            static const std::vector<std::pair<const char*, int>> kOps = {
                {"+", 5}, {"-", 5}, {"*", 4}, {"/", 4}};
            const auto& [op, level] = random_.Pick(kOps);
            return Binary(Gen(Type::Real, depth - 1), op, Gen(Type::Real, depth - 1), level);
          }
          break;
        case 5:
          // A product of two vectors is written where a REAL is expected.
          if (Spend(1))
            return Binary(Gen(Type::Vector, depth - 1), "*", Gen(Type::Vector, depth - 1), 4);
          break;
        case 6:
          if (Spend(1)) return Comparison(depth);
          break;
        case 7:
          if (Spend(1)) {
            static const std::vector<std::string> kOps = {"&&", "||", "&", "|"};
            return Binary(Gen(Type::Real, depth - 1), random_.Pick(kOps).c_str(),
                          Gen(Type::Real, depth - 1), 7);
          }
          break;
        default:
          break;
      }
      return Leaf(type);
    }
    case Type::Vector: {
      // Every composite vector form costs three slots, one per component.
      int kind = random_.Weighted({40, 8, 10, 20, 15, 6});
      if (kind == 1) {
        const auto& calls = FunctionsReturning(Type::Vector);
        if (!calls.empty() && Spend(3)) return CallExpr(*random_.Pick(calls), depth);
      } else if (kind == 2) {
        if (Spend(3)) return FieldLoad(Type::Vector, depth);
      } else if (kind == 3) {
        if (Spend(3))
          return Binary(Gen(Type::Vector, depth - 1), random_.Percent(50) ? "+" : "-",
                        Gen(Type::Vector, depth - 1), 5);
      } else if (kind == 4) {
        if (Spend(3)) {
          if (random_.Percent(50))
            return Binary(Gen(Type::Real, depth - 1), "*", Gen(Type::Vector, depth - 1), 4);
          return Binary(Gen(Type::Vector, depth - 1), "*", Gen(Type::Real, depth - 1), 4);
        }
      } else if (kind == 5) {
        // A logical operator takes its left operand's type: a Vector name or constant.
        if (Spend(3)) {
          static const std::vector<std::string> kOps = {"&&", "||", "&", "|"};
          Expr e =
              Binary(Leaf(Type::Vector), random_.Pick(kOps).c_str(), Gen(Type::Real, depth - 1), 7);
          e.vectorLogical = true;
          return e;
        }
      }
      return Leaf(type);
    }
    case Type::String:
    case Type::Object:
    case Type::PFunc: {
      int kind = random_.Weighted({60, 15, 25});
      if (kind == 1) {
        const auto& calls = FunctionsReturning(type);
        if (!calls.empty() && Spend(3)) return CallExpr(*random_.Pick(calls), depth);
      } else if (kind == 2) {
        if (Spend(1)) return FieldLoad(type, depth);
      }
      return Leaf(type);
    }
    case Type::Void:
      break;
  }
  return Leaf(type);
}

Expr Generator::Condition(int depth) {
  // 10% of conditions test a bare OBJECT, STRING or PFUNC variable when one exists.
  if (random_.Percent(10)) {
    static const std::vector<Type> kTypes = {Type::Object, Type::String, Type::PFunc};
    Type t = random_.Pick(kTypes);
    if (HasVar(t)) return VariableExpr(t);
  }
  if (random_.Percent(50) && Spend(1)) return Comparison(depth);
  return Gen(Type::Real, depth);
}

// The value of a RETURN in a function of the given type. A RETURN reads its value as a
// real, so in the round-trip mode a call is returned only by REAL functions (any other
// type would be fixed as REAL by the decompiler). A returned vector comes back as its
// first component, which compiles to the same statement kind again.
Expr Generator::ReturnValue(Type type, int depth) {
  Type t = type == Type::Void ? Type::Real : type;
  // Up to four draws; round-trip mode rejects a call in a non-REAL function, a vector logical, and
  // a bare name ending in "_x".
  for (int attempt = 0; attempt < 4; ++attempt) {
    Expr e = Gen(t, depth);
    if (!roundTrip_) return e;
    if (t != Type::Real && e.call) continue;
    // A returned value's own type gives the function its type when no use does: the first
    // component of a Vector names the Vector's slot, and a logical operator is a Real.
    if (e.vectorLogical) continue;
    // Example: "pos3_x" is rejected, while "pos3_x + 1" is kept because its level is 5.
    if (t == Type::Real && e.level == 1 && e.text.size() > 2 &&
        (e.text.compare(e.text.size() - 2, 2, "_x") == 0 ||
         e.text.compare(e.text.size() - 2, 2, "_X") == 0))
      continue;
    return e;
  }
  // After four rejections: a vector variable or, failing that, "[0 0 0] + v", a sum at level 5
  // rather than a bare constant.
  if (t == Type::Vector) {
    if (HasVar(t)) return VariableExpr(t);
    Expr e;
    e.text = "[0 0 0] + " + random_.Pick(vectorPool_);
    e.level = 5;
    return e;
  }
  return HasVar(t) ? VariableExpr(t) : Leaf(t);
}

// The left side of an assignment of the given type: a variable or a field of an object.
std::string Generator::Target(Type type, int depth) {
  const auto& fields = FieldsOf(type);
  // A field is used when the type has fields and either no variable of that type is in scope or a
  // 30% draw wins.
  bool useField = !fields.empty() && (!HasVar(type) || random_.Percent(30));
  if (!useField) return Use(random_.Pick(VarsOf(type)).name);
  Expr base = VariableExpr(Type::Object);
  // The object may take one more OBJECT field step; FieldsOf(Type::Object) is never empty.
  if (depth > 1 && random_.Percent(20)) {
    const auto& objectFields = FieldsOf(Type::Object);
    base.text +=
        "." +
        objectFields[static_cast<size_t>(random_.Below(static_cast<int>(objectFields.size())))]
            ->name;
  }
  return base.text + "." +
         Use(fields[static_cast<size_t>(random_.Below(static_cast<int>(fields.size())))]->name);
}

void Generator::Line(const std::string& text) {
  out_->push_back(std::string(static_cast<size_t>(indent_), ' ') + text);
}

void Generator::Assignment(int depth) {
  static const std::vector<Type> kTypes = {Type::Real, Type::Vector, Type::String, Type::Object,
                                           Type::PFunc};
  // If the drawn type has neither a variable nor a field, REAL is used, which always has a system
  // variable.
  Type t = kTypes[static_cast<size_t>(random_.Weighted({50, 15, 10, 15, 10}))];
  if (!HasVar(t) && FieldsOf(t).empty()) t = Type::Real;
  std::string target = Target(t, depth);
  // 5% of assignments with a variable of the type are written as "a = b = value".
  if (random_.Percent(5) && HasVar(t)) {
    // A chain: the assignment is right-associative.
    std::string second = Use(random_.Pick(VarsOf(t)).name);
    Line(target + " = " + second + " = " + Gen(t, depth).text + ";");
    return;
  }
  std::string text = target + " = " + Gen(t, depth).text + ";";
  if (random_.Percent(4)) text += "  " + random_.Pick(kComments);
  Line(text);
}

// A statement that reads the function's result straight from the call with its type.
std::string Generator::Anchor(const Function& f) {
  // The budget is reset to 2 whatever the statement budget was, so the call's arguments stay
  // small.
  budget_ = 2;
  std::string call = Use(f.name) + "(" + Arguments(f, 1) + ")";
  auto var = [&](Type t) { return Use(random_.Pick(VarsOf(t)).name); };
  // The result is read with the function's declared type: assigned to a variable for REAL, STRING
  // and OBJECT, added to a vector for VECTOR, and compared with a function name for PFUNC, stored
  // in a REAL.
  switch (f.declared) {
    case Type::Real:
    case Type::String:
    case Type::Object:
      return var(f.declared) + " = " + call + ";";
    case Type::Vector:
      return var(Type::Vector) + " = " + call + " + " + var(Type::Vector) + ";";
    case Type::PFunc:
      return var(Type::Real) + " = " + call + " == " + Use(random_.Pick(functions_).name) + ";";
    case Type::Void:
      break;
  }
  return call + ";";
}

void Generator::Statements(int count, int depth) {
  while (count > 0) count -= Statement(depth, count);
}

// Writes one statement (a compound one with its blocks); returns how many statements
// of the plan it used.
int Generator::Statement(int depth, int left) {
  // Twice the average of the slots still free per planned statement, clamped to 0..12. Example:
  // 30000 slots and 1500 statements give 40, so 12.
  long perStatement = statementsLeft_ > 0 ? slotsLeft_ * 2 / statementsLeft_ : 0;
  budget_ = static_cast<int>(std::clamp<long>(perStatement, 0, 12));
  // Kept because the DO body's own statements overwrite budget_; the condition after the body gets
  // the budget back.
  const int granted = budget_;
  --statementsLeft_;
  int exprDepth = random_.Between(1, 4);
  // Blocks nest only above depth 5 and when more than one planned statement is left; otherwise
  // their weights are 0.
  bool canNest = depth < 5 && left > 1;
  int kind = random_.Weighted({42, 12, canNest ? 8 : 0, canNest ? 6 : 0, canNest ? 5 : 0,
                               canNest ? 4 : 0, 3, 2, 2, 3, 2, 1, 1, 1, 1});
  int used = 1;
  switch (kind) {
    case 0:
      Assignment(exprDepth);
      break;
    case 1: {
      const Function& f = random_.Pick(functions_);
      Line(Use(f.name) + "(" + Arguments(f, exprDepth - 1) + ");");
      break;
    }
    case 2:
    case 3: {
      Line(Kw("IF") + " (" + Condition(exprDepth).text + ") {");
      // Zero to six inner statements, never more than the plan leaves.
      int inner = random_.Between(0, std::min(left - 1, 6));
      indent_ += 2;
      Statements(inner, depth + 1);
      indent_ -= 2;
      used += inner;
      if (kind == 3) {
        // The ELSE part takes what the IF part left, at most six.
        int rest = std::max(0, std::min(left - used, 6));
        int elsePart = random_.Between(0, rest);
        Line("} " + Kw("ELSE") + " {");
        indent_ += 2;
        Statements(elsePart, depth + 1);
        indent_ -= 2;
        used += elsePart;
      }
      Line("}");
      break;
    }
    case 4: {
      Line(Kw("WHILE") + " (" + Condition(exprDepth).text + ") {");
      int inner = random_.Between(0, std::min(left - 1, 6));
      indent_ += 2;
      Statements(inner, depth + 1);
      indent_ -= 2;
      used += inner;
      Line("}");
      break;
    }
    case 5: {
      Line(Kw("DO") + " {");
      int inner = random_.Between(0, std::min(left - 1, 6));
      indent_ += 2;
      Statements(inner, depth + 1);
      indent_ -= 2;
      used += inner;
      budget_ = granted;
      Line("} " + Kw("WHILE") + " (" + Condition(exprDepth).text + ");");
      break;
    }
    case 6:
      // A VOID function leaves with EXIT; any other returns a value of its declared type.
      if (current_->declared == Type::Void)
        Line(Kw("EXIT") + ";");
      else
        Line(Kw("RETURN") + " " + ReturnValue(current_->declared, exprDepth).text + ";");
      break;
    case 7:
      Line(Kw("EXIT") + ";");
      break;
    case 8:
      // A "#" statement with a number: 0 to 99, or a real literal one time in five.
      Line("# " + (random_.Percent(20) ? RealLiteral() : std::to_string(random_.Between(0, 99))) +
           " " + Use(random_.Pick(functions_).name) + ";");
      break;
    case 9:
      if (HasVar(Type::PFunc)) {
        Line(VariableExpr(Type::PFunc).text + "(" + AnyArguments(random_.Between(0, 8), 1) + ");");
        break;
      }
      // With no PFUNC variable, the call goes through a PFUNC field instead (case 10).
      [[fallthrough]];
    case 10: {
      const auto& fields = FieldsOf(Type::PFunc);
      if (fields.empty()) {
        Assignment(exprDepth);
        break;
      }
      // ObjectBase(2) may give a variable, one field step or a call.
      Expr base = AtMost(ObjectBase(2), 3);
      Line(base.text + "." +
           fields[static_cast<size_t>(random_.Below(static_cast<int>(fields.size())))]->name + "(" +
           AnyArguments(random_.Between(0, 8), 1) + ");");
      break;
    }
    case 11: {
      // A statement whose value nobody reads.
      if (Spend(1))
        Line(Binary(Leaf(Type::Real), "+", Leaf(Type::Real), 5).text + ";");
      else
        Line(";");
      break;
    }
    case 12:
      Line(";");
      break;
    case 13: {
      // A VOID field is written and read like a REAL one.
      const auto& fields = FieldsOf(Type::Void);
      if (fields.empty()) {
        Assignment(exprDepth);
        break;
      }
      std::string field =
          fields[static_cast<size_t>(random_.Below(static_cast<int>(fields.size())))]->name;
      if (random_.Percent(50))
        Line(VariableExpr(Type::Object).text + "." + field + " = " + Gen(Type::Real, 1).text + ";");
      else
        Line(VariableExpr(Type::Real).text + " = " + VariableExpr(Type::Object).text + "." + field +
             ";");
      break;
    }
    default:
      // A comment line is not a planned statement, so statementsLeft_ is given back; Statement
      // still returns 1 to its caller.
      Line("// " + std::string(random_.Pick(kComments)).substr(3));
      used = 0;
      ++statementsLeft_;
      break;
  }
  return std::max(used, 1);
}

void Generator::FunctionText(Function& f) {
  current_ = &f;
  if (target_ >= 30 && random_.Percent(30)) Line(random_.Pick(kComments));
  std::string header = Kw(TypeKeyword(f.declared)) + " " + Kw("FUNCTION") + " " + f.name + "(";
  for (size_t i = 0; i < f.params.size(); ++i) {
    if (i > 0) header += "; ";
    // 10% of external parameters are written "ARG" or "Vect" instead of "arg" or "vect".
    if (f.external)
      header += random_.Percent(10) ? std::string(f.params[i].name == "arg" ? "ARG" : "Vect")
                                    : f.params[i].name;
    else
      header += f.params[i].name + " : " + Kw(TypeKeyword(f.params[i].type));
  }
  header += ");";
  if (f.external) {
    Line(header + " " + Kw("EXTERNAL") + " " + std::to_string(f.externalNumber) + ";");
    Line("");
    return;
  }
  Line(header);
  ResetScope();
  for (const auto& p : f.params) AddToScope(p);
  // Locals: one to three VAR groups, never empty.
  int groups = f.noLocals ? 0 : random_.Weighted({30, 50, 15, 5});
  for (int g = 0; g < groups; ++g) {
    Line(Kw("VAR"));
    int count = random_.Between(1, 3);
    for (int i = 0; i < count; ++i) {
      Type t = RandomVariableType(true);
      Variable v{NameFor(t), t};
      Line("  " + Declaration(v, false));
      AddToScope(v);
      // Each local also takes its slots from the free estimate.
      slotsLeft_ -= SlotSize(t);
    }
  }
  Line("{");
  indent_ = 2;
  // Anchors go between the planned statements, at the top level of the body.
  std::vector<size_t> anchors = f.anchoredHere;
  int remaining = f.statements;
  while (remaining > 0 || !anchors.empty()) {
    // An anchor is written 30% of the time, or whenever the planned statements are used up, so
    // every anchor is written before the body closes.
    if (!anchors.empty() && (remaining <= 0 || random_.Percent(30))) {
      Line(Anchor(functions_[anchors.back()]));
      anchors.pop_back();
      continue;
    }
    remaining -= Statement(0, remaining);
  }
  // A non-VOID function always ends with a RETURN of depth 2, with a fresh budget of 3.
  if (f.declared != Type::Void) {
    budget_ = 3;
    Line(Kw("RETURN") + " " + ReturnValue(f.declared, 2).text + ";");
  }
  indent_ = 0;
  Line("}");
  if (target_ >= 30) Line("");
}

GeneratedProgram Generator::Generate() {
  PlanDeclarations();

  // A fixed reserve (28 + 2 + one per function + 200 + 72 + 40), then the slots of every declared
  // name. Fields count 4 for a VECTOR, and only parameters of functions with bodies count.
  long fixed = 28 + 2 + static_cast<long>(functions_.size()) + 200 + 24 * 3 + 40;
  for (const auto& v : systemVars_) fixed += SlotSize(v.type);
  for (const auto& v : globals_) fixed += SlotSize(v.type);
  for (const auto& v : allFields_) fixed += v.type == Type::Vector ? 4 : 1;
  for (const auto& f : functions_)
    for (const auto& p : f.params) fixed += f.external ? 0 : SlotSize(p.type);
  slotsLeft_ = 60000 - fixed;
  for (const auto& f : functions_) statementsLeft_ += f.external ? 0 : f.statements;

  // Files: the first holds the system section; functions follow in order, with the
  // groups of user globals and fields spread between them.
  int fileCount = std::clamp(target_ / 500 + 1, 1, 60);
  if (target_ >= 60) fileCount = std::max(fileCount, 2 + random_.Below(2));
  fileCount = std::min(fileCount, static_cast<int>(functions_.size()) + 1);
  std::vector<std::vector<std::string>> files(static_cast<size_t>(fileCount));

  out_ = &files[0];
  const bool tiny = target_ < 30;
  auto blank = [&] {
    if (!tiny) Line("");
  };
  if (!tiny) Line("// Generated program, system section first.");
  Line(Kw("CODESYS") + " " + std::to_string(random_.Between(0, 20)) + ";");
  blank();
  Line(Kw("VAR"));
  for (const auto& v : systemVars_) Line("  " + v.name + " : " + Kw(TypeKeyword(v.type)) + ";");
  blank();
  Line(Kw("FUNCTION"));
  for (const auto& f : functions_)
    if (f.systemListed) Line("  " + f.name + ";");
  blank();
  Line(Kw("OBJDATA"));
  for (const auto& v : systemFields_) Line("  " + v.name + " : " + Kw(TypeKeyword(v.type)) + ";");
  blank();

  // Declaration groups, each placed before some function.
  struct Group {
    bool fields;
    std::vector<Variable> items;
    size_t before;
  };
  std::vector<Group> groups;
  // Cuts the items into runs of 1 to 8, each bound to the function index it is written before; the
  // stable sort keeps the original order of runs bound to the same function.
  auto split = [&](const std::vector<Variable>& items, bool fields) {
    size_t i = 0;
    while (i < items.size()) {
      size_t n = static_cast<size_t>(random_.Between(1, 8));
      Group g{fields, {}, static_cast<size_t>(random_.Below(static_cast<int>(functions_.size())))};
      for (; n > 0 && i < items.size(); --n, ++i) g.items.push_back(items[i]);
      groups.push_back(std::move(g));
    }
  };
  split(globals_, false);
  split(userFields_, true);
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.before < b.before; });

  size_t nextGroup = 0;
  for (size_t i = 0; i < functions_.size(); ++i) {
    // Functions are spread evenly over files 1..n-1. Example: 4 files and 10 functions put
    // functions 0-3 in file 1, 4-6 in file 2 and 7-9 in file 3.
    size_t file = files.size() == 1 ? 0 : 1 + i * (files.size() - 1) / functions_.size();
    out_ = &files[file];
    // Every group bound to this or an earlier function goes right before it.
    for (; nextGroup < groups.size() && groups[nextGroup].before <= i; ++nextGroup) {
      const Group& g = groups[nextGroup];
      Line(Kw(g.fields ? "OBJDATA" : "VAR"));
      for (const auto& v : g.items) Line("  " + Declaration(v, !g.fields));
      Line("");
    }
    FunctionText(functions_[i]);
  }

  GeneratedProgram program;
  for (size_t i = 0; i < files.size(); ++i) {
    char name[32];
    // Names "part000", "part001" and so on; 15% of files end in ".QC".
    std::snprintf(name, sizeof name, "part%03zu", i);
    std::string fileName = name;
    fileName += random_.Percent(15) ? ".QC" : ".qc";
    // Each file takes one line ending for all its lines: LF 70%, CRLF 25%, CR 5%.
    int eol = random_.Weighted({70, 25, 5});
    const char* ending = eol == 0 ? "\n" : eol == 1 ? "\r\n" : "\r";
    std::string text;
    for (const auto& line : files[i]) {
      text += line;
      text += ending;
    }
    // A file that got no lines still gets one comment line.
    if (text.empty()) text = std::string("// nothing here") + ending;
    program[fileName] = std::move(text);
  }
  return program;
}

}  // namespace

GeneratedProgram GenerateProgram(const GeneratorOptions& options) {
  Generator generator(options);
  return generator.Generate();
}

int CountLines(const GeneratedProgram& program) {
  int lines = 0;
  for (const auto& [name, text] : program) {
    for (size_t i = 0; i < text.size(); ++i) {
      // LF, and CR not followed by LF, each end a line, so CRLF counts once; text after the last
      // line ending is not counted.
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
        ++lines;
    }
  }
  return lines;
}

}  // namespace testing_support
