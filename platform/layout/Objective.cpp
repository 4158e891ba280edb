/*
 * Stores the objective as a table with a row of weights per symbol id and a column per priority
 * level. Ids must be covered and levels retained before weights are inserted. Each change to a
 * symbol's weights is followed by classify, which keeps symbols_ and the candidate list in step
 * for enteringSymbol. While a journal is open, a symbol's row is saved before its first change,
 * and rollBack copies it back.
 */
#include "platform/layout/Objective.h"

#include <algorithm>

#include "platform/layout/Errors.h"

namespace layout {

void Objective::coverIds(std::uint64_t ids) {
  if (ids <= symbols_.size()) return;
  // Growing to more than double keeps resizing rare: 1 id asked of an empty table gives 64, and 65
  // then gives 192. The number of levels is unchanged, so the existing rows stay where they are
  // and zero rows follow.
  ids = std::max<std::uint64_t>(ids, 2 * symbols_.size() + 64);
  weights_.resize(ids * levels_.size(), 0.0);
  symbols_.resize(ids);
  isCandidate_.resize(ids, 0);
  savedIn_.resize(ids, 0);
}

inline void Objective::classify(Symbol symbol) {
  const std::uint64_t id = symbol.id();
  // The first nonzero weight decides the sign of the whole row: {0, -2, 5} can enter, {3, -2}
  // cannot. The exact comparison with zero works because sums near zero are stored as zero.
  const double* w = weightsOf(id);
  const double* end = w + levels_.size();
  while (w != end && *w == 0.0) ++w;
  if (w == end) {
    symbols_[id] = Symbol();
    isCandidate_[id] = 0;
    return;
  }
  symbols_[id] = symbol;
  const bool candidate = *w < 0.0 && !symbol.isDummy();
  // Listed only when it starts to qualify. An entry that stops qualifying stays in the list until
  // enteringSymbol drops it.
  if (candidate && !isCandidate_[id]) candidates_.push_back(symbol);
  isCandidate_[id] = candidate;
}

// Returns levels_.size() when no level has this priority. The comparison is exact, so a level must
// be released with the same value it was retained with.
std::size_t Objective::levelIndex(double priority) const {
  std::size_t k = 0;
  while (k < levels_.size() && levels_[k].priority != priority) ++k;
  return k;
}

void Objective::retainLevel(double priority) {
  if (const std::size_t k = levelIndex(priority); k < levels_.size()) {
    ++levels_[k].users;
    return;
  }
  // Inserting before the first lower priority keeps the levels in descending order: 7 goes to
  // index 1 between 10 and 5.
  const std::size_t k =
      std::find_if(levels_.begin(), levels_.end(),
                   [priority](const Level& level) { return level.priority < priority; }) -
      levels_.begin();
  levels_.insert(levels_.begin() + k, Level{priority, 1});
  // A column of zeros changes no symbol's first nonzero weight.
  relayout(levels_.size() - 1, k, levels_.size());
}

void Objective::releaseLevel(double priority) {
  const std::size_t k = levelIndex(priority);
  if (k == levels_.size() || --levels_[k].users > 0) return;
  // With its last constraint gone a level's weights are zero but for rounding.
  levels_.erase(levels_.begin() + k);
  relayout(levels_.size() + 1, levels_.size() + 1, k);
  // Losing a column can change which weight comes first: {-1, 4} becomes {4}, and the symbol may
  // no longer enter.
  for (const Symbol symbol : symbols_) {
    if (symbol.valid()) classify(symbol);
  }
}

void Objective::relayout(std::size_t levelsBefore, std::size_t inserted, std::size_t removed) {
  const std::size_t levelsAfter = levels_.size();
  // The row length changes, so every row moves. Inserting at 1 turns {a, b} into {a, 0, b};
  // removing 1 turns {a, b, c} into {a, c}. A column inserted last is never written and keeps its
  // initial zeros.
  std::vector<double> relaid(symbols_.size() * levelsAfter, 0.0);
  for (std::size_t id = 0; id < symbols_.size(); ++id) {
    const double* from = weights_.data() + id * levelsBefore;
    double* to = relaid.data() + id * levelsAfter;
    for (std::size_t k = 0, j = 0; k < levelsBefore; ++k) {
      if (k == removed) continue;
      if (j == inserted) ++j;
      to[j++] = from[k];
    }
  }
  weights_ = std::move(relaid);
}

void Objective::clearWeights() {
  std::fill(weights_.begin(), weights_.end(), 0.0);
  std::fill(symbols_.begin(), symbols_.end(), Symbol());
  // The flags must go together with the list, or classify would take a symbol for already listed
  // and not add it again.
  std::fill(isCandidate_.begin(), isCandidate_.end(), 0);
  candidates_.clear();
}

void Objective::insert(Symbol symbol, double priority, double coefficient) {
  const std::size_t k = levelIndex(priority);
  if (k == levels_.size()) {
    throw InternalSolverError("layout::Objective: no level for a priority in use");
  }
  addWeight(symbol, k, coefficient);
  classify(symbol);
}

void Objective::insert(const Row& row, double priority, double coefficient) {
  const std::size_t k = levelIndex(priority);
  if (k == levels_.size()) {
    throw InternalSolverError("layout::Objective: no level for a priority in use");
  }
  // The row's constant is left out: it shifts the objective's value but not where the minimum
  // lies.
  for (const auto& [symbol, value] : row.cells()) {
    addWeight(symbol, k, value * coefficient);
    classify(symbol);
  }
}

// Spreads the symbol's weights over the cells of the row that replaces it. With weights {0, 2} and
// a cell of 3 for s, only the second weight of s changes, by 6. The old weights are moved to
// taking_ and zeroed before any cell is visited.
void Objective::substitute(Symbol symbol, const Row& row) {
  const std::uint64_t id = symbol.id();
  if (!symbols_[id].valid()) return;
  const std::size_t levels = levels_.size();
  if (journaling_) save(id);
  // Each level's row takes `v[k] * row` on its own; levels without the
  // symbol stay as they are. Few levels hold any one symbol.
  taking_.clear();
  double* own = weightsOf(id);
  for (std::size_t k = 0; k < levels; ++k) {
    if (own[k] != 0.0) taking_.emplace_back(k, own[k]);
    own[k] = 0.0;
  }
  symbols_[id] = Symbol();
  isCandidate_[id] = 0;

  for (const auto& [s, value] : row.cells()) {
    const std::uint64_t sid = s.id();
    if (journaling_) save(sid);
    double* w = weightsOf(sid);
    for (const auto& [k, weight] : taking_) {
      w[k] += value * weight;
      if (nearZero(w[k])) w[k] = 0.0;
    }
    classify(s);
  }
}

Symbol Objective::enteringSymbol() {
  Symbol best;
  for (std::size_t i = 0; i < candidates_.size();) {
    const Symbol candidate = candidates_[i];
    if (!isCandidate_[candidate.id()] || symbols_[candidate.id()] != candidate) {
      // The last entry fills the gap and i stays put, so the moved entry is checked next. This
      // scrambles the list, but taking the lowest symbol makes the result independent of its
      // order.
      candidates_[i] = candidates_.back();
      candidates_.pop_back();
      continue;
    }
    if (!best.valid() || candidate < best) best = candidate;
    ++i;
  }
  return best;
}

bool Objective::ratioLess(Symbol a, double ca, Symbol b, double cb) const {
  const double* wa = weightsOf(a.id());
  const double* wb = weightsOf(b.id());
  for (std::size_t k = 0; k < levels_.size(); ++k) {
    const double ra = wa[k] / ca;
    const double rb = wb[k] / cb;
    // Ratios this close count as equal and the next level decides. Weights {2, 3} over 2 and {1,
    // 2} over 1 tie at 1, then 1.5 is below 2. A full tie gives false in both directions.
    if (nearZero(ra - rb)) continue;
    return ra < rb;
  }
  return false;
}

// Builds new arrays, since writing in place could overwrite rows not yet moved. Symbols without
// weights are dropped. The save stamps are reset and saved entries keep old ids, so no journal may
// be open.
void Objective::renumber(const std::vector<std::uint64_t>& ids, std::uint64_t count) {
  const std::size_t levels = levels_.size();
  std::vector<double> weights(count * levels, 0.0);
  std::vector<Symbol> symbols(count);
  for (std::size_t id = 0; id < symbols_.size(); ++id) {
    const Symbol symbol = symbols_[id];
    if (!symbol.valid()) continue;
    const std::uint64_t to = ids[id];
    symbols[to] = Symbol(to, symbol.kind());
    std::copy(weightsOf(id), weightsOf(id) + levels, weights.data() + to * levels);
  }
  weights_ = std::move(weights);
  symbols_ = std::move(symbols);
  isCandidate_.assign(count, 0);
  savedIn_.assign(count, 0);
  candidates_.clear();
  for (const Symbol symbol : symbols_) {
    if (symbol.valid()) classify(symbol);
  }
}

void Objective::openJournal() {
  journaling_ = true;
  savedCount_ = 0;
  // Levels change only outside journals, so the weights' stride holds.
  savedWeights_.resize(saved_.size() * levels_.size());
  // A new number makes all earlier stamps stale without touching them. When the counter wraps to 0
  // the stamps are cleared and counting restarts at 1, because 0 marks an id as not saved.
  if (++journal_ == 0) {
    std::fill(savedIn_.begin(), savedIn_.end(), 0);
    journal_ = 1;
  }
}

void Objective::rollBack() {
  journaling_ = false;
  const std::size_t levels = levels_.size();
  // Each id was saved once, with its state from before the journal, so the order of restoring does
  // not matter.
  for (std::size_t i = 0; i < savedCount_; ++i) {
    const Saved& saved = saved_[i];
    const double* weights = savedWeights_.data() + i * levels;
    std::copy(weights, weights + levels, weightsOf(saved.id));
    symbols_[saved.id] = saved.symbol;
    if (saved.symbol.valid()) {
      classify(saved.symbol);
    } else {
      isCandidate_[saved.id] = 0;
    }
  }
  savedCount_ = 0;
}

void Objective::saveFirst(std::uint64_t id) {
  savedIn_[id] = journal_;
  const std::size_t levels = levels_.size();
  // Both buffers grow together, to 16 entries and then 48, so entry i always has its weights at i
  // * levels.
  if (savedCount_ == saved_.size()) {
    saved_.resize(2 * saved_.size() + 16);
    savedWeights_.resize(saved_.size() * levels);
  }
  saved_[savedCount_] = Saved{id, symbols_[id]};
  std::copy(weightsOf(id), weightsOf(id) + levels, savedWeights_.data() + savedCount_ * levels);
  ++savedCount_;
}

// Leaves symbols_ and the candidate flag untouched, so the caller must run classify afterwards.
void Objective::addWeight(Symbol symbol, std::size_t level, double value) {
  if (journaling_) save(symbol.id());
  double& weight = weightsOf(symbol.id())[level];
  weight += value;
  if (nearZero(weight)) weight = 0.0;
}

}  // namespace layout
