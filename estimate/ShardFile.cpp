/*
 * Turns a shard's result into one line of JSON and back, and adds the shards of a run together.
 * Writing goes from ShardJson to ShardLine; reading goes from ReadShardFile through ParseShardLine
 * to ShardFromJson, and each of these can also be entered on its own. ShardFromJson takes the
 * fields through the typed helpers below in a fixed order, because later checks build on values
 * already read and checked. MergeShards works on results already read and relies on their shard
 * indexes being in range. Errors of the JSON layer are passed on as ShardError, so callers handle
 * one type.
 */
#include "ShardFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "ArgumentForms.h"
#include "CheckedJson.h"
#include "BlockPlan.h"
#include "Samplers.h"

namespace estimate {

namespace {

// ShardFromJson compares this text whole, so changing any character of it makes every file already
// written unreadable.
constexpr const char* FORMAT = "gridpaths estimate shard 3";

// Returns the field of the object, or throws naming it as missing.
const nlohmann::ordered_json& Field(const nlohmann::ordered_json& json, const char* name) {
  const auto found = json.find(name);
  if (found == json.end()) throw ShardError(std::string("no field '") + name + "'");
  // The reference points into the caller's object and lasts no longer than that object does.
  return *found;
}

// Returns the field as an unsigned integer.
std::uint64_t Unsigned(const nlohmann::ordered_json& json, const char* name) {
  const nlohmann::ordered_json& field = Field(json, name);
  // The parser stores a whole number without a sign as unsigned, so -1 and 1.0 are both refused
  // here. A value set from a signed int would be refused too, even when it is positive.
  if (!field.is_number_unsigned()) throw ShardError(std::string("field '") + name + "' is not an unsigned integer");
  return field.get<std::uint64_t>();
}

// Returns the field as a finite double.
double Number(const nlohmann::ordered_json& json, const char* name) {
  const nlohmann::ordered_json& field = Field(json, name);
  // The type is tested first because get throws the library's own error on anything but a number.
  // Integers pass and are converted. A NaN or infinity, which the library writes as null, fails
  // the type test.
  if (!field.is_number() || !std::isfinite(field.get<double>())) {
    throw ShardError(std::string("field '") + name + "' is not a number");
  }
  return field.get<double>();
}

// Returns the field as text.
std::string Text(const nlohmann::ordered_json& json, const char* name) {
  const nlohmann::ordered_json& field = Field(json, name);
  if (!field.is_string()) throw ShardError(std::string("field '") + name + "' is not text");
  return field.get<std::string>();
}

// Returns the field as a boolean.
bool Boolean(const nlohmann::ordered_json& json, const char* name) {
  const nlohmann::ordered_json& field = Field(json, name);
  if (!field.is_boolean()) throw ShardError(std::string("field '") + name + "' is not true or false");
  return field.get<bool>();
}

// Returns the exact sum the field holds as hexadecimal text.
ExactSum Sum(const nlohmann::ordered_json& json, const char* name) {
  try {
    return ExactSum::FromHex(Text(json, name));
  } catch (const std::logic_error&) {
    // Only errors in the digits are reworded here. The ShardError that Text throws for a missing
    // field or a wrong type is a runtime_error, so it passes this catch with its own message.
    throw ShardError(std::string("field '") + name + "' is not an exact sum");
  }
}

// Returns the double with every bit, as JSON writes it.
std::string ExactText(double value) { return nlohmann::json(value).dump(); }

// Returns the double as hexadecimal floating-point text ("0x1.8p+3"), which reads back to the same bits.
std::string HexDouble(double value) {
  // The longest finite text, such as "-0x1.fffffffffffffp+1023", has 24 characters, so 40 leave
  // room to spare.
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Returns the largest X of the shard: `largest_x` holds them in descending order, each a positive
// finite hexadecimal double, as many as `largest_x_kept` allows of the X above 0 that it ran.
LargestWeights LargestX(const nlohmann::ordered_json& json, const RunSums& sums, std::uint64_t runTrials) {
  const std::uint64_t kept = Unsigned(json, "largest_x_kept");
  // The number kept follows from the trials of the whole run, not of this shard. Comparing it
  // before the list is built also means that the file cannot choose the capacity.
  if (kept != KeptWeights(runTrials)) throw ShardError("field 'largest_x_kept' does not fit the run's trials");
  const nlohmann::ordered_json& field = Field(json, "largest_x");
  // The subtraction cannot wrap, since ShardFromJson checks the counts before it calls this. With
  // 1000 trials, 200 dead ends and 50 beyond the range, at most 750 entries can be listed.
  if (!field.is_array() || field.size() > kept || field.size() > sums.trials - sums.deadEnds - sums.beyondRange) {
    throw ShardError("field 'largest_x' is not a list of the shard's largest X");
  }
  LargestWeights largest(kept);
  // Infinity lets the first entry pass the order check. Equal neighbours pass as well, since only
  // a rise is refused.
  double previous = INFINITY;
  for (const nlohmann::ordered_json& item : field) {
    const std::string text = item.is_string() ? item.get<std::string>() : "";
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    // The prefix must stand at position 0, which rules out decimal text, a sign or a leading
    // space. The end test rules out anything after the number, and isfinite catches a value too
    // large for a double, which strtod returns as infinity.
    if (text.rfind("0x", 0) != 0 || end != text.c_str() + text.size() || !std::isfinite(x) || !(x > 0) ||
        x > previous) {
      throw ShardError("field 'largest_x' holds '" + text.substr(0, 40) + "', not an X in descending order");
    }
    largest.Add(x);
    previous = x;
  }
  // Exact comparison is right here, as both values are written with every bit. An empty list goes
  // only with a max_x of 0.
  if (sums.maxX != (field.empty() ? 0 : largest.Descending().front())) {
    throw ShardError("field 'largest_x' does not start at max_x");
  }
  return largest;
}

// The relative slack of the checks between sums in long double, which round at 2^-64: far
// below anything a changed sum shows, far above the rounding of a true one.
constexpr long double SUM_SLACK = 1e-12L;

// Returns the trials of the shard whose X is a finite number (neither a dead end nor beyond the range).
long double FiniteTrials(const RunSums& s) { return static_cast<long double>(s.trials - s.deadEnds - s.beyondRange); }

// A content that no run writes into a shard file, however it ran: breaks says whether the shard
// (its counts already known to add up) holds it.
struct ContentRule {
  // A noun phrase, since ShardFromJson appends it to "contents that no run writes: ".
  const char* refused;
  bool (*breaks)(const ShardResult& shard);
};

// Every rule a shard's contents must keep. The options' ranges, the block plan, and the sums
// against each other: with n trials of finite X, 0 <= max X, sum X <= n max X, (sum X)^2 <=
// n sum X^2 (Cauchy-Schwarz), sum X^2 <= n max X^2, and means of free space and length within
// the grid.
const ContentRule CONTENT_RULES[] = {
    {"a bias outside -1 to 1", [](const ShardResult& r) { return !(r.parameters.bias > -1 && r.parameters.bias < 1); }},
    {"a run of no trials or of more than 2^63 - 1",
     [](const ShardResult& r) { return r.parameters.trials == 0 || r.parameters.trials > (std::uint64_t{1} << 63) - 1; }},
    {"a time below 0 or beyond a billion seconds",
     [](const ShardResult& r) { return !(r.seconds >= 0 && r.seconds <= 1e9); }},
    {"trials run that do not match the shard's blocks",
     [](const ShardResult& r) {
       // The shard index and count are already known to be in range when the rules run, so the
       // plan is never built for a count of 0.
       const BlockPlan plan{r.parameters.trials, r.shardIndex, r.shardCount, BlockTrialsOf(r.parameters)};
       const std::uint64_t trials = r.sums.trials;
       // A shard that stopped early must end on a block boundary, while a full one may end on a
       // shorter last block. With a share of 2500 and blocks of 1000, a count of 2500 passes for a
       // full shard and 2000 for one stopped early, but 1500 passes for neither.
       return trials > plan.ShardTrials() || (!r.stoppedEarly && trials != plan.ShardTrials()) ||
              (trials % plan.blockTrials != 0 && trials != plan.ShardTrials());
     }},
    {"a shard stopped early that ran all its trials",
     [](const ShardResult& r) {
       // Together with the rule before, this makes the flag true exactly when the trials run fall
       // short of the shard's share.
       const BlockPlan plan{r.parameters.trials, r.shardIndex, r.shardCount, BlockTrialsOf(r.parameters)};
       return r.stoppedEarly && r.sums.trials == plan.ShardTrials();
     }},
    {"dead ends of a walk that has none",
     [](const ShardResult& r) {
       // Whether the walk can meet dead ends is taken from the sampler that the program names, not
       // from the file.
       return r.parameters.method == EstimateMethod::Walk && !r.parameters.deadEnds && r.sums.deadEnds != 0;
     }},
    {"X of no trial", [](const ShardResult& r) { return FiniteTrials(r.sums) == 0 && (r.sums.maxX != 0 || !r.sums.sumX.IsZero()); }},
    {"a max X below 0 or above the sum of X",
     [](const ShardResult& r) { return r.sums.maxX < 0 || r.sums.maxX > r.sums.sumX.ToLongDouble() * (1 + SUM_SLACK); }},
    {"a sum of X above the trials times max X",
     [](const ShardResult& r) {
       // With 10 finite trials and a max X of 4, the sum may reach 40. With no finite trial both
       // sides are 0, as an earlier rule has made sure.
       return r.sums.sumX.ToLongDouble() > FiniteTrials(r.sums) * r.sums.maxX * (1 + SUM_SLACK);
     }},
    {"a sum of squares below the square of the sum over the trials",
     [](const ShardResult& r) {
       // For X of 1 and 3 this compares 2 * 10 = 20 with 4 * 4 = 16. When all X are equal the two
       // sides are equal, so without the slack rounding alone could refuse a true shard.
       const long double sumX = r.sums.sumX.ToLongDouble();
       return FiniteTrials(r.sums) * r.sums.sumX2.ToLongDouble() < sumX * sumX * (1 - SUM_SLACK);
     }},
    {"a sum of squares above the trials times max X squared",
     [](const ShardResult& r) {
       // Widened before it is squared: as a double, a max X above about 1e154 would square to
       // infinity, and the rule would then let any sum pass.
       const long double maxX = r.sums.maxX;
       return r.sums.sumX2.ToLongDouble() > FiniteTrials(r.sums) * maxX * maxX * (1 + SUM_SLACK);
     }},
    {"a mean free space beyond the grid",
     [](const ShardResult& r) {
       // The mean is the weighted sum over the sum of X. Multiplying instead of dividing keeps the
       // test valid when the sum of X is 0. On 11 by 11 the bound is 121 times the sum of X.
       const long double nodes = r.parameters.rows * r.parameters.cols;
       return r.parameters.method == EstimateMethod::Walk &&
              r.sums.sumXFree.ToLongDouble() > r.sums.sumX.ToLongDouble() * nodes * (1 + SUM_SLACK);
     }},
    {"a mean length beyond the grid",
     [](const ShardResult& r) {
       // A path that visits each node at most once has one step fewer than nodes, so 120 on 11 by
       // 11.
       const long double steps = r.parameters.rows * r.parameters.cols - 1;
       return r.parameters.method == EstimateMethod::Walk &&
              r.sums.sumXLength.ToLongDouble() > r.sums.sumX.ToLongDouble() * steps * (1 + SUM_SLACK);
     }},
};

}  // namespace

nlohmann::ordered_json ShardJson(const ShardResult& shard) {
  const RunParameters& p = shard.parameters;
  const RunSums& s = shard.sums;
  nlohmann::ordered_json json;
  json["format"] = FORMAT;
  json["program"] = p.program;
  json["grid"] = p.Grid();
  json["method"] = MethodName(p.method);
  // The cast makes the JSON value unsigned, which the reader's Unsigned demands even when the
  // object is passed on without becoming text.
  json["keep"] = static_cast<std::uint64_t>(p.keep);
  json["bias"] = p.bias;
  json["seed"] = p.seed;
  json["trials"] = p.trials;
  // For people only: ShardFromJson reads the two numeric fields that follow, not this text.
  json["shard"] = std::to_string(shard.shardIndex) + "/" + std::to_string(shard.shardCount);
  json["shard_index"] = shard.shardIndex;
  json["shard_count"] = shard.shardCount;
  // Follows from the parameters, yet is written so that a reader whose blocks have another size
  // refuses the shard instead of misjudging which trials it ran.
  json["block_trials"] = BlockTrialsOf(p);
  json["stopped_early"] = shard.stoppedEarly;
  json["seconds"] = shard.seconds;
  json["trials_run"] = s.trials;
  json["dead_ends"] = s.deadEnds;
  json["beyond_range"] = s.beyondRange;
  json["max_x"] = s.maxX;
  // The hexadecimal sums have no meaning without their unit, so the reader compares this with its
  // own.
  json["sum_lowest_bit_exponent"] = ExactSum::LOWEST_BIT_EXPONENT;
  json["sum_x"] = s.sumX.ToHex();
  json["sum_x2"] = s.sumX2.ToHex();
  json["sum_x_free"] = s.sumXFree.ToHex();
  json["sum_x_length"] = s.sumXLength.ToHex();
  // The largest X for the tail fit, as hexadecimal doubles (every bit, in text that no reader rounds).
  json["largest_x_kept"] = s.largestX.Capacity();
  // Created as an array so that a shard without any positive X writes an empty list; a default
  // value would be null, which LargestX refuses.
  nlohmann::ordered_json largest = nlohmann::ordered_json::array();
  for (const double x : s.largestX.Descending()) largest.push_back(HexDouble(x));
  json["largest_x"] = std::move(largest);
  return json;
}

std::string ShardLine(const ShardResult& shard) { return checkedjson::CheckedLine(ShardJson(shard)); }

ShardResult ShardFromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw ShardError("not a JSON object");
  // Tested before all other fields, so a file of another format is reported as such and not by the
  // first field it lacks.
  if (Text(json, "format") != FORMAT) throw ShardError("not a shard file of this version");
  ShardResult shard;
  RunParameters& p = shard.parameters;
  p.program = Text(json, "program");
  const samplers::Sampler* sampler = samplers::SamplerNamed(p.program);
  if (sampler == nullptr) throw ShardError("field 'program': no sampler is named '" + p.program + "'");
  p.deadEnds = sampler->walk == samplers::WalkKind::DeadEnd;
  std::string problem;
  const std::optional<GridSize> grid = ParseGrid(Text(json, "grid"), problem);
  if (!grid) throw ShardError("field 'grid': " + problem);
  p.rows = grid->rows;
  p.cols = grid->cols;
  // Shards written before the frontier method came are of the walk.
  if (json.contains("method")) {
    // When the field is absent, keep is not read either, and both stay at their defaults.
    const std::optional<EstimateMethod> method = ParseMethod(Text(json, "method"), problem);
    if (!method) throw ShardError("field 'method': " + problem);
    p.method = *method;
    const std::uint64_t keep = Unsigned(json, "keep");
    // The keep goes back through the parser as text so that its range is defined in one place;
    // only success or failure is used. Any other method must have written 0. The cast to int below
    // depends on this check.
    if (p.method == EstimateMethod::Frontier ? !ParseKeep(std::to_string(keep), problem) : keep != 0)
      throw ShardError("field 'keep' out of range");
    p.keep = static_cast<int>(keep);
  }
  p.bias = Number(json, "bias");
  p.seed = Unsigned(json, "seed");
  p.trials = Unsigned(json, "trials");
  shard.shardIndex = Unsigned(json, "shard_index");
  shard.shardCount = Unsigned(json, "shard_count");
  if (shard.shardCount == 0 || shard.shardIndex >= shard.shardCount) throw ShardError("shard index out of range");
  // Needs the parameters read above, so this cannot move ahead of them.
  const std::uint64_t blockTrials = BlockTrialsOf(p);
  if (Unsigned(json, "block_trials") != blockTrials) throw ShardError("blocks of another size");
  if (Field(json, "sum_lowest_bit_exponent") != ExactSum::LOWEST_BIT_EXPONENT) {
    throw ShardError("sums in another fixed-point unit");
  }
  shard.stoppedEarly = Boolean(json, "stopped_early");
  shard.seconds = Number(json, "seconds");
  RunSums& s = shard.sums;
  s.trials = Unsigned(json, "trials_run");
  s.deadEnds = Unsigned(json, "dead_ends");
  s.beyondRange = Unsigned(json, "beyond_range");
  s.maxX = Number(json, "max_x");
  s.sumX = Sum(json, "sum_x");
  s.sumX2 = Sum(json, "sum_x2");
  s.sumXFree = Sum(json, "sum_x_free");
  s.sumXLength = Sum(json, "sum_x_length");
  // The second test subtracts because adding two counts from a file could overflow 64 bits; the
  // first test keeps the subtraction from wrapping. With 100 trials and 30 dead ends, up to 70 may
  // be beyond the range.
  if (s.deadEnds > s.trials || s.beyondRange > s.trials - s.deadEnds) throw ShardError("counts that do not add up");
  // The first rule broken ends the reading, so a later rule may rely on those before it.
  for (const ContentRule& rule : CONTENT_RULES) {
    if (rule.breaks(shard)) throw ShardError(std::string("contents that no run writes: ") + rule.refused);
  }
  // Comes last because it uses the checked counts and max_x.
  s.largestX = LargestX(json, s, p.trials);
  return shard;
}

ShardResult ParseShardLine(std::string_view line) {
  nlohmann::ordered_json json;
  try {
    json = checkedjson::ParseCheckedLine(line);
  } catch (const checkedjson::CheckedJsonError& error) {
    throw ShardError(error.what());
  }
  // Stands outside the try block, as its errors are ShardErrors already.
  return ShardFromJson(json);
}

ShardResult ReadShardFile(const std::string& path) {
  std::string content;
  try {
    content = checkedjson::ReadBoundedFile(path, MAX_SHARD_FILE_BYTES);
  } catch (const checkedjson::CheckedJsonError& error) {
    throw ShardError(error.what());
  }
  return ParseShardLine(content);
}

MergedRun MergeShards(const std::string& program, const std::vector<ShardResult>& shards, bool partial) {
  if (shards.empty()) throw ShardError("no shards to merge");
  const ShardResult& first = shards.front();
  if (first.parameters.program != program) {
    throw ShardError("shards of " + first.parameters.program + ", not of " + program);
  }
  std::set<std::uint64_t> seen;
  MergedRun merged;
  merged.parameters = first.parameters;
  // Comparing each shard with the first is enough, since settings equal to the same one are equal
  // to each other. The first is compared with itself and passes.
  for (const ShardResult& shard : shards) {
    const RunParameters& p = shard.parameters;
    const RunParameters& q = first.parameters;
    // The first setting in which the shard differs from the first one, named with both values.
    std::string differs;
    if (p.program != q.program) {
      differs = "program " + p.program + " against " + q.program;
    } else if (p.rows != q.rows || p.cols != q.cols) {
      differs = "grid " + p.Grid() + " against " + q.Grid();
    } else if (p.method != q.method) {
      differs = "method " + MethodName(p.method) + " against " + MethodName(q.method);
    } else if (p.keep != q.keep) {
      differs = "keep " + std::to_string(p.keep) + " against " + std::to_string(q.keep);
    } else if (std::signbit(p.bias) != std::signbit(q.bias) || p.bias != q.bias) {
      // The two zeros compare equal, which is why the sign bit is tested as well. The exact text
      // shows them as -0.0 and 0.0, and tells apart biases that differ only in their last bit.
      differs = "bias " + ExactText(p.bias) + " against " + ExactText(q.bias);
    } else if (p.seed != q.seed) {
      differs = "seed " + std::to_string(p.seed) + " against " + std::to_string(q.seed);
    } else if (p.trials != q.trials) {
      differs = "trials " + std::to_string(p.trials) + " against " + std::to_string(q.trials);
    } else if (shard.shardCount != first.shardCount) {
      differs = "shard count " + std::to_string(shard.shardCount) + " against " + std::to_string(first.shardCount);
    }
    if (!differs.empty()) {
      throw ShardError("shard " + std::to_string(shard.shardIndex) + "/" + std::to_string(shard.shardCount) +
                       " is of another run than shard " + std::to_string(first.shardIndex) + "/" +
                       std::to_string(first.shardCount) + ": " + differs);
    }
    // Tested before the sums are merged, as a repeated shard would count its trials twice.
    if (!seen.insert(shard.shardIndex).second) {
      throw ShardError("shard " + std::to_string(shard.shardIndex) + "/" + std::to_string(shard.shardCount) +
                       " is given twice");
    }
    try {
      merged.sums.Merge(shard.sums);
    } catch (const std::overflow_error&) {
      // Names the shard at which the limit was passed, which depends on the order given. The
      // half-merged result is local and is dropped with the exception.
      throw ShardError("shard " + std::to_string(shard.shardIndex) + "/" + std::to_string(shard.shardCount) +
                       " takes the sums beyond the range of any run");
    }
    // One shard stopped early marks the whole merge as stopped early.
    merged.stoppedEarly = merged.stoppedEarly || shard.stoppedEarly;
    merged.seconds += shard.seconds;
    merged.longestSeconds = std::max(merged.longestSeconds, shard.seconds);
  }
  merged.shardsMerged = seen.size();
  merged.shardCount = first.shardCount;
  // The indexes are distinct and below the count, so as many of them as the count means that none
  // is missing.
  if (seen.size() != first.shardCount && !partial) {
    // Finds the lowest index not given: with 0, 1 and 3 of 5 shards, the loop stops at 2.
    std::uint64_t missing = 0;
    while (seen.count(missing) != 0) ++missing;
    throw ShardError("shard " + std::to_string(missing) + "/" + std::to_string(first.shardCount) +
                     " is missing (" + std::to_string(seen.size()) + " of " + std::to_string(first.shardCount) +
                     " given; --partial merges those given)");
  }
  return merged;
}

}  // namespace estimate
