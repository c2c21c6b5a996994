// Count shard files through the checked JSON line, and their merge.

#include "CountShard.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "CheckedJson.h"
#include "CountPrimes.h"

namespace exactcount {
namespace {

using Json = nlohmann::ordered_json;

// Returns the name of the path set in a shard file.
const char* PathSetName(PathSet paths) { return paths == PathSet::AllPaths ? "all" : "deadwalk-reachable"; }

// Returns the field of the object, which must be there with the JSON type the check accepts.
template <typename Check>
const Json& Field(const Json& object, const char* name, Check isType, const char* typeName) {
  // JSON that is no object has no fields to find, so it ends in the same error as a missing field.
  const auto found = object.find(name);
  if (found == object.end()) throw CountShardError(std::string("no \"") + name + "\"");
  if (!isType(*found)) throw CountShardError(std::string("\"") + name + "\" is not " + typeName);
  return *found;
}

// Returns the unsigned integer field of the object, at most `most`.
std::uint64_t Unsigned(const Json& object, const char* name, std::uint64_t most) {
  // The JSON parser marks a number unsigned only when it is whole, not negative and fits 64 bits,
  // so -1 and 3.0 are refused here.
  const Json& value = Field(object, name, [](const Json& v) { return v.is_number_unsigned(); }, "a whole number");
  const auto number = value.get<std::uint64_t>();
  if (number > most) throw CountShardError(std::string("\"") + name + "\" is too large");
  return number;
}

// Returns the 64-bit number a decimal string spells.
std::uint64_t DecimalString(const Json& value, const char* name) {
  if (!value.is_string()) throw CountShardError(std::string("\"") + name + "\" holds a value that is not a decimal string");
  const std::string text = value.get<std::string>();
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Parsing must use up the whole text: "12x" stops at the x and is refused, as are a sign, a
  // space in front and a number past 64 bits.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || text.front() == '+')
    throw CountShardError(std::string("\"") + name + "\" holds \"" + text + "\", not a decimal number");
  return number;
}

}  // namespace

// Deals the primes out in turn: of 5 primes in 2 shards, shard 0 takes 0, 2 and 4, shard 1 takes 1
// and 3. With more shards than primes the last ones get an empty list. `shards` must not be 0, as
// it divides.
std::vector<int> ShardPrimeIndices(int primes, std::uint64_t shard, std::uint64_t shards) {
  std::vector<int> indices;
  for (int k = 0; k < primes; ++k)
    if (static_cast<std::uint64_t>(k) % shards == shard) indices.push_back(k);
  return indices;
}

std::string CountShardLine(const CountShard& shard) {
  Json object;
  object["format"] = COUNT_SHARD_FORMAT;
  object["program"] = shard.program;
  object["grid"] = GridName(shard.grid);
  object["paths"] = PathSetName(shard.paths);
  object["shard"] = shard.shard;
  object["shards"] = shard.shards;
  object["primes"] = shard.primes;
  object["indices"] = shard.indices;
  Json moduli = Json::array(), residues = Json::array();
  // Moduli and residues go out as strings because they run up to 62 bits, more than a double holds
  // exactly. The table lookup is unchecked, so each index must lie within it.
  for (int index : shard.indices) moduli.push_back(std::to_string(CountPrimes()[static_cast<std::size_t>(index)]));
  for (std::uint64_t residue : shard.residues) residues.push_back(std::to_string(residue));
  object["moduli"] = moduli;
  object["residues"] = residues;
  object["seconds"] = shard.seconds;
  object["states"] = shard.states;
  return checkedjson::CheckedLine(object);
}

// Reads the fields in an order where each check makes the next one possible: the shard numbers and
// the prime count first, then the indices they determine, then the values that belong to each
// index.
CountShard ParseCountShardLine(std::string_view line) {
  Json object;
  try {
    // Errors of the JSON layer are thrown on as CountShardError, so a caller has one type to
    // catch.
    object = checkedjson::ParseCheckedLine(line);
  } catch (const checkedjson::CheckedJsonError& error) {
    throw CountShardError(error.what());
  }
  const auto isString = [](const Json& v) { return v.is_string(); };
  const auto isArray = [](const Json& v) { return v.is_array(); };
  // Checked before the other fields, so that a file of another format is reported as such and not
  // as one with a field missing.
  if (Field(object, "format", isString, "a string") != COUNT_SHARD_FORMAT)
    throw CountShardError(std::string("\"format\" is not \"") + COUNT_SHARD_FORMAT + "\"");
  CountShard shard;
  shard.program = Field(object, "program", isString, "a string").get<std::string>();
  const std::string grid = Field(object, "grid", isString, "a string").get<std::string>();
  if (!ParseGrid(grid)) throw CountShardError("\"grid\": " + GridProblem(grid));
  shard.grid = *ParseGrid(grid);
  const std::string paths = Field(object, "paths", isString, "a string").get<std::string>();
  // Compared with the names PathSetName writes, so that writer and reader cannot drift apart.
  if (paths == PathSetName(PathSet::AllPaths))
    shard.paths = PathSet::AllPaths;
  else if (paths == PathSetName(PathSet::DeadwalkReachable))
    shard.paths = PathSet::DeadwalkReachable;
  else
    throw CountShardError("\"paths\" is \"" + paths + "\", neither \"all\" nor \"deadwalk-reachable\"");
  shard.shards = Unsigned(object, "shards", ~std::uint64_t{0});
  shard.shard = Unsigned(object, "shard", ~std::uint64_t{0});
  // Zero shards must be refused before ShardPrimeIndices takes a remainder by that number.
  if (shard.shards == 0 || shard.shard >= shard.shards) throw CountShardError("\"shard\" is not below \"shards\"");
  // The bound keeps every index accepted below inside the table of CountPrimes.
  shard.primes = static_cast<int>(Unsigned(object, "primes", MOST_PRIMES));
  // A count needs at least one prime to hold it and the spare to check it.
  if (shard.primes < 2) throw CountShardError("\"primes\" is below 2");
  for (const Json& index : Field(object, "indices", isArray, "an array")) {
    if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= static_cast<std::uint64_t>(shard.primes))
      throw CountShardError("\"indices\" holds a value that is no index below \"primes\"");
    shard.indices.push_back(index.get<int>());
  }
  // The list must match in order too. As K and N fix it, shards 0 to N - 1 of one count cover each
  // prime exactly once, which the merge relies on.
  if (shard.indices != ShardPrimeIndices(shard.primes, shard.shard, shard.shards))
    throw CountShardError("\"indices\" are not the primes of shard " + std::to_string(shard.shard) + " of " +
                          std::to_string(shard.shards));
  const Json& moduli = Field(object, "moduli", isArray, "an array");
  const Json& residues = Field(object, "residues", isArray, "an array");
  // Equal sizes let the loop below use one k for all three lists.
  if (moduli.size() != shard.indices.size() || residues.size() != shard.indices.size())
    throw CountShardError("\"moduli\" and \"residues\" do not hold one value for each index");
  for (std::size_t k = 0; k < shard.indices.size(); ++k) {
    // The index alone is not enough: a program with another table would mean another prime by it,
    // and the join would give a wrong number.
    const std::uint64_t prime = CountPrimes()[static_cast<std::size_t>(shard.indices[k])];
    if (DecimalString(moduli[k], "moduli") != prime)
      throw CountShardError("\"moduli\" are not the primes this program counts with");
    const std::uint64_t residue = DecimalString(residues[k], "residues");
    if (residue >= prime) throw CountShardError("\"residues\" holds a value not below its prime");
    shard.residues.push_back(residue);
  }
  const Json& seconds = Field(object, "seconds", [](const Json& v) { return v.is_number(); }, "a number");
  shard.seconds = seconds.get<double>();
  // Written as a negation so that a NaN, which fails every comparison, is refused as well.
  if (!(shard.seconds >= 0)) throw CountShardError("\"seconds\" is below 0");
  shard.states = static_cast<std::size_t>(Unsigned(object, "states", ~std::uint64_t{0}));
  // The 12 fields that CountShardLine sets have all been found by now, so any other size means
  // extra ones. A field added to the format must raise this number.
  if (object.size() != 12) throw CountShardError("fields that a count shard does not hold");
  return shard;
}

