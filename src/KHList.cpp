// Queries over lists of records with loose comparisons (a number equals its decimal text).
#include <algorithm>
#include <cmath>

#include "KH.h"
#include "plat/Ecma.h"

using plat::Value;

namespace {

// The text a value takes where the script language turns it into text.
std::string AsText(const Value& v) {
  // Lists and records fall to the default and become empty text, which FilterArray then treats as
  // having no tags.
  switch (v.kind()) {
    case Value::Kind::Text: return v.text();
    case Value::Kind::Number: return plat::Ecma::NumberToString(v.number());
    case Value::Kind::Bool: return v.boolean() ? "true" : "false";
    case Value::Kind::Null: return "null";
    case Value::Kind::Absent: return "undefined";
    default: return "";
  }
}

std::string Lower(std::string s) {
  // The text is lowered byte by byte. The lambda takes an unsigned char because tolower is
  // undefined for the negative values a plain char may hold.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The attribute of an item, or the item itself when attr is empty.
Value Pick(const Value& item, const std::string& attr) {
  return attr.empty() ? item : item.get(attr);
}

const std::vector<Value>& Items(const Value& list) {
  // The function returns a reference, so the empty vector standing in for a value that is no list
  // must outlive the call.
  static const std::vector<Value> kNone;
  return list.isList() ? list.list()->items : kNone;
}

// Each condition is a pair: an attribute name and a list of allowed values. All conditions must
// hold, and one matching value satisfies a condition. With no conditions every item passes, so
// ArrayDeleteWhere would then empty the list.
bool MeetsAll(const Value& item, const Value& conditions) {
  for (const Value& c : Items(conditions)) {
    Value v = item.get(c.at(0).textOr(AsText(c.at(0))));
    bool any = false;
    for (const Value& allowed : Items(c.at(1))) {
      if (KH::LooseEquals(v, allowed)) {
        any = true;
        break;
      }
    }
    // A condition whose allowed values are empty, or not a list, can match nothing and so rejects
    // the item.
    if (!any) return false;
  }
  return true;
}

}  // namespace

bool KH::LooseEquals(const Value& a, const Value& b) {
  if (a.isNone() && b.isNone()) return true;
  // A none value equals only another none value and never reaches the number conversion, so null
  // does not equal 0 or empty text.
  if (a.isNone() || b.isNone()) return false;
  if (a.kind() == b.kind()) {
    // NaN is unequal to itself here, so a search for NaN among numbers finds nothing.
    if (a.isNumber()) return a.number() == b.number();
    if (a.isText()) return a.text() == b.text();
    if (a.isBool()) return a.boolean() == b.boolean();
    return a.sameAs(b);
  }
  // Different kinds are compared as numbers: "5" equals 5 and "1" equals true, but "true" becomes
  // NaN and does not equal true.
  auto toNumber = [](const Value& v) -> double {
    if (v.isNumber()) return v.number();
    if (v.isBool()) return v.boolean() ? 1.0 : 0.0;
    if (v.isText()) return plat::Ecma::StringToNumber(v.text());
    return NAN;
  };
  bool scalar = (a.isNumber() || a.isText() || a.isBool()) && (b.isNumber() || b.isText() || b.isBool());
  // A list or record never equals a number, text or boolean; scalar is false before any conversion
  // is tried.
  return scalar && toNumber(a) == toNumber(b);
}

Value KH::ObjectToArray(const Value& record) {
  Value out = Value::NewList();
  Value copy = CopyObject(record);
  if (!copy.isRecord()) return out;
  // The keys are dropped and the values keep the order in which entries() yields them.
  for (const auto& [k, v] : copy.record()->entries()) out.push(v);
  return out;
}

Value KH::ArrayToObject(const Value& list, const std::string& att) {
  Value out = Value::NewRecord();
  Value copy = CopyObject(list);
  // Items are filed under the text of their att, so 5 and "5" share a key and the later item
  // replaces the earlier one.
  for (const Value& item : Items(copy)) out.set(AsText(item.get(att)), item);
  return out;
}

Value KH::CreateIndex(const Value& list, const std::string& attr) {
  Value out = Value::NewRecord();
  const auto& items = Items(list);
  // For a repeated value the last position wins: "a", "b", "a" gives a = 2 and b = 1, while
  // SearchArrayForId would return the first, 0.
  for (size_t i = 0; i < items.size(); ++i) out.set(AsText(Pick(items[i], attr)), static_cast<double>(i));
  return out;
}

Value KH::FilterArray(const Value& list, const Value& attrs, const Value& tags, bool idonly) {
  // Only empty text means no filter. A null tags value becomes the word "null" and is searched for
  // like any other.
  std::string tagText = AsText(tags);
  const auto& items = Items(list);
  Value out = Value::NewList();
  if (tagText.empty()) {
    // This path hands back the given list itself, while the others build a new one.
    if (!idonly) return list;
    for (size_t i = 0; i < items.size(); ++i) out.push(static_cast<double>(i));
    return out;
  }
  std::vector<std::string> pieces;
  size_t start = 0;
  std::string lowerTags = Lower(tagText);
  // Every single space splits, so doubled or trailing spaces yield empty pieces. These are found
  // in any text and leave the result unchanged.
  for (size_t sp; (sp = lowerTags.find(' ', start)) != std::string::npos; start = sp + 1) {
    pieces.push_back(lowerTags.substr(start, sp - start));
  }
  pieces.push_back(lowerTags.substr(start));
  for (size_t i = 0; i < items.size(); ++i) {
    std::string text;
    if (attrs.isList()) {
      // The space after each attribute keeps a piece from matching across the end of one and the
      // start of the next, as pieces hold no spaces themselves.
      for (const Value& a : Items(attrs)) text += AsText(items[i].get(AsText(a))) + " ";
    } else {
      text = AsText(items[i]);
    }
    text = Lower(text);
    // Each piece may occur anywhere and in any order, also inside a word: "an re" finds "Red
    // Banana".
    bool all = std::all_of(pieces.begin(), pieces.end(),
                           [&](const std::string& p) { return text.find(p) != std::string::npos; });
    if (all) out.push(idonly ? Value(static_cast<double>(i)) : items[i]);
  }
  return out;
}

int32_t KH::SearchArrayForId(const Value& list, const std::string& attr, const Value& tag) {
  const auto& items = Items(list);
  for (size_t i = 0; i < items.size(); ++i) {
    // The attribute becomes text before the comparison. The tag 5 still finds 5 or "5", but a null
    // tag finds nothing, even where the attribute is null.
    if (LooseEquals(Value(AsText(Pick(items[i], attr))), tag)) return static_cast<int32_t>(i);
  }
  return -1;
}

Value KH::SearchArrayForItem(const Value& list, const std::string& attr, const Value& tag) {
  int32_t i = SearchArrayForId(list, attr, tag);
  return i < 0 ? Value(nullptr) : list.at(static_cast<size_t>(i));
}

bool KH::ArrayHasItem(const Value& list, const std::string& attr, const Value& tag) {
  return SearchArrayForId(list, attr, tag) >= 0;
}

Value KH::GetArrayTagList(const Value& list, const std::string& attr) {
  Value out = Value::NewList();
  // Each item yields one entry, whether or not it has the attribute, so positions match those of
  // the list.
  for (const Value& item : Items(list)) out.push(item.get(attr));
  return out;
}

Value KH::ArrayGetWhere(const Value& list, const Value& conditions, bool returnid) {
  Value out = Value::NewList();
  const auto& items = Items(list);
  for (size_t i = 0; i < items.size(); ++i) {
    if (MeetsAll(items[i], conditions)) out.push(returnid ? Value(static_cast<double>(i)) : items[i]);
  }
  return out;
}

void KH::ArrayDeleteWhere(const Value& list, const Value& conditions) {
  if (!list.isList()) return;
  auto& items = list.list()->items;
  // The list is changed in place. The remaining items keep their order but move up, so positions
  // taken earlier from SearchArrayForId or CreateIndex no longer hold.
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const Value& item) { return MeetsAll(item, conditions); }),
              items.end());
}

