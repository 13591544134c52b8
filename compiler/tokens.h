// Token codes of the source language and the lexer's current token.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "image/value_type.h"

namespace treva {

class Symbol;

enum class TokenCode : uint8_t {
  TokNone = 0,
  TokType = 1,
  TokNewName = 2,
  TokVariable = 3,
  TokField = 4,
  TokFunction = 5,
  TokColon = 6,
  TokSemicolon = 7,
  TokDot = 8,
  TokAssign = 9,
  TokSharp = 10,
  TokComma = 11,
  TokPlus = 12,
  TokMinus = 13,
  TokStar = 14,
  TokSlash = 15,
  TokAmp = 16,
  TokBar = 17,
  TokNot = 18,
  TokOrOr = 19,
  TokAndAnd = 20,
  TokEq = 21,
  TokNe = 22,
  TokLt = 23,
  TokGt = 24,
  TokLe = 25,
  TokGe = 26,
  TokLBrace = 27,
  TokRBrace = 28,
  TokLParen = 29,
  TokRParen = 30,
  TokVar = 31,
  TokFunctionKw = 32,
  TokIf = 33,
  TokElse = 34,
  TokWhile = 35,
  TokDo = 36,
  TokExit = 37,
  TokReturn = 38,
  TokCodesys = 39,
  TokObjdata = 40,
  TokSystem = 41,
  TokExternal = 42,
  TokReal = 43,
  TokString = 44,
  TokVector = 45,
  TokEnd = 46,
};

// True for the four codes that stand for a name (TokNewName .. TokFunction).
inline constexpr bool IsNameToken(TokenCode code) {
  return code >= TokenCode::TokNewName && code <= TokenCode::TokFunction;
}

// The tokens that start a top-level declaration: a group of variables or fields, or a
// function definition.
inline constexpr bool StartsDeclaration(TokenCode code) {
  return code == TokenCode::TokVar || code == TokenCode::TokObjdata || code == TokenCode::TokType;
}

// A top-level VAR or OBJDATA keyword directly followed by one of these opens an empty
// group, which declares nothing.
inline constexpr bool EndsEmptyTopLevelGroup(TokenCode code) {
  return StartsDeclaration(code) || code == TokenCode::TokFunctionKw || code == TokenCode::TokEnd;
}

// The current token: its code, the spelling of an identifier or the contents of a
// string literal, and its value. The text is a view: a name's points into the kept source
// text, which lives as long as the lexer; a string literal's into the lexer's buffer, which
// the next string literal overwrites.
struct Token {
  TokenCode code = TokenCode::TokNone;
  std::string_view text;
  float real = 0.0f;                               // TokReal
  std::array<float, 3> vector{};                   // TokVector: x, y, z
  image::ValueType type = image::ValueType::Void;  // TokType
  Symbol* symbol = nullptr;                        // TokVariable, TokField, TokFunction
};

}  // namespace treva
