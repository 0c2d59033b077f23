// The compiler checks the text against a flat grammar and emits the tokens
// in source order; precedence is the evaluator's business. Every nesting
// level emits a token before it recurses, so the stream's capacity bounds
// the recursion.
#include "formula/formula_compiler.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "formula/formula_args.h"
#include "formula/formula_lexer.h"
#include "formula/formula_loader.h"
#include "platform/os/message_ids.h"
#include "platform/os/text.h"

namespace {

struct Compiler {
  FormulaView v;
  const char* src;
  int pos;              // next source character for the lexer
  FormulaLexToken tok;  // the current token
  uint8_t* out;
  int length;
  int capacity;
  Code error;
  FormulaLexToken bad;  // the offending token of `error`
};

bool Fail(Compiler* c, Code code, const FormulaLexToken& at) {
  if (c->error == kDone) {
    c->error = code;
    c->bad = at;
  }
  return false;
}

bool Advance(Compiler* c) {
  Code code = FormulaLex(c->src, &c->pos, &c->tok);
  if (code != kDone) return Fail(c, code, c->tok);
  if ((c->tok.kind == kLexName || c->tok.kind == kLexBraced || c->tok.kind == kLexNumber) &&
      c->tok.length > kFormulaMaxNameLength)
    return Fail(c, kMsgFormulaInvalid, c->tok);
  return true;
}

bool Emit(Compiler* c, const void* bytes, int n) {
  if (c->length + n > c->capacity) return Fail(c, kMsgFormulaTooComplex, c->tok);
  std::memcpy(c->out + c->length, bytes, n);
  c->length += n;
  return true;
}
bool Emit(Compiler* c, uint8_t token) { return Emit(c, &token, 1); }

// Integers take the shortest of the three forms.
int EncodeUnsigned(uint32_t value, uint8_t (&out)[5]) {
  int n = value < 256 ? 1 : value < 65536 ? 2 : 4;
  out[0] = n == 1 ? kTokInt8 : n == 2 ? kTokInt16 : kTokInt32;
  std::memcpy(out + 1, &value, n);
  return 1 + n;
}

bool EmitNumber(Compiler* c) {
  uint8_t bytes[5];
  int n = FormulaNumberEncode(c->tok.text, std::strlen(c->tok.text), bytes);
  if (n == 0) return Fail(c, kMsgNumberTooBig, c->tok);
  return Emit(c, bytes, n);
}

void RaiseVarCount(Compiler* c, int n) {
  if (n > FormulaViewVarCount(c->v)) FormulaViewSetVarCount(c->v, n);
}

bool EmitVariable(Compiler* c, int n) {
  RaiseVarCount(c, n);
  return Emit(c, static_cast<uint8_t>(kTokFirstVariable - 1 + n));
}

// "$n": creates entry n (and every empty entry before it) with its
// positional name unless it exists; refers to variable n either way.
bool Positional(Compiler* c) {
  const int n = c->tok.position;
  if (!FormulaViewVarExists(c->v, n)) {
    if (FormulaViewFlags(c->v) & kFormulaVarsFixed) {
      FormulaArgSet(0, c->tok.text);
      return Fail(c, kMsgNoSuchVariable, c->tok);
    }
    for (int i = 1; i <= n; ++i) {
      if (FormulaViewVarExists(c->v, i)) continue;
      char name[4] = {'$', static_cast<char>('0' + i), '\0', '\0'};
      FormulaViewSetVarName(c->v, i, name);
    }
  }
  return EmitVariable(c, n);
}

// A name: the variable of that name (any case), else a new one in the first
// empty entry.
bool NamedVariable(Compiler* c) {
  const char* name = c->tok.text;
  int empty = 0;
  for (int n = 1; n <= kFormulaVariables; ++n) {
    char have[kFormulaNameSize];
    FormulaViewVarName(c->v, n, have);
    if (have[0] == '\0') {
      if (!empty) empty = n;
    } else if (TextCompareNoCase(have, name) == 0) {
      return EmitVariable(c, n);
    }
  }
  if (FormulaViewFlags(c->v) & kFormulaVarsFixed) return Fail(c, kMsgNoSuchVariable, c->tok);
  if (!empty) return Fail(c, kMsgTooManyVariables, c->tok);
  FormulaViewSetVarName(c->v, empty, name);
  return EmitVariable(c, empty);
}

// The 1-based position of `name` in the called-formula list, adding it when
// no entry matches (any case). 0 when the list has no room.
int CalledPosition(const FormulaView& v, const char* name) {
  char* list = FormulaViewCalled(v);
  int at = 0;
  int position = 1;
  while (at < v.calledSize && list[at] != '\0') {
    int len = static_cast<int>(TextFieldLength(list + at, v.calledSize - at));
    char entry[kFormulaNameSize];
    TextCopyN(entry, sizeof entry, list + at, len);
    if (TextCompareNoCase(entry, name) == 0) return position;
    at += len + 1;
    ++position;
  }
  int len = static_cast<int>(std::strlen(name));
  if (at + len + 2 > v.calledSize) return 0;  // the name, its NUL and the final empty name
  std::memcpy(list + at, name, len);
  list[at + len] = '\0';
  list[at + len + 1] = '\0';
  return position;
}

bool Expression(Compiler* c);

// arguments -> expression {"," expression} ")"
bool Arguments(Compiler* c, const FormulaLexToken& open) {
  while (true) {
    if (!Expression(c)) return false;
    if (c->tok.kind == kLexComma) {
      if (!Emit(c, kTokComma) || !Advance(c)) return false;
    } else if (c->tok.kind == kLexClose) {
      return Emit(c, kTokClose) && Advance(c);
    } else if (c->tok.kind == kLexEnd) {
      return Fail(c, kMsgMissingParen, open);
    } else {
      return Fail(c, kMsgFormulaInvalid, c->tok);
    }
  }
}

// call -> name "(" arguments
// A built-in function emits its token and kTokFuncParen; a formula call
// emits kTokCall, the callee's list position, its code and kTokCallParen.
bool Call(Compiler* c) {
  const FormulaLexToken name = c->tok;
  int function = -1;
  if (name.kind == kLexName) {
    for (int i = 0; i < kFormulaFunctionCount; ++i) {
      if (TextCompareNoCase(name.text, kFormulaFunctionNames[i]) == 0) function = i;
    }
  }
  if (function >= 0) {
    if (!Emit(c, static_cast<uint8_t>(kTokFirstFunction + function)) || !Emit(c, kTokFuncParen)) return false;
  } else {
    int position = CalledPosition(c->v, name.text);
    if (position == 0) return Fail(c, kMsgCalledNamesFull, name);
    int32_t code = 0;
    if (FormulaFindByName(name.text, &code) != kDone) code = 0;
    uint8_t bytes[12];
    int n = 0;
    bytes[n++] = kTokCall;
    if (position < 256) {
      bytes[n++] = kTokIndex8;
      bytes[n++] = static_cast<uint8_t>(position);
    } else {
      bytes[n++] = kTokIndex16;
      uint16_t p16 = static_cast<uint16_t>(position);
      std::memcpy(bytes + n, &p16, 2);
      n += 2;
    }
    bytes[n++] = kTokInt32;
    std::memcpy(bytes + n, &code, 4);
    n += 4;
    bytes[n++] = kTokCallParen;
    if (!Emit(c, bytes, n)) return false;
  }
  if (!Advance(c)) return false;  // the "(" that made this a call
  const FormulaLexToken open = c->tok;
  return Advance(c) && Arguments(c, open);
}

// primary -> call | name | PI | positional | number ["[" unit "]"]
bool Primary(Compiler* c) {
  switch (c->tok.kind) {
    case kLexName:
      if (c->tok.callFollows) return Call(c);
      if (TextCompareNoCase(c->tok.text, "PI") == 0) return Emit(c, kTokPi) && Advance(c);
      return NamedVariable(c) && Advance(c);
    case kLexBraced:
      if (c->tok.callFollows) return Call(c);
      return NamedVariable(c) && Advance(c);
    case kLexPositional:
      return Positional(c) && Advance(c);
    case kLexNumber:
      if (!EmitNumber(c) || !Advance(c)) return false;
      if (c->tok.kind == kLexUnit) {
        UnitCode unit = UnitCodeFromName(c->tok.text);
        if (unit == kNoUnit) {
          FormulaArgSet(0, c->tok.text);
          return Fail(c, kMsgNoSuchUnit, c->tok);
        }
        uint8_t bytes[3] = {kTokUnit, kTokInt8, unit};
        return Emit(c, bytes, 3) && Advance(c);
      }
      return true;
    default:
      return Fail(c, kMsgFormulaInvalid, c->tok);
  }
}

bool IsBinary(const FormulaLexToken& t) { return t.kind == kLexOperator && t.op != kTokBang && t.op != kTokNot; }
bool IsPrefix(const FormulaLexToken& t) {
  return t.kind == kLexOperator && (t.op == kTokSub || t.op == kTokBang || t.op == kTokNot);
}

// expression -> "(" expression ")" [tail]
//             | prefix expression             prefix: "-" (negation), "!", Not
//             | primary [tail]
// tail       -> binary expression             binary: every operator but "!" and Not
// Written as a loop over operands joined by binary operators.
bool Expression(Compiler* c) {
  while (true) {
    while (IsPrefix(c->tok)) {
      uint8_t op = c->tok.op == kTokSub ? kTokNeg : c->tok.op;
      if (!Emit(c, op) || !Advance(c)) return false;
    }
    if (c->tok.kind == kLexOpen) {
      const FormulaLexToken open = c->tok;
      if (!Emit(c, kTokParen) || !Advance(c) || !Expression(c)) return false;
      if (c->tok.kind == kLexEnd) return Fail(c, kMsgMissingParen, open);
      if (c->tok.kind != kLexClose) return Fail(c, kMsgFormulaInvalid, c->tok);
      if (!Emit(c, kTokClose) || !Advance(c)) return false;
    } else if (!Primary(c)) {
      return false;
    }
    if (!IsBinary(c->tok)) return true;
    if (!Emit(c, c->tok.op) || !Advance(c)) return false;
  }
}

// The stored form of a text that failed: version, marker, "ERROR: " and the
// text with its NUL, cut to the capacity. False when it was cut.
bool EmitErrorForm(const FormulaView& v, const char* text) {
  uint8_t* s = FormulaViewStream(v);
  const int capacity = v.streamSize;
  s[0] = kTokVersion;
  s[1] = kTokVersion;
  int n = 2;
  bool whole = true;
  for (const char* part : {static_cast<const char*>(kFormulaErrorPrefix), text}) {
    for (const char* p = part; *p; ++p) {
      if (n >= capacity - 1) {
        whole = false;
        break;
      }
      s[n++] = static_cast<uint8_t>(*p);
    }
  }
  s[n++] = '\0';
  FormulaViewSetStreamLength(v, n);
  return whole;
}

}  // namespace

