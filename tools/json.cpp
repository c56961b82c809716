#include "json.h"

#include <cstdlib>

namespace {

constexpr int kMaxDepth = 64;

struct Parser {
  std::string_view s;
  size_t i = 0;
  std::string err;

  void Blank() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) i++;
  }
  bool Fail(const char* what) {
    if (err.empty()) err = std::string(what) + " at offset " + std::to_string(i);
    return false;
  }
  bool Word(std::string_view w) {
    if (s.substr(i, w.size()) != w) return Fail("bad literal");
    i += w.size();
    return true;
  }
  bool String(std::string* out) {
    i++;  // opening quote
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (i >= s.size()) return Fail("unterminated escape");
      char e = s[i++];
      switch (e) {
        case 'n': out->push_back('\n'); break;
        case 't': out->push_back('\t'); break;
        case 'r': out->push_back('\r'); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'u': {
          if (i + 4 > s.size()) return Fail("short \\u escape");
          unsigned v = unsigned(std::strtoul(std::string(s.substr(i, 4)).c_str(), nullptr, 16));
          i += 4;
          out->push_back(v < 0x80 ? char(v) : '?');  // the tools only need ASCII
          break;
        }
        default: out->push_back(e); break;
      }
    }
    if (i >= s.size()) return Fail("unterminated string");
    i++;
    return true;
  }
  bool Number(JsonValue* v) {
    size_t start = i;
    while (i < s.size() && (std::string_view("+-0123456789.eE").find(s[i]) != std::string_view::npos)) i++;
    if (start == i) return Fail("unexpected character");
    std::string t(s.substr(start, i - start));
    char* end = nullptr;
    v->fNumber = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return Fail("bad number");
    v->nKind = JsonValue::kNumber;
    return true;
  }
  bool Value(JsonValue* v, int depth) {
    if (depth > kMaxDepth) return Fail("nested too deeply");
    Blank();
    if (i >= s.size()) return Fail("unexpected end");
    char c = s[i];
    if (c == '{') {
      v->nKind = JsonValue::kObject;
      i++;
      Blank();
      if (i < s.size() && s[i] == '}') return ++i, true;
      for (;;) {
        Blank();
        if (i >= s.size() || s[i] != '"') return Fail("expected a key");
        std::string key;
        if (!String(&key)) return false;
        Blank();
        if (i >= s.size() || s[i] != ':') return Fail("expected ':'");
        i++;
        v->Keys.push_back(std::move(key));
        v->Items.emplace_back();
        if (!Value(&v->Items.back(), depth + 1)) return false;
        Blank();
        if (i < s.size() && s[i] == ',') { i++; continue; }
        if (i < s.size() && s[i] == '}') return ++i, true;
        return Fail("expected ',' or '}'");
      }
    }
    if (c == '[') {
      v->nKind = JsonValue::kArray;
      i++;
      Blank();
      if (i < s.size() && s[i] == ']') return ++i, true;
      for (;;) {
        v->Items.emplace_back();
        if (!Value(&v->Items.back(), depth + 1)) return false;
        Blank();
        if (i < s.size() && s[i] == ',') { i++; continue; }
        if (i < s.size() && s[i] == ']') return ++i, true;
        return Fail("expected ',' or ']'");
      }
    }
    if (c == '"') {
      v->nKind = JsonValue::kString;
      return String(&v->sText);
    }
    if (c == 'n') return Word("null");
    if (c == 't' || c == 'f') {
      v->nKind = JsonValue::kBool;
      v->fNumber = c == 't';
      return Word(c == 't' ? "true" : "false");
    }
    return Number(v);
  }
};

}  // namespace

bool JsonParse(std::string_view sText, JsonValue* pOut, std::string* psError) {
  Parser p{sText, 0, {}};
  *pOut = JsonValue{};
  bool ok = p.Value(pOut, 0);
  if (ok) {
    p.Blank();
    if (p.i != sText.size()) ok = p.Fail("trailing characters");
  }
  if (!ok) {
    *pOut = JsonValue{};
    if (psError) *psError = p.err;
  }
  return ok;
}