void KH::ArrayModifyWhere(const Value& list, const std::string& attr, const Value& tag,
                          const std::string& mattr, const Value& nval) {
  if (!list.isList()) return;
  for (Value& item : list.list()->items) {
    // With attr given, mattr is set on every matching record. With attr empty, the items
    // themselves are compared and replaced, and mattr plays no part.
    if (!attr.empty()) {
      if (item.isRecord() && LooseEquals(item.get(attr), tag)) item.set(mattr, nval);
    } else if (LooseEquals(item, tag)) {
      item = nval;
    }
  }
}

Value KH::DistributeToWidth(const Value& widths, double W) {
  std::vector<std::vector<double>> rows;
  // Every width starts as a row of its own. Neighbouring rows are then joined while their sum fits
  // W, so the order of the widths never changes.
  for (const Value& w : Items(widths)) rows.push_back({w.numberOr(0)});
  auto width = [](const std::vector<double>& r) {
    double s = 0;
    for (double v : r) s += v;
    return s;
  };
  // The emptied row stays in place until the end of the pass, so the indexes used by the loops
  // remain valid.
  auto join = [&](size_t into, size_t from) {
    rows[into].insert(rows[into].end(), rows[from].begin(), rows[from].end());
    rows[from].clear();
  };
  // Passes repeat until one joins nothing. With W = 10 the widths 6, 3, 4, 2 become the rows 6, 3
  // and 4, 2 in the first pass; the second finds 9 + 6 too wide and stops.
  for (bool joined = true; joined;) {
    joined = false;
    if (rows.size() >= 2 && width(rows[rows.size() - 2]) + width(rows.back()) <= W) {
      join(rows.size() - 2, rows.size() - 1);
      joined = true;
    }
    // The pairs do not overlap: rows 0 and 1, then 2 and 3. With an odd count the last row can
    // only be joined by the step above.
    for (size_t i = 1; i < rows.size(); i += 2) {
      if (width(rows[i - 1]) + width(rows[i]) <= W) {
        join(i - 1, i);
        joined = true;
      }
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const std::vector<double>& r) { return r.empty(); }),
               rows.end());
  }
  Value out = Value::NewList();
  for (size_t l = 0; l < rows.size(); ++l) {
    const auto& row = rows[l];
    // Empty rows are gone by now, so the division is by at least 1. For the row 4, 2 in W = 10 the
    // 4 spare units give 2 extra each.
    double extra = std::floor((W - width(row)) / static_cast<double>(row.size()));
    double x = 0;
    for (size_t k = 0; k < row.size(); ++k) {
      // The last item takes all that is left, so each row ends exactly at W whatever the floor cut
      // off. A lone item wider than W is thereby cut down to W.
      double w = k + 1 == row.size() ? W - x : row[k] + extra;
      Value item = Value::NewRecord();
      item.set("X", x);
      item.set("W", w);
      item.set("L", static_cast<double>(l));
      out.push(item);
      x += w;
    }
  }
  return out;
}