int FormulaNumberEncode(const char* text, size_t length, uint8_t (&out)[5]) {
  const char* end = text + length;
  bool integer = std::find_if(text, end, [](char ch) { return ch == '.' || ch == 'e' || ch == 'E'; }) == end;
  if (integer) {
    uint64_t value = 0;
    auto [p, ec] = std::from_chars(text, end, value);
    if (ec == std::errc() && p == end && value <= 0xFFFFFFFFu) return EncodeUnsigned(static_cast<uint32_t>(value), out);
  }
  double d = 0;
  auto [p, ec] = std::from_chars(text, end, d);
  if (ec == std::errc::result_out_of_range) return 0;  // too big, or too small to be zero
  if (ec != std::errc() || !(d <= FLT_MAX) || (d != 0 && d < FLT_MIN)) return 0;
  float f = static_cast<float>(d);
  if (f < 2147483648.0f && f == std::trunc(f)) return EncodeUnsigned(static_cast<uint32_t>(f), out);
  out[0] = kTokReal;
  std::memcpy(out + 1, &f, 4);
  return 5;
}

Code FormulaCompile(const FormulaView& v, const char* text, FormulaErrorRange* range) {
  FormulaArgsClear();
  if (!text) text = "";
  Compiler c{};
  c.v = v;
  c.src = text;
  c.out = FormulaViewStream(v);
  c.capacity = v.streamSize;
  std::memset(FormulaViewCalled(v), 0, v.calledSize);
  FormulaViewSetStreamLength(v, 0);

  bool ok = Advance(&c);
  if (ok && c.tok.kind == kLexEnd) {
    if (range) *range = {c.tok.start, c.tok.end};
    return kMsgFormulaEmpty;
  }
  ok = ok && Emit(&c, kTokVersion) && Emit(&c, kTokStart) && Expression(&c);
  if (ok && c.tok.kind != kLexEnd) ok = Fail(&c, kMsgFormulaInvalid, c.tok);
  ok = ok && Emit(&c, kTokEnd);
  if (ok) {
    FormulaViewSetStreamLength(v, c.length);
    if (range) *range = {0, 0};
    return kDone;
  }

  if (FormulaArgIsEmpty(0)) FormulaArgSet(0, c.bad.text);
  if (range) *range = {c.bad.start, c.bad.end};
  std::memset(FormulaViewCalled(v), 0, v.calledSize);
  // A text too long for the error form is cut; the result stays the message
  // of the fault itself, which is what the user has to mend.
  EmitErrorForm(v, text);
  return c.error;
}
