// The tree is built from nlohmann-json's event (SAX) parser, which does all
// the reading; only the shape of the tree and the nesting limit are ours.
#include "json.h"

#include <nlohmann/json.hpp>

namespace {

constexpr size_t kMaxDepth = 64;

class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit TreeBuilder(JsonValue* pRoot) : pRoot_(pRoot) {}
  std::string sError;

  bool null() override { return Put(JsonValue::kNull) != nullptr; }
  bool boolean(bool b) override { return Number(JsonValue::kBool, b); }
  bool number_integer(number_integer_t n) override { return Number(JsonValue::kNumber, double(n)); }
  bool number_unsigned(number_unsigned_t n) override { return Number(JsonValue::kNumber, double(n)); }
  bool number_float(number_float_t f, const string_t&) override { return Number(JsonValue::kNumber, f); }
  bool string(string_t& s) override {
    JsonValue* v = Put(JsonValue::kString);
    v->sText = std::move(s);
    return true;
  }
  bool binary(binary_t&) override { return Fail("binary value"); }
  bool start_object(std::size_t) override { return Open(JsonValue::kObject); }
  bool key(string_t& s) override {
    sKey_ = std::move(s);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(JsonValue::kArray); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return Fail(e.what());
  }

 private:
  JsonValue* pRoot_;
  std::vector<JsonValue*> Open_;  // the arrays and objects being filled, innermost last
  std::string sKey_;              // the name of the next member of an object

  // The next value: the root, or a new item of the innermost array or object.
  // Items are only added to the innermost container, so the pointers held in
  // Open_ stay valid while their vectors grow.
  JsonValue* Put(JsonValue::Kind nKind) {
    JsonValue* v = pRoot_;
    if (!Open_.empty()) {
      JsonValue* c = Open_.back();
      if (c->nKind == JsonValue::kObject) c->Keys.push_back(std::move(sKey_));
      v = &c->Items.emplace_back();
    }
    v->nKind = nKind;
    return v;
  }
  bool Number(JsonValue::Kind nKind, double f) {
    Put(nKind)->fNumber = f;
    return true;
  }
  bool Open(JsonValue::Kind nKind) {
    if (Open_.size() >= kMaxDepth) return Fail("nested too deeply");
    Open_.push_back(Put(nKind));
    return true;
  }
  bool Close() {
    Open_.pop_back();
    return true;
  }
  bool Fail(const std::string& sWhat) {
    if (sError.empty()) sError = sWhat;
    return false;
  }
};

}  // namespace

bool JsonParse(std::string_view sText, JsonValue* pOut, std::string* psError) {
  *pOut = JsonValue{};
  TreeBuilder Builder(pOut);
  const bool bOk = nlohmann::json::sax_parse(sText.begin(), sText.end(), &Builder);
  if (!bOk) {
    *pOut = JsonValue{};
    if (psError) *psError = Builder.sError.empty() ? "unreadable JSON" : Builder.sError;
  }
  return bOk;
}
