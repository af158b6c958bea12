#pragma once
// Conversion between the engine's generic value and RapidJSON's document model, and between both
// and JSON text (compact, RapidJSON's writer).
//
// Value → JSON: nothing → null; byte, int, unsigned → integers; float → number (widened to
// double); double → number; a float or double that is not finite → null (JSON has no such
// number); bool; text → string cut at its first zero byte; vector → array; map from text → object
// in the map's iteration order; map from int → null.
// JSON → Value, in this order: null → nothing; array → vector; object → map (a repeated name:
// the first wins); an integer that fits int → int, one that fits only unsigned → unsigned; a
// number with a fraction or exponent → float when it rounds to a finite float (every float
// written reads back as itself), else nothing; any other integer (outside 32 bits, however large)
// → nothing; bool; string → text up to its first zero byte. So a double comes back as the nearest
// float and a 64-bit integer as nothing: store those as text. Arrays and objects nested deeper
// than MAX_JSON_DEPTH convert to nothing.
//
// Text that does not parse, or whose root is not of the asked kind, reads as an empty map
// (vector). Pure functions; any thread.

#include "engine/base/Value.h"

#include <rapidjson/fwd.h>

#include <string>

namespace SDKOrv
{

using JSONAllocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;

// The conversion to the generic value recurses once per level of nesting: a few hundred kilobytes
// of "[" would overflow the stack. No value the catalogue stores comes near.
constexpr int MAX_JSON_DEPTH = 64;

// Parses `text` into `document` without recursion, so nesting of any depth parses; false, with the
// document holding a parse error, when it does not parse. An integer outside 64 bits becomes null
// (RapidJSON alone would make it a double). Every JSON text from outside is read through this.
bool parseJSONText(rapidjson::Document& document, const std::string& text);

// Adds `value`, converted, to `target`: as the member `name` when `target` is an object, as the
// last element when it is an array (`name` is then unused); any other target is left unchanged.
void addValueToJSON(const std::string& name, const engine::Value& value, rapidjson::Value& target,
                    JSONAllocator& allocator);
// Compact JSON text of an object holding every entry (an empty map gives "{}").
std::string getStringFromValueMap(const engine::ValueMap& map);
// Compact JSON text of an array holding every element (an empty vector gives "[]").
std::string getStringFromValueVector(const engine::ValueVector& vector);
// The generic value of `json` (the allocator is not needed for reading and may be any).
engine::Value getValueFromJSON(const rapidjson::Value& json, JSONAllocator& allocator);
// The map of the text's root object; empty when the text does not parse or its root is no object.
engine::ValueMap getValueMapFromString(const std::string& text);
// The vector of the text's root array; empty when the text does not parse or its root is no array.
engine::ValueVector getValueVectorFromString(const std::string& text);

} // namespace SDKOrv
