#include "platform/layout/RowTable.h"

#include <algorithm>
#include <utility>

namespace layout {

void RowTable::coverIds(std::uint64_t ids) {
  if (ids <= basicSlot_.size()) return;
  // Ids come one at a time; room for many at once keeps this off the path.
  ids = std::max<std::uint64_t>(ids, 2 * basicSlot_.size() + 64);
  basicSlot_.resize(ids, kNoSlot);
  restrictedColumns_.cover(ids);
  externalColumns_.cover(ids);
}

RowTable::Slot RowTable::add(Symbol basic, Row row) {
  Slot slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<Slot>(slots_.size());
    slots_.emplace_back();
    savedIn_.push_back(0);
  }
  if (journaling_) save(slot);
  slots_[slot].basic = basic;
  slots_[slot].row = std::move(row);
  attach(slot);
  return slot;
}

Row RowTable::remove(Slot slot) {
  if (journaling_) save(slot);
  detach(slot);
  Entry& entry = slots_[slot];
  Row row = std::move(entry.row);
  entry.basic = Symbol();
  free_.push_back(slot);
  return row;
}

const Row& RowTable::pivot(Slot slot, Symbol entering, std::vector<Symbol>& negative) {
  if (journaling_) save(slot);
  Entry& entry = slots_[slot];
  const Symbol leaving = entry.basic;
  entry.row.solveFor(leaving, entering);
  link(leaving, slot);
  unlink(entering, slot);
  basicSlot_[leaving.id()] = kNoSlot;
  basicSlot_[entering.id()] = slot;
  entry.basic = entering;

  substituteIn(restrictedColumns_, entering, entry.row, &negative);
  substituteIn(externalColumns_, entering, entry.row, nullptr);
  return entry.row;
}

void RowTable::substitute(Symbol symbol, const Row& row, std::vector<Symbol>& negative) {
  substituteIn(restrictedColumns_, symbol, row, &negative);
  substituteIn(externalColumns_, symbol, row, nullptr);
}

void RowTable::substituteIn(ColumnIndex& columns, Symbol symbol, const Row& row,
                            std::vector<Symbol>* negative) {
  // Every row of the column loses its cell for `symbol`, and `row` has none,
  // so the column ends up empty. Linking the cells that come in can move the
  // columns' storage, hence the copy.
  const std::span<const Slot> column = columns[symbol.id()];
  visiting_.assign(column.begin(), column.end());
  columns.clear(symbol.id());
  for (const Slot slot : visiting_) {
    if (journaling_) save(slot);
    Entry& entry = slots_[slot];
    entry.row.substitute(
        symbol, row, [&](Symbol added) { link(added, slot); },
        [&](Symbol removed) { unlink(removed, slot); });
    if (negative && entry.row.constant() < 0.0) negative->push_back(entry.basic);
  }
}

void RowTable::insertCurrent(Row& row, Slot slot, double coefficient) const {
  row.insert(slots_[slot].row, coefficient);
}

void RowTable::openJournal() {
  journaling_ = true;
  savedCount_ = 0;
  if (++journal_ == 0) {
    // After four billion journals the stamps start over.
    std::fill(savedIn_.begin(), savedIn_.end(), 0);
    journal_ = 1;
  }
}

void RowTable::rollBack() {
  journaling_ = false;
  // Take every touched row out of the index before putting any back: a basic
  // symbol may have moved from one saved slot to another.
  for (std::size_t i = 0; i < savedCount_; ++i) {
    if (slots_[saved_[i].slot].basic.valid()) detach(saved_[i].slot);
  }
  for (std::size_t i = 0; i < savedCount_; ++i) {
    Saved& saved = saved_[i];
    Entry& entry = slots_[saved.slot];
    entry.basic = saved.basic;
    std::swap(entry.row, saved.row);
    if (entry.basic.valid()) attach(saved.slot);
  }
  savedCount_ = 0;
  free_.clear();
  for (Slot slot = 0; slot < slots_.size(); ++slot) {
    if (!slots_[slot].basic.valid()) free_.push_back(slot);
  }
}

void RowTable::renumber(const std::vector<std::uint64_t>& ids, std::uint64_t count) {
  basicSlot_.assign(count, kNoSlot);
  restrictedColumns_.reset(count);
  externalColumns_.reset(count);
  for (Slot slot = 0; slot < slots_.size(); ++slot) {
    Entry& entry = slots_[slot];
    if (!entry.basic.valid()) continue;
    entry.basic = Symbol(ids[entry.basic.id()], entry.basic.kind());
    entry.row.renumber(ids);
    attach(slot);
  }
}

void RowTable::save(Slot slot) {
  if (savedIn_[slot] == journal_) return;
  savedIn_[slot] = journal_;
  if (savedCount_ == saved_.size()) saved_.emplace_back();
  Saved& saved = saved_[savedCount_++];
  saved.slot = slot;
  saved.basic = slots_[slot].basic;
  saved.row = slots_[slot].row;  // reuses the capacity an earlier journal left
}

void RowTable::attach(Slot slot) {
  const Entry& entry = slots_[slot];
  basicSlot_[entry.basic.id()] = slot;
  for (const Row::Cell& cell : entry.row.cells()) link(cell.first, slot);
}

void RowTable::detach(Slot slot) {
  const Entry& entry = slots_[slot];
  basicSlot_[entry.basic.id()] = kNoSlot;
  for (const Row::Cell& cell : entry.row.cells()) unlink(cell.first, slot);
}

}  // namespace layout