CountShard ReadCountShardFile(const std::string& path) {
  std::string content;
  try {
    // The size limit stops a wrong file from being read whole into memory.
    content = checkedjson::ReadBoundedFile(path, MAX_COUNT_SHARD_BYTES);
  } catch (const checkedjson::CheckedJsonError& error) {
    throw CountShardError(error.what());
  }
  return ParseCountShardLine(content);
}

// Compares every shard with the first, puts its residues in the slots of their primes and joins
// them once all are there. With 5 primes in 2 shards, the first fills slots 0, 2 and 4, the second
// 1 and 3; slot 4 is the spare's.
CountRun MergeCountShards(const std::string& program, const std::vector<CountShard>& shards) {
  if (shards.empty()) throw CountShardError("no shards");
  const CountShard& first = shards.front();
  std::set<std::uint64_t> seen;
  std::vector<std::uint64_t> residues(static_cast<std::size_t>(first.primes));
  CountRun run{CountOutcome::Done, 0, 0, 0, 0, first.primes, 0};
  for (const CountShard& shard : shards) {
    const std::string which = "shard " + std::to_string(shard.shard) + " of " + std::to_string(shard.shards);
    if (shard.program != program) throw CountShardError(which + " is a count of " + shard.program + ", not of " + program);
    if (shard.grid != first.grid)
      throw CountShardError(which + " counts the " + GridName(shard.grid) + " grid, the first the " + GridName(first.grid));
    if (shard.paths != first.paths) throw CountShardError(which + " counts other paths than the first");
    if (shard.shards != first.shards)
      throw CountShardError(which + " is one of " + std::to_string(shard.shards) + ", the first of " +
                            std::to_string(first.shards));
    if (shard.primes != first.primes) throw CountShardError(which + " counts with other primes than the first");
    // Refused even if both copies agree, as the time would be added twice.
    if (!seen.insert(shard.shard).second) throw CountShardError(which + " is given twice");
    // Shards with different numbers hold different indices, so no slot is written twice.
    for (std::size_t k = 0; k < shard.indices.size(); ++k)
      residues[static_cast<std::size_t>(shard.indices[k])] = shard.residues[k];
    run.seconds += shard.seconds;
    run.widestStates = std::max(run.widestStates, shard.states);
    // Each shard counts as one pass, even one that holds no primes.
    ++run.passes;
  }
  // Parsed shards are numbered below N and the set holds no repeats, so its size is N only when
  // none is absent. This must come before the join, which would take an unfilled slot's 0 for a
  // residue.
  if (seen.size() != first.shards) {
    // Finds the lowest absent number: with 0, 1 and 3 of 4 given, it stops at 2.
    std::uint64_t missing = 0;
    while (seen.count(missing) != 0) ++missing;
    throw CountShardError("shard " + std::to_string(missing) + " of " + std::to_string(first.shards) + " is missing");
  }
  // The last prime is the spare, so one fewer carries the count, and JoinResidues checks its
  // result against the last slot.
  const std::optional<mpz_class> joined = JoinResidues(residues, first.primes - 1);
  if (!joined)
    throw CountShardError("the spare prime disagrees with the others: a residue is wrong, or the count needs more primes");
  run.count = *joined;
  return run;
}

}  // namespace exactcount
