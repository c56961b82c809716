// json.h - JSON for the tools: a document read by nlohmann-json into a small
// tree of numbers, strings, null, true/false, arrays and objects. Nesting is
// limited; errors give a null tree and nlohmann-json's message.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } nKind = kNull;
  double fNumber = 0;
  std::string sText;
  std::vector<JsonValue> Items;   // array elements, or the values of an object's members
  std::vector<std::string> Keys;  // an object's member names, in order, one per item

  const JsonValue* Find(std::string_view sKey) const {
    for (size_t i = 0; i < Keys.size(); i++)
      if (Keys[i] == sKey) return &Items[i];
    return nullptr;
  }
  long long Int() const { return static_cast<long long>(fNumber); }
};

// Parses all of sText; on failure returns false and sets *psError.
bool JsonParse(std::string_view sText, JsonValue* pOut, std::string* psError);
