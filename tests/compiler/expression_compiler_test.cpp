// Statements emitted for expressions, read back from the written image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/value_type.h"
#include "tests/compiler/compilation_snippet.h"

namespace treva_test {
namespace {

// Each pair is a snippet and its rendered statements. The tN are temporaries numbered as they are
// created, and the last operation writes straight into the assignment target. For "x = a + b * c",
// b*c goes to t1 and the sum goes directly to x. A plain copy becomes StoreReal(value, target, 0),
// and a statement with no target ("a + b;") still gets a temporary for its result.
TEST(ExpressionCompilerTest, DeferredResultsLandWhereTheConsumerWantsThem) {
  // In "x = y = a + b" the inner target y receives the sum and is then copied to x. In "x = y =
  // z", both stores read z directly.
  ExpectStatements({
      {"x = a + b * c;", "MulReal(b, c, t1), AddReal(a, t1, x)"},
      {"x = a * b + c;", "MulReal(a, b, t1), AddReal(t1, c, x)"},
      {"x = a - b - c;", "SubReal(a, b, t1), SubReal(t1, c, x)"},
      {"x = (a - (b - c));", "SubReal(b, c, t1), SubReal(a, t1, x)"},
      {"x = o.f;", "LoadReal(o, f, x)"},
      {"x = o.f + 1;", "LoadReal(o, f, t1), AddReal(t1, 1, x)"},
      {"x = 5;", "StoreReal(5, x, 0)"},
      {"x = y = z;", "StoreReal(z, y, 0), StoreReal(z, x, 0)"},
      {"x = y = a + b;", "AddReal(a, b, y), StoreReal(y, x, 0)"},
      {"(x) = 1;", "StoreReal(1, x, 0)"},
      {"x = s;", "StoreReal(s, x, 0)"},
      {"x = 0 - y;", "SubReal(0, y, x)"},
      {"x = y * -1;", "MulReal(y, -1, x)"},
      {"v_y = 2;", "StoreReal(2, v_y, 0)"},
      {"a + b;", "AddReal(a, b, t1)"},
      {"o.f;", "LoadReal(o, f, t1)"},
  });
}

// The opcode is picked from the operator and the operand types: Real*Vector gives MulRealVector
// and Vector*Real gives MulVectorReal. ==/!= have one form per type, while < > <= >= && || & |
// appear here only with Real operands.
TEST(ExpressionCompilerTest, OpcodesFollowOperatorsAndTypes) {
  ExpectStatements({
      {"x = a / b;", "DivReal(a, b, x)"},
      {"x = v * w;", "MulVector(v, w, x)"},
      {"v = 2 * v;", "MulRealVector(2, v, v)"},
      {"v = v * 2;", "MulVectorReal(v, 2, v)"},
      {"v = v + w;", "AddVector(v, w, v)"},
      {"v = v - w;", "SubVector(v, w, v)"},
      {"x = a == b;", "EqReal(a, b, x)"},
      {"x = v == w;", "EqVector(v, w, x)"},
      {"x = s == t;", "EqString(s, t, x)"},
      {"x = o == o2;", "EqObject(o, o2, x)"},
      {"x = fn == rf;", "EqPFunc(fn, rf, x)"},
      {"x = a != b;", "NeReal(a, b, x)"},
      {"x = v != w;", "NeVector(v, w, x)"},
      {"x = s != t;", "NeString(s, t, x)"},
      {"x = o != o2;", "NeObject(o, o2, x)"},
      {"x = fn != rf;", "NePFunc(fn, rf, x)"},
      {"x = a < b;", "Less(a, b, x)"},
      {"x = a > b;", "Greater(a, b, x)"},
      {"x = a <= b;", "LessEqual(a, b, x)"},
      {"x = a >= b;", "GreaterEqual(a, b, x)"},
      {"x = a < b < c;", "Less(a, b, t1), Less(t1, c, x)"},
      {"x = a && b;", "And(a, b, x)"},
      {"x = a || b;", "Or(a, b, x)"},
      {"x = a & b;", "BitAnd(a, b, x)"},
      {"x = a | b;", "BitOr(a, b, x)"},
      {"x = a < b && b < c;", "Less(a, b, t1), Less(b, c, t2), And(t1, t2, x)"},
      // A logical operator keeps its left operand's type: here String, so == compares strings.
      {"x = (s && 1) == t;", "And(s, 1, t1), EqString(t1, t, x)"},
  });
}

// The binary operators bind by level, from the loosest: logical (&& || & |), comparison,
// sum, product; within a level they group from the left. A left operand is emitted when
// the next operator of its level or a looser one is met, a right operand when its
// operation is formed.
TEST(ExpressionCompilerTest, OperatorsGroupByLevelThenFromTheLeft) {
  // Worked trace of "a || b < c + y * z": the product is emitted first (t1), then the sum (t2),
  // then the comparison (t3), and the looser || last into x. Each tighter level finishes before
  // the looser operator that waits on it.
  ExpectStatements({
      {"x = a && b == c;", "EqReal(b, c, t1), And(a, t1, x)"},
      {"x = a == b && c;", "EqReal(a, b, t1), And(t1, c, x)"},
      {"x = a || b && c;", "Or(a, b, t1), And(t1, c, x)"},
      {"x = a & b | c;", "BitAnd(a, b, t1), BitOr(t1, c, x)"},
      {"x = a == b != c;", "EqReal(a, b, t1), NeReal(t1, c, x)"},
      {"x = a < b + c;", "AddReal(b, c, t1), Less(a, t1, x)"},
      {"x = a + b < c;", "AddReal(a, b, t1), Less(t1, c, x)"},
      {"x = a - b + c;", "SubReal(a, b, t1), AddReal(t1, c, x)"},
      {"x = a + b * c - y;", "MulReal(b, c, t1), AddReal(a, t1, t2), SubReal(t2, y, x)"},
      {"x = a / b / c;", "DivReal(a, b, t1), DivReal(t1, c, x)"},
      {"x = a * b / c * y;", "MulReal(a, b, t1), DivReal(t1, c, t2), MulReal(t2, y, x)"},
      {"x = a || b < c + y * z;",
       "MulReal(y, z, t1), AddReal(c, t1, t2), Less(b, t2, t3), Or(a, t3, x)"},
      {"x = a * b + c * y == z && a;",
       "MulReal(a, b, t1), MulReal(c, y, t2), AddReal(t1, t2, t3), EqReal(t3, z, t4), "
       "And(t4, a, x)"},
      {"x = a * b < c && y;", "MulReal(a, b, t1), Less(t1, c, t2), And(t2, y, x)"},
      {"x = (a + b) * c;", "AddReal(a, b, t1), MulReal(t1, c, x)"},
      {"x = a * (b + c);", "AddReal(b, c, t1), MulReal(a, t1, x)"},
      {"x = !a + b;", "NotReal(a, 0, t1), AddReal(t1, b, x)"},
      {"x = o.f * a + b;", "LoadReal(o, f, t1), MulReal(t1, a, t2), AddReal(t2, b, x)"},
      {"v = v + w * 2;", "MulVectorReal(w, 2, t1), AddVector(v, t1, v)"},
  });
}

// Every Not carries 0 as its second operand. A Vector operand still gives NotReal. "!(!y)"
// compiles through parentheses, while "!!y" is an error (see ErrorsAndTheirPlaces). In "of().f"
// the field is read directly from return slot 1.
TEST(ExpressionCompilerTest, NegationAndFieldAccess) {
  ExpectStatements({
      {"x = !y;", "NotReal(y, 0, x)"},
      {"x = !v;", "NotReal(v, 0, x)"},
      {"x = !s;", "NotString(s, 0, x)"},
      {"x = !o;", "NotObject(o, 0, x)"},
      {"x = !fn;", "NotPFunc(fn, 0, x)"},
      {"x = !(!y);", "NotReal(y, 0, t1), NotReal(t1, 0, x)"},
      {"x = !(a + b);", "AddReal(a, b, t1), NotReal(t1, 0, x)"},
      {"x = !(o.f);", "LoadReal(o, f, t1), NotReal(t1, 0, x)"},
      {"v = o.fv;", "LoadVector(o, fv, v)"},
      {"t = o.fs;", "LoadString(o, fs, t)"},
      {"o2 = o.fo;", "LoadObject(o, fo, o2)"},
      {"fn = o.fp;", "LoadPFunc(o, fp, fn)"},
      {"x = o.fo.f;", "LoadObject(o, fo, t1), LoadReal(t1, f, x)"},
      {"x = of().f;", "Call0(of, 0, 0), LoadReal(1, f, x)"},
  });
}

// The Store opcode follows the target's type, so a Real target takes StoreReal even from rf. A
// field target first takes the field's address into a temporary, then stores through it with the
// matching StoreField opcode. In "x = o.f = a" the value a is also copied to x after the field
// store.
TEST(ExpressionCompilerTest, StoresFollowTheTargetType) {
  ExpectStatements({
      {"t = s;", "StoreString(s, t, 0)"},
      {"v = w;", "StoreVector(w, v, 0)"},
      {"o = o2;", "StoreObject(o2, o, 0)"},
      {"fn = rf;", "StorePFunc(rf, fn, 0)"},
      {"x = rf;", "StoreReal(rf, x, 0)"},
      {"o.f = a + b;", "FieldAddress(o, f, t1), AddReal(a, b, t2), StoreFieldReal(t2, t1, 0)"},
      {"o.f = a;", "FieldAddress(o, f, t1), StoreFieldReal(a, t1, 0)"},
      {"o.fv = v;", "FieldAddress(o, fv, t1), StoreFieldVector(v, t1, 0)"},
      {"o.fs = s;", "FieldAddress(o, fs, t1), StoreFieldString(s, t1, 0)"},
      {"o.fo = o2;", "FieldAddress(o, fo, t1), StoreFieldObject(o2, t1, 0)"},
      {"o.fp = fn;", "FieldAddress(o, fp, t1), StoreFieldPFunc(fn, t1, 0)"},
      {"o.fo.f = 1;", "LoadObject(o, fo, t1), FieldAddress(t1, f, t2), StoreFieldReal(1, t2, 0)"},
      // The field's address is taken after the right side has been compiled.
      {"o.f = o2.f;", "FieldAddress(o, f, t1), LoadReal(o2, f, t2), StoreFieldReal(t2, t1, 0)"},
      {"o.f = o2.fo.f;",
       "LoadObject(o2, fo, t1), FieldAddress(o, f, t2), LoadReal(t1, f, t3), "
       "StoreFieldReal(t3, t2, 0)"},
      {"x = o.f = a;", "FieldAddress(o, f, t1), StoreFieldReal(a, t1, 0), StoreReal(a, x, 0)"},
      {"t = \"hi\";", "StoreString(\"hi\", t, 0)"},
      {"v = [1 -2 3.5];", "StoreVector([1 -2 3.5], v, 0)"},
  });
}

// Arguments go into slots 4, 7, 10 and so on, three apart (the eighth in slot 25), always with
// StoreVector. CallN carries the argument count, and the result is read from slot 1. A result
// still needed while another call runs is first copied to a temporary (StoreReal(1, t1, 0)),
// because the next call's result will also land in slot 1.
TEST(ExpressionCompilerTest, CallsFillTheArgumentAreaAndSaveWaitingResults) {
  ExpectStatements({
      {"none();", "Call0(none, 0, 0)"},
      {"x = rf(a);", "StoreVector(a, 4, 0), Call1(rf, 0, 0), StoreReal(1, x, 0)"},
      {"x = rf(a + b);", "AddReal(a, b, 4), Call1(rf, 0, 0), StoreReal(1, x, 0)"},
      {"x = rf(a) + g(b);",
       "StoreVector(a, 4, 0), Call1(rf, 0, 0), StoreReal(1, t1, 0), StoreVector(b, 4, 0), "
       "Call1(g, 0, 0), AddReal(t1, 1, x)"},
      {"rf(g(1.5), h(2.5));",
       "StoreVector(1.5, 4, 0), Call1(g, 0, 0), StoreReal(1, t1, 0), StoreVector(2.5, 4, 0), "
       "Call1(h, 0, 0), StoreVector(t1, 4, 0), StoreVector(1, 7, 0), Call2(rf, 0, 0)"},
      // A waiting result that is the right operand of a pending operation.
      {"rf(a + g(0.5), h(b));",
       "StoreVector(0.5, 4, 0), Call1(g, 0, 0), StoreReal(1, t1, 0), StoreVector(b, 4, 0), "
       "Call1(h, 0, 0), AddReal(a, t1, 4), StoreVector(1, 7, 0), Call2(rf, 0, 0)"},
      // After "+", the sum a + rf(..) is emitted with the result still read from the return
      // slot, and it stays the waiting operand: g's call first saves slot 1 once more, into a
      // temporary that nothing reads.
      {"x = a + rf(1.5) - g(2.5);",
       "StoreVector(1.5, 4, 0), Call1(rf, 0, 0), AddReal(a, 1, t1), StoreReal(1, t2, 0), "
       "StoreVector(2.5, 4, 0), Call1(g, 0, 0), SubReal(t1, 1, x)"},
      // The waiting result of an assignment is the value stored, of the target's type.
      {"rf(x = g(1.5), h(2.5));",
       "StoreVector(1.5, 4, 0), Call1(g, 0, 0), StoreReal(1, x, 0), StoreReal(1, t1, 0), "
       "StoreVector(2.5, 4, 0), Call1(h, 0, 0), StoreVector(t1, 4, 0), StoreVector(1, 7, 0), "
       "Call2(rf, 0, 0)"},
      // A waiting Object read through a field is saved before the right side's call.
      {"of().f = g(1.5);",
       "Call0(of, 0, 0), StoreReal(1, t1, 0), StoreVector(1.5, 4, 0), Call1(g, 0, 0), "
       "FieldAddress(t1, f, t2), StoreFieldReal(1, t2, 0)"},
      // A bare field name passes the field.
      {"rf(f);", "StoreVector(f, 4, 0), Call1(rf, 0, 0)"},
      {"rf(a, f, fv);",
       "StoreVector(a, 4, 0), StoreVector(f, 7, 0), StoreVector(fv, 10, 0), Call3(rf, 0, 0)"},
      {"rf(1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5);",
       "StoreVector(1.5, 4, 0), StoreVector(2.5, 7, 0), StoreVector(3.5, 10, 0), "
       "StoreVector(4.5, 13, 0), StoreVector(5.5, 16, 0), StoreVector(6.5, 19, 0), "
       "StoreVector(7.5, 22, 0), StoreVector(8.5, 25, 0), Call8(rf, 0, 0)"},
      // Each statement starts with no waiting result.
      {"x = rf(1.5); y = g(2.5);",
       "StoreVector(1.5, 4, 0), Call1(rf, 0, 0), StoreReal(1, x, 0), StoreVector(2.5, 4, 0), "
       "Call1(g, 0, 0), StoreReal(1, y, 0)"},
      {"x = rf;", "StoreReal(rf, x, 0)"},
  });
}

// A Vector that waits in the return slots is saved whole (three slots) before another
// call, also when the operation waiting on it gives a Real.
TEST(ExpressionCompilerTest, AWaitingVectorResultIsSavedWhole) {
  // A waiting Vector is saved with StoreVector into a temporary that spans three slots. "!vf()"
  // shows that the save happens even though Not gives a Real.
  ExpectStatements({
      {"rf(v * vf(), g(0.5));",
       "Call0(vf, 0, 0), StoreVector(1, t1, 0), StoreVector(0.5, 4, 0), Call1(g, 0, 0), "
       "MulVector(v, t1, 4), StoreVector(1, 7, 0), Call2(rf, 0, 0)"},
      {"rf(vf() * v, g(0.5));",
       "Call0(vf, 0, 0), StoreVector(1, t1, 0), StoreVector(0.5, 4, 0), Call1(g, 0, 0), "
       "MulVector(t1, v, 4), StoreVector(1, 7, 0), Call2(rf, 0, 0)"},
      {"rf(vf() == w, g(0.5));",
       "Call0(vf, 0, 0), StoreVector(1, t1, 0), StoreVector(0.5, 4, 0), Call1(g, 0, 0), "
       "EqVector(t1, w, 4), StoreVector(1, 7, 0), Call2(rf, 0, 0)"},
      {"rf(!vf(), g(0.5));",
       "Call0(vf, 0, 0), StoreVector(1, t1, 0), StoreVector(0.5, 4, 0), Call1(g, 0, 0), "
       "NotReal(t1, 0, 4), StoreVector(1, 7, 0), Call2(rf, 0, 0)"},
      {"v = vf() + vf();",
       "Call0(vf, 0, 0), StoreVector(1, t1, 0), Call0(vf, 0, 0), "
       "AddVector(t1, 1, v)"},
  });

  // The temporary takes three slots: the constant made right after it comes three slots on.
  CompiledSnippet snippet = CompileSnippet("rf(v * vf(), g(0.5));");
  // The checks below read the raw records of the function named "test" in the image.
  ASSERT_TRUE(snippet.Succeeded()) << snippet.run.output;
  const auto& statements = snippet.image.statements;
  // The second statement is the save StoreVector(1, t1, 0); its b operand is t1's slot.
  const image::StatementRecord& save =
      statements.at(static_cast<size_t>(snippet.Function("test").firstStatement) + 1);
  // The third statement stores the constant 0.5 into slot 4; its a operand is the constant's slot.
  const image::StatementRecord& argument =
      statements.at(static_cast<size_t>(snippet.Function("test").firstStatement) + 2);
  // The constant created next lies three slots after t1, so the saved Vector covers all three.
  EXPECT_EQ(argument.a, save.b + 3);
}

// Equal literals share one slot (the same a operand), but each use writes its own immediate
// record: two for 7, two for "hi", one for the Vector.
TEST(ExpressionCompilerTest, EveryUseOfALiteralWritesAnImmediateRecord) {
  CompiledSnippet snippet = CompileSnippet("x = 7; y = 7; t = \"hi\"; s = \"hi\"; v = [1 2 3];");
  ASSERT_TRUE(snippet.Succeeded()) << snippet.run.output;
  EXPECT_EQ(snippet.Render(),
            "StoreReal(7, x, 0), StoreReal(7, y, 0), StoreString(\"hi\", t, 0), "
            "StoreString(\"hi\", s, 0), StoreVector([1 2 3], v, 0)");
  const auto& statements = snippet.image.statements;
  size_t first = static_cast<size_t>(snippet.Function("test").firstStatement);
  // The a operand of each store is the slot of its literal.
  const uint16_t seven = statements[first].a;
  const uint16_t hi = statements[first + 2].a;
  const uint16_t vector = statements[first + 4].a;
  EXPECT_EQ(statements[first + 1].a, seven);
  EXPECT_EQ(statements[first + 3].a, hi);
  EXPECT_FLOAT_EQ(snippet.image.Real(seven), 7.0f);
  // A String literal's slot holds an offset into the text block, not the text itself.
  EXPECT_EQ(snippet.image.Text(snippet.image.Int(hi)), "hi");

  // Counts global records that match the slot and type code, carry the immediate name offset and
  // have no flags.
  auto immediates = [&](uint16_t slot, image::ValueType type) {
    int count = 0;
    for (const image::DefRecord& record : snippet.image.globalDefs)
      if (record.slot == slot && record.nameOffset == image::kImmediateOffset &&
          record.type == image::Code(type) && record.flags == 0)
        ++count;
    return count;
  };
  EXPECT_EQ(immediates(seven, image::ValueType::Real), 2);
  EXPECT_EQ(immediates(hi, image::ValueType::String), 2);
  EXPECT_EQ(immediates(vector, image::ValueType::Vector), 1);
}

// Each triple is a snippet, the expected message and the text read when the error is reported. "x
// = s + t;" stops after "+" because a non-Vector left side of + is checked before the right side
// is read. "x = a + s;" stops only after the whole statement, once the right side is known. Nine
// arguments exceed the eight that CallsFillTheArgumentAreaAndSaveWaitingResults compiles, and a
// bare field cannot be an operand ("rf(f + 1)").
TEST(ExpressionCompilerTest, ErrorsAndTheirPlaces) {
  const std::string wrongType = "Opérande de type incorrect";
  const std::string expression = "Erreur dans l'expression";
  ExpectSnippetErrors({
      // "+" and "-" check a non-Vector left side before reading the right side.
      {"x = s + t;", wrongType, "x = s + "},
      {"x = s + -;", wrongType, "x = s + "},
      {"x = s - t;", wrongType, "x = s - "},
      {"x = a + s;", wrongType, "x = a + s; "},
      {"x = v + a;", wrongType, "x = v + a; "},
      {"v = v / 2;", wrongType, "v = v / 2; "},
      {"x = 2 / v;", wrongType, "x = 2 / v; "},
      {"x = 2 * s;", wrongType, "x = 2 * s; "},
      {"x = s * 2;", wrongType, "x = s * 2; "},
      {"v = s * v;", wrongType, "v = s * v; "},
      {"x = s < t;", wrongType, "x = s < "},
      {"x = a < s;", wrongType, "x = a < s; "},
      {"x = s == a;", wrongType, "x = s == a; "},
      // Across levels: the operator whose operands do not fit reports, where it always does.
      {"x = a < s + t;", wrongType, "x = a < s + "},
      {"x = a + s < b;", wrongType, "x = a + s < "},
      {"x = s == t + a;", wrongType, "x = s == t + "},
      {"x = a && s * 2;", wrongType, "x = a && s * 2; "},
      {"x = a || b < s;", wrongType, "x = a || b < s; "},
      {"x = a * b < s && c;", wrongType, "x = a * b < s && "},
      {"x = !o.f;", "Le \".\" doit suivre une expression de type Object", "x = !o."},
      {"x = a.f;", "Le \".\" doit suivre une expression de type Object", "x = a."},
      {"x = -y;", expression, "x = -"},
      {"x = !!y;", expression, "x = !!"},
      {"x = f;", expression, "x = f"},
      {"x = nothere + 1;", expression, "x = nothere "},
      {"x = ;", expression, "x = ; "},
      {"a + b = c;", "Ne peut affecter une valeur à une expression", "a + b = "},
      {"(x + 1) = 2;", "Ne peut affecter une valeur à une expression", "(x + 1) = "},
      {"rf(a) = 2;", "Ne peut affecter une valeur à une expression", "rf(a) = "},
      {"x = (a + b;", "Symbole inattendu", "x = (a + b; "},
      {"rf(f + 1);", "Symbole inattendu", "rf(f + "},
      {"rf(1, 2, 3, 4, 5, 6, 7, 8, 9);", "Trop d'arguments", "rf(1, 2, 3, 4, 5, 6, 7, 8, 9"},
  });
}

}  // namespace
}  // namespace treva_test
