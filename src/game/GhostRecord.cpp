/*
 * Turns the two encoded blocks of a race's data into one list of runs in which the player appears
 * at most once. Candidates lays out the runs in a fixed order, the list first and the separate run
 * last, and Select relies on that order: a run of the player's in the list wins over the separate
 * one. Decoding empties the blocks, so a second call to Candidates on the same data cannot give
 * the runs again.
 */
#include "game/GhostRecord.h"

#include <exception>
#include <optional>
#include <string>

#include "KH.h"
#include "plat/Bytes.h"
#include "plat/Ecma.h"
#include "plat/Log.h"

namespace {

// The decoded block, or nothing (logged) when it is missing or does not decode. The block is
// cleared once read: the race data keeps no copy of the runs.
std::optional<plat::Value> DecodeBlock(const plat::Value& block, const char* name) {
  if (block.isNone()) return std::nullopt;
  if (!block.isBytes()) {
    plat::LogWarning("app", std::string("the race's ") + name + " is not a byte block");
    return std::nullopt;
  }
  std::optional<plat::Value> decoded;
  try {
    decoded = KH::DecodeData(block.bytes());
  } catch (const std::exception& e) {
    plat::LogWarning("app", std::string("the race's ") + name + " does not decode: " + e.what());
  }
  // Reached after a failed decode too, since the catch only logs, so a broken block is emptied as
  // well.
  block.bytes()->clear();
  return decoded;
}

// Numbers become text so that the number 42 matches the text "42"; text is compared as it stands,
// so "042" does not.
std::optional<std::string> AccountText(const plat::Value& id) {
  if (id.isText()) return id.text();
  if (id.isNumber()) return plat::Ecma::NumberToString(id.number());
  return std::nullopt;
}

}  // namespace

std::vector<plat::Value> GhostRecord::Candidates(const plat::Value& ghosts) {
  std::vector<plat::Value> out;
  if (std::optional<plat::Value> list = DecodeBlock(ghosts.get("raceghosts"), "raceghosts")) {
    if (!list->isList()) {
      plat::LogWarning("app", "the race's raceghosts is not a list");
    } else {
      for (const plat::Value& item : list->list()->items) {
        if (item.isRecord()) out.push_back(item);
        else plat::LogWarning("app", "a race ghost that is not a record is left out");
      }
    }
  }
  if (std::optional<plat::Value> own = DecodeBlock(ghosts.get("playerghost"), "playerghost")) {
    if (own->isRecord()) out.push_back(*own);
    else plat::LogWarning("app", "the race's playerghost is not a record");
  }
  return out;
}

std::vector<plat::Value> GhostRecord::Select(const std::vector<plat::Value>& candidates,
                                             const plat::Value& accountId) {
  std::vector<plat::Value> kept;
  bool hasPlayer = false;
  for (const plat::Value& record : candidates) {
    const bool isplayer = SameAccount(record.get("accountid"), accountId);
    record.set("isplayer", isplayer);
    // The flag is set before this skip, so a dropped run carries it too. Runs of A, player, B,
    // player leave A, player, B.
    if (isplayer && hasPlayer) continue;
    hasPlayer = hasPlayer || isplayer;
    kept.push_back(record);
  }
  return kept;
}

bool GhostRecord::SameAccount(const plat::Value& a, const plat::Value& b) {
  const std::optional<std::string> ta = AccountText(a), tb = AccountText(b);
  // Two absent ids do not match, so a run without an id is never taken for the player's.
  return ta && tb && *ta == *tb;
}

void GhostRecord::ClearRecordings(const std::vector<plat::Value>& kept) {
  for (const plat::Value& record : kept) {
    const plat::Value recdata = record.get("recdata");
    if (recdata.isBytes()) recdata.bytes()->clear();
  }
}

plat::Value GhostRecord::ToList(const std::vector<plat::Value>& records) {
  plat::Value list = plat::Value::NewList();
  for (const plat::Value& record : records) list.push(record);
  return list;
}
